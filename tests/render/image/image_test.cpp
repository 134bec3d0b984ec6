// Pixel formats, views, copies, conversions, fills, bicubic resampling and the colour helpers.
#include "render/image/hsv.h"
#include "render/image/image.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A picture whose every byte, spare ones included, is set from a seeded generator.
image_c noise(int32_t width, int32_t height, int32_t depth, int32_t modulo, unsigned seed)
{
    // The generator is seeded by the caller, so the same arguments give the same bytes on every
    // run and a failure can be repeated.
    image_c image(width, height, depth, modulo);
    std::mt19937 random(seed);
    // stride() counts the spare pixels as well, so the loop also fills the gap after each row. A
    // test can then notice a stray write there.
    for (int32_t i = 0; i < height * image.stride(); ++i)
        image.pixels[i] = static_cast<unsigned char>(random());
    return image;
}

// Copies height * stride() bytes starting at pixels, gaps included. Use it on whole pictures only:
// for a view that starts at x > 0 and reaches the parent's last row, the range would run past the
// parent's buffer.
std::vector<unsigned char> all_bytes(const image_c& image)
{
    return {image.pixels, image.pixels + static_cast<ptrdiff_t>(image.height) * image.stride()};
}

}  // namespace

TEST(image, rows_step_over_the_spare_pixels_and_views_step_over_the_parent)
{
    // A row takes (256 + 64) * 3 = 960 bytes, so row 2 starts at byte 1920.
    const image_c image(256, 128, -24, 64);
    EXPECT_EQ(image.stride(), 960);
    EXPECT_EQ(image.row(2), image.pixels + 1920);

    const image_c view(image, 10, 3, 100, 20);
    EXPECT_FALSE(view.owns_pixels());
    EXPECT_EQ(view.depth, -24);
    // The view counts everything it leaves out of a parent row as spare: 320 - 100 = 220. Its own
    // width plus modulo is then 320 again, which keeps its stride equal to the parent's.
    EXPECT_EQ(view.modulo, 256 + 64 - 100);
    EXPECT_EQ(view.stride(), image.stride());
    // The view's corner is 10 + 3 * 320 = 970 pixels into the parent, or 2910 bytes at three bytes
    // each.
    EXPECT_EQ(view.pixels, image.pixels + (10 + 3 * 320) * 3);

    // The sign of a depth tells the channel order and has no part in the size, so -24 takes three
    // bytes just as 24 does.
    EXPECT_EQ(image_c::bytes_per_pixel(8), 1);
    EXPECT_EQ(image_c::bytes_per_pixel(16), 2);
    EXPECT_EQ(image_c::bytes_per_pixel(-24), 3);
    EXPECT_EQ(image_c::bytes_per_pixel(-32), 4);
}

TEST(image, a_picture_that_32_bit_offsets_cannot_address_is_out_of_memory)
{
    // 40000 * 20000 * 4 is 3.2 billion bytes, above the signed 32-bit limit of 2147483647.
    EXPECT_FATAL(image_c(40000, 20000, 32), "IMAGE", "", "Out of memory!");
    // 70000 * 70000 is 4.9 billion, which wrapped to 32 bits becomes 605032704, a plausible
    // positive size. The check therefore has to be made in wider arithmetic or before multiplying.
    EXPECT_FATAL(image_c(10, 10, 8).resize(70000, 70000, 0, 0.5f), "IMAGE", "", "Out of memory!");
    // A negative width ends in the same report, and the name given to the constructor becomes the
    // object of that report.
    EXPECT_FATAL(image_c(-1, 10, 8, 0, "odd.png"), "IMAGE", "odd.png", "Out of memory!");
}

TEST(image, copy_honours_both_modulos_and_keeps_bytes_in_order)
{
    // Odd widths and offsets, so that rows start and end off word boundaries.
    for (const int32_t depth : {8, 16, -24, 32}) {
        SCOPED_TRACE(depth);
        image_c target = noise(13, 7, depth, 5, 1);
        // For -24 the source is 24, so this round also shows that a copy needs equal pixel sizes
        // only, not equal channel orders.
        const image_c source = noise(31, 9, -depth == 24 ? 24 : depth, 0, 2);
        const std::vector<unsigned char> before = all_bytes(target);
        // The destination is a view into target, so the copy writes straight into target's buffer
        // and everything around the 7 by 4 rectangle must survive.
        image_c destination(target, 3, 2, 7, 4);
        destination.copy_from(image_c(source, 5, 1, 7, 4));
        const int32_t bpp = target.bytes_per_pixel();
        for (int32_t y = 0; y < target.height; ++y) {
            // The spare pixels are compared too, because a copy that took the row length from the
            // stride would overwrite them.
            for (int32_t x = 0; x < target.width + target.modulo; ++x) {
                const bool inside = x >= 3 && x < 10 && y >= 2 && y < 6;
                const unsigned char* got = target.row(y) + x * bpp;
                // The rectangles start at (3, 2) in the target and (5, 1) in the source, so target
                // pixel (x, y) comes from source (x + 2, y - 1). All other pixels must match the
                // snapshot taken before the copy.
                const unsigned char* want =
                    inside ? source.row(y - 1) + (x + 2) * bpp : &before[y * target.stride() + x * bpp];
                ASSERT_EQ(std::memcmp(got, want, bpp), 0) << "pixel " << x << "," << y;
            }
        }
    }
    image_c whole = noise(6, 5, 24, 0, 3);
    const image_c other = noise(6, 5, -24, 0, 4);
    whole.copy_from(other);  // 24 from -24: the bytes as they are, one block
    EXPECT_EQ(all_bytes(whole), all_bytes(other));
}

TEST(image, copy_refuses_formats_of_other_sizes)
{
    image_c grey(4, 4, 8);
    EXPECT_FATAL(grey.copy_from(image_c(4, 4, 16)), "IMAGE", "", "Inconsistent color depth!");
    // Equal depths are not enough: a 40-bit picture can be constructed, and the copy is what
    // refuses it.
    image_c wide(4, 4, 40);
    EXPECT_FATAL(wide.copy_from(image_c(4, 4, 40)), "IMAGE", "", "Unsupported color depth!");
}

TEST(image, conversion_rules)
{
    // The grey weights 19661, 38666 and 7209 add up to 65536, so white stays 255 after the shift
    // by 16. Pure red gives 255 * 19661 >> 16 = 76, and the mixed case 8146080 >> 16 = 124.
    // Positive depths hold blue first, negative ones red first.
    struct {
        int32_t to;
        int32_t from;
        std::vector<unsigned char> source;
        // 16-bit pixels are listed low byte first, with red in the top five bits, green in the
        // middle six and blue in the low five. Grey 0x84 gives 16, 33 and 16, packed as 0x8430 and
        // so listed as 0x30, 0x84.
        std::vector<unsigned char> expected;
    } cases[] = {
        {8, -24, {255, 255, 255}, {255}},  // the weights add up to exactly 1
        {8, -24, {255, 0, 0}, {76}},
        {8, 24, {0, 0, 255}, {76}},  // red is last in 24
        {8, -24, {10, 200, 30}, {(19661 * 10 + 38666 * 200 + 7209 * 30) >> 16}},
        {16, 8, {0xff}, {0xff, 0xff}},
        {16, 8, {0x84}, {0x30, 0x84}},  // red 16, green 33, blue 16
        {16, -24, {0xff, 0x00, 0x08}, {0x01, 0xf8}},
        {16, 24, {0x08, 0x00, 0xff}, {0x01, 0xf8}},
        {16, 32, {0x00, 0xfc, 0x00, 9}, {0xe0, 0x07}},
        {16, -32, {0xf8, 0x04, 0x10, 9}, {0x22, 0xf8}},
        {24, 32, {1, 2, 3, 4}, {1, 2, 3}},
        {24, -32, {1, 2, 3, 4}, {3, 2, 1}},
        {-24, -32, {1, 2, 3, 4}, {1, 2, 3}},
        {-24, 32, {1, 2, 3, 4}, {3, 2, 1}},
        {32, 24, {1, 2, 3}, {1, 2, 3, 0}},
        {32, -24, {1, 2, 3}, {3, 2, 1, 0}},
        {-32, -24, {1, 2, 3}, {1, 2, 3, 0}},
        {-32, 24, {1, 2, 3}, {3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Two rows with a spare pixel each: the second row's pixel is the one checked.
        image_c image = noise(1, 2, c.from, 1, 5);
        std::memcpy(image.row(1), c.source.data(), c.source.size());
        image.convert(c.to);
        EXPECT_EQ(image.depth, c.to);
        EXPECT_EQ(image.modulo, 1);
        // row(1) is asked for again because the stride changes with the format: from 8 to 16 bits
        // the second row moves from byte 2 to byte 4.
        EXPECT_EQ(std::vector<unsigned char>(image.row(1), image.row(1) + c.expected.size()), c.expected);
    }
}

TEST(image, pairs_without_a_rule_are_refused)
{
    // Each pair is {to, from}, as in the table above. Converting to the depth a picture already
    // has is refused as well, and so is swapping the channel order at the same size.
    const int32_t pairs[][2] = {{24, -24}, {-24, 24}, {32, -32}, {-32, 32},  {24, 8}, {8, 32},
                                {8, 16},   {24, 16},  {8, 8},    {-24, -24}, {12, 8}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::to_string(pair[1]) + " to " + std::to_string(pair[0]));
        image_c image(2, 2, pair[1]);
        EXPECT_FATAL(image.convert(pair[0]), "IMAGE", "", "Unsupported color depth!");
        // A refused conversion must leave the depth alone, or the picture would describe its bytes
        // wrongly.
        EXPECT_EQ(image.depth, pair[1]);
    }
}

TEST(image, fill_writes_every_pixel_and_no_spare_one)
{
    struct {
        int32_t depth;
        // The value is packed with blue in its lowest byte. 8 bits keep just that byte, 16 bits
        // cut each channel down (0xff >> 3 = 31, 0x80 >> 2 = 32, 0x40 >> 3 = 8, together 0xfc08),
        // and both 32-bit orders store the value unchanged, low byte first.
        uint32_t value;
        std::vector<unsigned char> pixel;
    } cases[] = {
        {8, 0x1234a5, {0xa5}},
        {16, 0x00ff8040, {0x08, 0xfc}},  // red 31, green 32, blue 8
        {32, 0x80112233, {0x33, 0x22, 0x11, 0x80}},
        {-32, 0x80112233, {0x33, 0x22, 0x11, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // Moving the start by one pixel at a time takes an 8-bit row through all four offsets
        // within a word, and the width 11 + x changes the leftover at the end too.
        for (const int32_t x : {0, 1, 2, 3}) {
            image_c parent = noise(23, 5, c.depth, 2, 6);
            const std::vector<unsigned char> before = all_bytes(parent);
            image_c(parent, x, 1, 11 + x, 3).fill(c.value);
            const int32_t bpp = parent.bytes_per_pixel();
            for (int32_t y = 0; y < parent.height; ++y) {
                for (int32_t i = 0; i < parent.width + parent.modulo; ++i) {
                    // The view starts at x and is 11 + x wide, so it ends before column 11 + 2x:
                    // for x = 3 it covers columns 3 to 16.
                    const bool inside = i >= x && i < 11 + 2 * x && y >= 1 && y < 4;
                    const unsigned char* got = parent.row(y) + i * bpp;
                    const unsigned char* want = inside ? c.pixel.data() : &before[y * parent.stride() + i * bpp];
                    ASSERT_EQ(std::memcmp(got, want, bpp), 0) << "pixel " << i << "," << y << " view at " << x;
                }
            }
        }
        // Without spare pixels the rows lie back to back, so the 27 pixels can be checked as one
        // run.
        image_c whole(9, 3, c.depth);
        whole.fill(c.value);
        for (int32_t i = 0; i < 27; ++i)
            ASSERT_EQ(std::memcmp(whole.pixels + i * c.pixel.size(), c.pixel.data(), c.pixel.size()), 0);
    }
    EXPECT_FATAL(image_c(2, 2, -24).fill(0), "IMAGE", "", "Unsupported color depth!");
}

TEST(image, resize_copies_for_a_new_modulo_and_resamples_for_a_new_size)
{
    image_c image = noise(5, 4, 16, 0, 7);
    const std::vector<unsigned char> before = all_bytes(image);
    const unsigned char* pixels = image.pixels;
    image.resize(5, 4, image_c::keep_modulo, -0.5f);
    EXPECT_EQ(image.pixels, pixels);  // nothing changed, nothing done
    // Only the modulo changes here, so the rows are copied without a filter. That is why it works
    // for 16 bits, while the change of size below needs resampling and is refused.
    image.resize(5, 4, 3, -0.5f);
    EXPECT_EQ(image.modulo, 3);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(image.row(y), &before[y * 10], 10), 0);
    EXPECT_FATAL(image.resize(10, 8, 0, -0.5f), "IMAGE", "", "Unsupported color depth!");

    image_c grey = noise(8, 8, 8, 2, 8);
    grey.resize(3, 5, image_c::keep_modulo, -0.5f);
    EXPECT_EQ(grey.width, 3);
    EXPECT_EQ(grey.height, 5);
    EXPECT_EQ(grey.modulo, 2);
}

TEST(image, halving_samples_midway_between_source_pixels)
{
    // A ramp in x: sampling at 0.5, 2.5, 4.5... gives the midpoints; the cubic reproduces a
    // straight line exactly away from the clamped edges.
    image_c ramp(64, 4, 8);
    // The brightest value is 3 * 63 + 10 = 199, so the ramp never wraps in a byte.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ramp.row(y)[x] = static_cast<unsigned char>(3 * x + 10);
    image_c half(32, 2, 8);
    half.resample_from(ramp, -0.5f);
    // Column i reads source columns 2i - 1 to 2i + 2. Columns 0 and 31 would reach -1 and 64,
    // where clamping bends the line, so they are left out. Column 1 samples 2.5, giving 17.5 and
    // stored as 17.
    for (int32_t i = 1; i < 31; ++i)
        EXPECT_EQ(half.row(1)[i], 6 * i + 11) << "column " << i;  // 3 * (2i + 0.5) + 10, truncated

    // A flat picture stays flat, at every level and in every channel: halved (every row samples the
    // same way, so a few rows stand for all 512) and at a ratio whose weights are not exact in binary.
    for (const int32_t depth : {8, -24, 32}) {
        SCOPED_TRACE(depth);
        image_c flat(512, 8, depth);
        for (int level = 0; level < 256; ++level) {
            std::memset(flat.pixels, level, static_cast<size_t>(flat.height) * flat.stride());
            // 512 / 384 is 4/3. If rounding left the weighted sum a hair under the level,
            // truncation would store 199 for 200, and the count below would miss those bytes.
            for (const int32_t width : {256, 384}) {
                image_c small(width, 6, depth);
                small.resample_from(flat, -0.5f);
                const int32_t bytes = small.height * small.stride();
                ASSERT_EQ(std::count(small.pixels, small.pixels + bytes, level), bytes)
                    << "level " << level << " width " << width;
            }
        }
    }
}

TEST(image, resampling_follows_the_cubic_convolution_weights)
{
    // Every output byte against the filter written out directly, for shrinking and enlarging, a
    // parameter of either sign, and one below -1 that is held at -1.
    const auto weight = [](double a, double d, int tap) {
        // d is the fraction past tap 1, so the taps lie at distances 1 + d, d, 1 - d and 2 - d.
        // The four weights add up to 1 for any a: with a = -0.5 and d = 0.5 they are -0.0625,
        // 0.5625, 0.5625 and -0.0625.
        switch (tap) {
        case 0: return a * d * d * d - 2 * a * d * d + a * d;
        case 1: return (a + 2) * d * d * d - (a + 3) * d * d + 1;
        case 2: return (2 * a + 3) * d * d - (a + 2) * d * d * d - a * d;
        default: return a * d * d - a * d * d * d;
        }
    };
    struct {
        int32_t from_w, from_h, to_w, to_h, depth;
        // filter is what the caller passes and a is what must take effect: the magnitude made
        // negative and held at -1, so 0.75 acts as -0.75 and -3 as -1.
        float filter, a;
    } cases[] = {{7, 5, 3, 4, -32, -0.5f, -0.5f}, {5, 3, 11, 7, 8, 0.75f, -0.75f}, {9, 9, 4, 13, 24, -3.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const image_c source = noise(c.from_w, c.from_h, c.depth, 1, 9);
        image_c out(c.to_w, c.to_h, c.depth);
        out.resample_from(source, c.filter);
        const int32_t channels = source.bytes_per_pixel();
        const float sx = static_cast<float>(c.from_w) / c.to_w, sy = static_cast<float>(c.from_h) / c.to_h;
        // This is the centre of the first output row in source pixels, plus one. The extra one
        // keeps the value positive, so the cast below rounds down, and the 2 taken off there leads
        // to the first tap. Halving starts at 1.5: fraction 0.5, taps -1 to 2.
        float v = 0.5f + 0.5f * sy;
        for (int32_t j = 0; j < c.to_h; ++j, v += sy) {
            float u = 0.5f + 0.5f * sx;
            for (int32_t i = 0; i < c.to_w; ++i, u += sx) {
                for (int32_t ch = 0; ch < channels; ++ch) {
                    double sum = 0;
                    for (int r = 0; r < 4; ++r) {
                        for (int q = 0; q < 4; ++q) {
                            // Taps beyond the border repeat the nearest edge pixel.
                            const int32_t y = std::clamp(static_cast<int32_t>(v) - 2 + r, 0, c.from_h - 1);
                            const int32_t x = std::clamp(static_cast<int32_t>(u) - 2 + q, 0, c.from_w - 1);
                            sum += weight(c.a, v - std::trunc(v), r) * weight(c.a, u - std::trunc(u), q) *
                                   source.row(y)[x * channels + ch];
                        }
                    }
                    // The 0.001 lifts sums that rounding left just under a whole number before
                    // they are truncated. The clamp is needed because the outer weights are
                    // negative and can push a sum below 0 or above 255.
                    const int expected = static_cast<int>(std::clamp(std::trunc(sum + 0.001), 0.0, 255.0));
                    ASSERT_EQ(out.row(j)[i * channels + ch], expected) << i << "," << j << " channel " << ch;
                }
            }
        }
    }
}

TEST(image, resample_copies_equal_sizes_and_refuses_mixed_formats)
{
    const image_c source = noise(4, 3, -24, 0, 10);
    image_c same(4, 3, 24);
    same.resample_from(source, -0.5f);
    // At equal sizes the bytes are taken as they are, although the two channel orders differ. Once
    // the sizes differ, the same pair of formats is refused.
    EXPECT_EQ(all_bytes(same), all_bytes(source));
    image_c bigger(8, 6, 24);
    EXPECT_FATAL(bigger.resample_from(source, -0.5f), "IMAGE", "", "Inconsistent color depths!");
    image_c packed(8, 6, 16);
    EXPECT_FATAL(packed.resample_from(image_c(4, 3, 16), -0.5f), "IMAGE", "", "Unsupported color depth!");
}

TEST(hsv, rgb_to_hsv_and_back)
{
    // Greys, black included, have no hue and are marked with -1 and saturation 0. For (0.5, 0.25,
    // 0.25) the saturation is (0.5 - 0.25) / 0.5 = 0.5.
    struct {
        float r, g, b, h, s, v;
    } cases[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 120, 1, 1},
        {0, 0, 1, 240, 1, 1},
        {1, 0, 1, 300, 1, 1},
        {0.5f, 0.25f, 0.25f, 0, 0.5f, 0.5f},
        {1, 1, 0, 60, 1, 1},
        {0, 0, 0, -1, 0, 0},
        {0.5f, 0.5f, 0.5f, -1, 0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b));
        float h, s, v;
        rgb_to_hsv(c.r, c.g, c.b, h, s, v);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(v, c.v);
        // Starting from -5, outside the range of a colour, shows that the conversion back writes
        // all three outputs even for the hue -1.
        float r = -5, g = -5, b = -5;
        hsv_to_rgb(h, s, v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-6);
        EXPECT_NEAR(g, c.g, 1e-6);
        EXPECT_NEAR(b, c.b, 1e-6);
    }
}

TEST(hsv, hue_360_is_hue_0_and_a_hue_beyond_leaves_the_outputs)
{
    float r0, g0, b0, r1, g1, b1;
    hsv_to_rgb(0, 0.6f, 0.8f, r0, g0, b0);
    hsv_to_rgb(360, 0.6f, 0.8f, r1, g1, b1);
    EXPECT_EQ(r0, r1);
    EXPECT_EQ(g0, g1);
    EXPECT_EQ(b0, b1);
    float r = 7, g = 8, b = 9;
    hsv_to_rgb(400, 0.5f, 0.5f, r, g, b);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 9);
    hsv_to_rgb(-1, 0.5f, 0.25f, r, g, b);  // a grey hue ignores the saturation
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 0.25f);
}

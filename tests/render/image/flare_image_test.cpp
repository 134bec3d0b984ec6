// The lens flare generator: its stages, their geometry, saturation, odd sizes, formats and pinned pictures.
#include "math/random.h"
#include "render/image/flare_image.h"
#include "render/image/hsv.h"
#include "render/image/image.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// A definition with every stage off, to switch single stages on.
flare_def_s nothing()
{
    flare_def_s d;
    // The default definition draws its ring and nothing else, so clearing the ring's colour is
    // enough to leave every stage off.
    d.ring_color = 0;
    return d;
}

// The colour alone switches the glow on, with its size and power left at their defaults. Rays take
// the same colour, which is why rays_only starts from here.
flare_def_s glow_only(uint32_t color)
{
    flare_def_s d = nothing();
    d.color = color;
    return d;
}

// Rays alone: a colour for them, but no glow.
flare_def_s rays_only(uint32_t color)
{
    flare_def_s d = glow_only(color);
    d.glow_size = 0.0f;
    return d;
}

// A 32-bit picture with every byte set, so that an unwritten pixel shows.
image_c drawn(int32_t width, int32_t height, const flare_def_s& definition, int32_t depth = 32)
{
    image_c image(width, height, depth);
    // Steps by bytes_per_pixel, so the fill covers the whole row at either depth. 0xAB is not
    // zero, so a skipped pixel also fails the checks for black and for a zero fourth byte.
    for (int32_t row = 0; row < height; ++row)
        std::fill(image.row(row), image.row(row) + width * image.bytes_per_pixel(), 0xAB);
    // Streaks advance the shared flare_streaks generator, so drawing one definition twice gives
    // the same streaks only if the generator's state is put back in between.
    draw_flare(image, definition);
    return image;
}

// There is no range check: column and row must lie inside the picture. The pointer is good only
// while the image lives, so a temporary from drawn must be used within the same expression. At
// depth 32 the bytes are blue, green, red and a zero; at -24 they are red, green, blue.
const unsigned char* at(const image_c& image, int32_t column, int32_t row)
{
    return image.row(row) + column * image.bytes_per_pixel();
}

// The sum runs from 0 to 765 and is 0 only if all three colour bytes are. The fourth byte is left
// out and has to be checked separately.
int level(const image_c& image, int32_t column, int32_t row)
{
    const unsigned char* p = at(image, column, row);
    return p[0] + p[1] + p[2];
}

// 64-bit FNV-1a: start from the offset basis, then xor in each byte and multiply by the prime,
// wrapping modulo 2^64. The order of the bytes counts, so the same picture at another depth hashes
// differently.
uint64_t fnv1a(const image_c& image)
{
    uint64_t hash = 14695981039346656037ull;
    for (int32_t row = 0; row < image.height; ++row)
        for (int32_t i = 0; i < image.width * image.bytes_per_pixel(); ++i)
            hash = (hash ^ image.row(row)[i]) * 1099511628211ull;
    return hash;
}

// The rays as their definition reads, every pixel against every ray with no shortcut, for
// checking the generator's cut to the pixels near each ray.
struct reference_ray_s {
    // The angle is in radians, counter-clockwise from the right with y pointing up. Thickness is
    // the full width and length the reach, both as fractions of the radius computed in
    // add_reference_ray.
    float angle, thickness, length;
    // Already multiplied by the ray's intensity, on the 0 to 255 scale, and listed in the order of
    // the pixel's bytes.
    float blue, green, red;
};

// Adds to what the picture already holds, so the caller clears it first. It needs 32 bits a pixel
// and at least 4 pixels a side; below that the radius is 0 or less and the divisions break down.
void add_reference_ray(image_c& image, const reference_ray_s& ray)
{
    // Half the shorter side less one: 31 for 64x64, 19 for 61x40, 1 for 5x5.
    const float radius = static_cast<float>(std::min(image.width / 2, image.height / 2) - 1);
    // Reciprocals of the length and of half the width in pixels. With radius 31 and thickness 0.07
    // the ray is 2.17 pixels wide, so it fades out 1.085 pixels from its axis.
    const float a = 1.0f / (ray.length * radius), k = 2.0f / (ray.thickness * radius);
    const float s = std::sin(ray.angle), c = std::cos(ray.angle);
    for (int32_t row = 0; row < image.height; ++row)
        for (int32_t column = 0; column < image.width; ++column) {
            const float x = static_cast<float>(column - image.width / 2);
            // Rows grow downward but y grows upward, and the centre is row height / 2 - 1: row 31
            // of 64, while the centre column is 32.
            const float y = static_cast<float>(image.height / 2 - 1 - row);
            const float along = 1.0f - std::sqrt(x * x + y * y) * a;
            // The distance from the axis is the pixel's position projected on the axis's normal;
            // the weight is 1 on the axis and 0 at half the width.
            const float across = 1.0f - std::fabs(y * c - x * s) * k;
            // The middle test drops pixels behind the centre, where x * c + y * s is negative;
            // without it the ray would also run the opposite way. The centre itself gives 0 and
            // stays.
            if (along <= 0.0f || x * c < -y * s || across <= 0.0f)
                continue;
            unsigned char* p = image.row(row) + column * 4;
            const float f = along * across;
            // Each ray's share is cut to a whole number before it is added: two rays giving 0.9
            // each add nothing, not 1. Byte-exact comparison depends on this.
            p[0] = static_cast<unsigned char>(std::min(255, p[0] + static_cast<int>(f * ray.blue)));
            p[1] = static_cast<unsigned char>(std::min(255, p[1] + static_cast<int>(f * ray.green)));
            p[2] = static_cast<unsigned char>(std::min(255, p[2] + static_cast<int>(f * ray.red)));
        }
}

}  // namespace

TEST(flare_image, size_zero_is_black_and_the_default_definition_is_its_ring_alone)
{
    flare_def_s busy = glow_only(0xFFFFFF);
    busy.primary_count = 6;
    busy.size = 0.0f;
    // With a size of 0 the glow and the six rays must vanish, yet every pixel must still be
    // overwritten with zeros, the fourth byte included.
    const image_c black = drawn(64, 64, busy);
    for (int32_t row = 0; row < 64; ++row)
        for (int32_t column = 0; column < 64; ++column)
            ASSERT_EQ(level(black, column, row) + at(black, column, row)[3], 0) << column << "," << row;

    // Radius 0.22 × 127 = 27.94, tent 0.02 × 127 = 2.54 pixels wide: 0x280A05 on the circle.
    const image_c ring = drawn(256, 256, flare_def_s{});
    for (int32_t row = 0; row < 256; ++row)
        for (int32_t column = 0; column < 256; ++column) {
            // The ring is centred on row 128, one below the row 127 that rays start from in a
            // picture of this size.
            const double r = std::hypot(column - 128, row - 128);
            const unsigned char* p = at(ring, column, row);
            ASSERT_EQ(p[3], 0);
            // Half the ring's width is 1.27; the extra 0.01 leaves room for rounding, so
            // everything beyond must be exactly black.
            if (std::fabs(r - 27.94) >= 1.28) {
                ASSERT_EQ(level(ring, column, row), 0) << column << "," << row;
            } else {
                // A tent across the ring: 1 on the circle, 0 at 1.27 pixels from it. The tolerance
                // of 1 below allows for the fraction lost in a byte.
                const double a = 1.0 - std::fabs(r - 27.94) * 2.0 / 2.54;
                EXPECT_NEAR(p[0], 0x05 * a, 1.0);
                EXPECT_NEAR(p[1], 0x0A * a, 1.0);
                EXPECT_NEAR(p[2], 0x28 * a, 1.0);
            }
        }
    // Column 156 is 28 pixels out, 0.06 off the circle: 40 × 0.953 = 38.1, so the red byte is 38.
    EXPECT_EQ(at(ring, 128 + 28, 128)[2], static_cast<int>(0x28 * (1.0f - 0.06f * 2.0f / 2.54f)));
}

TEST(flare_image, a_glow_is_radially_symmetric_white_in_the_centre_and_fades_outward)
{
    // Odd sizes put the centre on a pixel with as many on each side: mirror images in all eight ways.
    for (const uint32_t color : {0xFFFFFFu, 0xFF8020u}) {
        flare_def_s d = glow_only(color);
        d.glow_size = 0.6f;
        const image_c image = drawn(65, 65, d);
        for (int32_t y = -32; y <= 32; ++y)
            for (int32_t x = -32; x <= 32; ++x) {
                const unsigned char* p = at(image, 32 + x, 32 + y);
                // Four reflections are enough because x and y cover the whole square: the other
                // symmetries are chains of these, as a quarter turn is (x, y) to (y, x) to (-y,
                // x).
                for (const auto& [mx, my] : {std::pair{-x, y}, {x, -y}, {y, x}, {-y, -x}})
                    ASSERT_EQ(std::memcmp(p, at(image, 32 + mx, 32 + my), 4), 0) << x << "," << y;
            }
        // Equal distances, equal colours: (3, 4) and (5, 0); closer is brighter.
        EXPECT_EQ(std::memcmp(at(image, 35, 36), at(image, 37, 32), 4), 0);
        EXPECT_GT(level(image, 33, 32), level(image, 40, 32));
        // Orange must be white here too: the colour's saturation falls to nothing at the centre,
        // whatever its hue.
        const unsigned char* centre = at(image, 32, 32);
        EXPECT_EQ(centre[0] + centre[1] + centre[2], 3 * 255) << std::hex << color;
    }
    // A grey colour gives a grey glow; the ring is added on top and saturates.
    flare_def_s grey = glow_only(0xFFFFFF);
    grey.glow_size = 20.0f;
    grey.ring_color = 0x280A05;
    const image_c image = drawn(256, 256, grey);
    for (int32_t column = 128; column < 256; column += 5) {
        const unsigned char* p = at(image, column, 128);
        if (std::fabs(column - 128 - 27.94) >= 1.28) {
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << column;
        }
    }
    // The ring adds about 38 to the red byte, which the glow has already brought close to 255, so
    // the sum has to be clamped.
    EXPECT_EQ(at(image, 128 + 28, 128)[2], 255);
}

TEST(flare_image, a_glow_runs_from_the_rim_hue_to_the_main_hue_and_is_black_past_its_radius)
{
    flare_def_s d = glow_only(0x0000FF);
    d.glow_color = 0xFF0000;
    // A power of 1 makes the fade linear, which keeps the expected value a plain function of the
    // distance.
    d.glow_power = 1.0f;
    const image_c image = drawn(128, 128, d);
    // v = 1 − r / (2 × 90.5): hue 240 × v, saturation 1 − v, value v.
    for (const int32_t r : {20, 45, 75}) {
        // A 3-4-5 triangle: radii divisible by 5 give whole offsets at exactly that distance, such
        // as (27, 36) for 45.
        const unsigned char* p = at(image, 64 + r * 3 / 5, 64 + r * 4 / 5);
        float hue, saturation, value;
        rgb_to_hsv(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, hue, saturation, value);
        // At 45 pixels this is 1 - 45 / 181 = 0.751, so the hue should be near 180.
        const float v = 1.0f - static_cast<float>(r) / (2.0f * std::sqrt(2.0f * 64 * 64));
        EXPECT_NEAR(value, v, 0.01f) << r;
        // Hue is coarse where saturation is low: at 20 pixels the bytes span only about 25 levels,
        // so one level is some 2.4 degrees.
        EXPECT_NEAR(hue, 240.0f * v, 4.0f) << r;
    }
    // A glow smaller than the picture: with an even power the corners would light up again.
    d.glow_size = 0.25f;
    d.glow_power = 2.0f;
    const image_c small = drawn(128, 128, d);
    EXPECT_GT(level(small, 64, 70), 0);
    EXPECT_EQ(level(small, 0, 0), 0);
    EXPECT_EQ(level(small, 127, 127), 0);
}

TEST(flare_image, rays_point_at_their_angle_and_secondaries_lie_between_primaries)
{
    // One ray: every lit pixel lies near its axis on its side, and the axis is lit along its length.
    for (const float angle : {0.0f, pi / 2, 1.0f, 2.5f, 4.0f, 5.9f}) {
        flare_def_s d = rays_only(0xFFFFFF);
        d.primary_count = 1;
        // Full intensity keeps faint pixels near the ray's edge from being cut to 0.
        d.primary_intensity = 1.0f;
        d.rotation_angle = angle;
        const image_c image = drawn(129, 129, d);
        for (int32_t row = 0; row < 129; ++row)
            for (int32_t column = 0; column < 129; ++column) {
                const float x = static_cast<float>(column - 64), y = static_cast<float>(63 - row);
                if (level(image, column, row) == 0)
                    continue;
                ASSERT_GE(x * std::cos(angle) + y * std::sin(angle), 0.0f) << angle;
                // Half the ray's width, 0.07 × 63 / 2 = 2.2 pixels, bounds the distance from the
                // axis.
                ASSERT_LT(std::fabs(y * std::cos(angle) - x * std::sin(angle)), 0.07f * 63 / 2) << angle;
            }
        for (const float r : {5.0f, 20.0f, 40.0f}) {
            // Rounding moves the point at most 0.71 pixels, well inside those 2.2, so it must
            // still be lit at every angle.
            const int32_t column = 64 + static_cast<int32_t>(std::lround(r * std::cos(angle)));
            const int32_t row = 63 - static_cast<int32_t>(std::lround(r * std::sin(angle)));
            EXPECT_GT(level(image, column, row), 0) << angle << " at " << r;
        }
    }

    // Four primaries from the default angle: toward the first row, first column, last row, last
    // column; four secondaries halfway between them, half as long.
    flare_def_s d = rays_only(0xFFFFFF);
    d.primary_count = 4;
    d.secondary_count = 4;
    const image_c image = drawn(128, 128, d);
    const int32_t cx = 64, cy = 63;
    for (const auto& [dx, dy] : {std::pair{0, -1}, {-1, 0}, {0, 1}, {1, 0}}) {
        EXPECT_GT(level(image, cx + 50 * dx, cy + 50 * dy), 0) << dx << "," << dy;
        // (dx + dy, dy - dx) turns the direction by 45 degrees: 50 steps both ways is 70.7 pixels
        // out, past the end of any ray.
        EXPECT_EQ(level(image, cx + 50 * (dx + dy), cy + 50 * (dy - dx)), 0);
    }
    for (const auto& [dx, dy] : {std::pair{1, -1}, {-1, -1}, {-1, 1}, {1, 1}}) {
        // Secondaries end at 31.5 pixels. 20 diagonal steps are 28.3 pixels, still lit; 40 are
        // 56.6, which a full-length ray of 63 would reach.
        EXPECT_GT(level(image, cx + 20 * dx, cy + 20 * dy), 0) << dx << "," << dy;
        EXPECT_EQ(level(image, cx + 40 * dx, cy + 40 * dy), 0) << "past half the length";
    }
}

TEST(flare_image, rays_and_streaks_match_every_pixel_of_a_plain_walk_at_any_size)
{
    for (const auto& [width, height] : {std::pair{64, 64}, {33, 33}, {61, 40}, {17, 90}, {5, 5}}) {
        flare_def_s d = rays_only(0xC08040);
        d.rotation_angle = 0.3f;
        d.primary_count = 7;
        d.secondary_count = 5;
        d.secondary_thickness = 0.01f;
        d.streak_count = 40;
        d.streak_intensity = 0.5f;
        // Taken before drawing, which advances the generator; the expected streaks are replayed
        // from this state.
        const random_c::state_s state = random_generator(random_use_e::flare_streaks).state();
        const image_c image = drawn(width, height, d);

        image_c expected(width, height, 32);
        expected.fill(0);
        float angle = 0.3f;
        // The angle is summed step by step and rounded to float each time, not computed as i times
        // the step, since other rounding could change a byte. Colours are cut to whole numbers
        // first: 0x40 × 0.18 = 11.52 becomes 11.
        for (uint32_t i = 0; i < 7; ++i, angle = static_cast<float>(angle + 2.0 * std::numbers::pi / 7))
            add_reference_ray(expected, {angle, 0.07f, 1.0f, static_cast<float>(static_cast<int>(0x40 * 0.18f)),
                                         static_cast<float>(static_cast<int>(0x80 * 0.18f)),
                                         static_cast<float>(static_cast<int>(0xC0 * 0.18f))});
        // Half a step on from the first primary's angle: 36 degrees, with the five secondaries 72
        // apart.
        angle = static_cast<float>(0.3f + std::numbers::pi / 5);
        for (uint32_t i = 0; i < 5; ++i, angle = static_cast<float>(angle + 2.0 * std::numbers::pi / 5))
            add_reference_ray(expected, {angle, 0.01f, 0.5f, static_cast<float>(static_cast<int>(0x40 * 0.1f)),
                                         static_cast<float>(static_cast<int>(0x80 * 0.1f)),
                                         static_cast<float>(static_cast<int>(0xC0 * 0.1f))});
        uint32_t streak = state.a;
        for (uint32_t i = 0; i < 40; ++i) {
            // Only the low 16 bits matter, and they are mapped onto a full turn. From 0 the
            // sequence goes 1, 20022, and the latter is about 110 degrees.
            streak = (streak * 22695477u + 1u) % 65536u;
            add_reference_ray(expected, {static_cast<float>(streak * 2.0 * std::numbers::pi / 65536.0), 1.0f / 60.0f,
                                         1.0f, 32.0f, 64.0f, 96.0f});
        }
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                ASSERT_EQ(std::memcmp(at(image, column, row), at(expected, column, row), 4), 0)
                    << width << "x" << height << " at " << column << "," << row;
    }
}

TEST(flare_image, bright_rays_saturate_instead_of_wrapping)
{
    // 0x80 × 3 = 384 would keep only 128 in a byte; a white ray is what was meant.
    flare_def_s d = rays_only(0x808080);
    d.primary_count = 1;
    d.primary_intensity = 3.0f;
    d.rotation_angle = 0.0f;
    const image_c image = drawn(64, 64, d);
    // One pixel from the centre a ray keeps 30/31 of its strength: 246 if the colour is clamped to
    // 255 first, 255 if only the sum is. 240 admits both.
    EXPECT_GE(at(image, 33, 31)[0], 240);
    EXPECT_GE(at(image, 33, 31)[2], 240);
    // Overlapping rays add up to white and stay there.
    d.primary_intensity = 0.9f;
    d.primary_count = 64;
    d.primary_thickness = 1.0f;
    // All 64 rays cover the centre at full weight and add 115 each, so three of them already pass
    // 255.
    EXPECT_EQ(at(drawn(64, 64, d), 32, 31)[1], 255);
}

TEST(flare_image, every_pixel_of_every_size_is_written_and_other_formats_get_the_same_picture)
{
    flare_def_s d = glow_only(0x40C0FF);
    d.ring_color = 0x102030;
    d.primary_count = 3;
    d.streak_count = 5;
    // The smallest sizes leave no radius for rays but must still be written in full; 0x0 only has
    // to return.
    for (const auto& [width, height] : {std::pair{33, 33}, {31, 64}, {64, 7}, {1, 1}, {2, 1}, {1, 9}, {0, 0}}) {
        // Kept so that the second drawing gets the same five streaks; otherwise the two pictures
        // would differ.
        const random_c::state_s state = random_generator(random_use_e::flare_streaks).state();
        const image_c image = drawn(width, height, d);
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                ASSERT_EQ(at(image, column, row)[3], 0) << width << "x" << height << " at " << column << "," << row;
        // Red, green, blue without alpha, from the same picture.
        random_generator(random_use_e::flare_streaks).set_state(state);
        const image_c rgb = drawn(width, height, d, -24);
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                const unsigned char *p = at(image, column, row), *q = at(rgb, column, row);
                ASSERT_TRUE(q[0] == p[2] && q[1] == p[1] && q[2] == p[0]) << column << "," << row;
            }
    }
    // An odd glow has no skew: each row mirrors itself about the centre column.
    const image_c odd = drawn(33, 21, glow_only(0xFF8020));
    for (int32_t row = 0; row < 21; ++row)
        for (int32_t column = 0; column < 33; ++column)
            ASSERT_EQ(std::memcmp(at(odd, column, row), at(odd, 32 - column, row), 4), 0) << column << "," << row;

    image_c view_parent(16, 16, 32);
    // A window of 8 pixels in rows of 16: its rows do not follow one another directly, which
    // draw_flare refuses.
    image_c view(view_parent, 0, 0, 8, 8);
    EXPECT_FATAL(draw_flare(view, d), "IMAGE", "", "Modulo must be 0!");
    image_c grey(8, 8, 8);
    EXPECT_FATAL(draw_flare(grey, d), "IMAGE", "", "Unsupported color depth!");
}

TEST(flare_image, pictures_are_pinned)
{
    // Looked at before they were pinned: a light's flare as imported, glowing rays, a coloured ring.
    flare_def_s light;
    light.color = 0xFFE0B0;
    light.size = 1.5f;
    light.ring_size = 0.18f;
    light.streak_count = 50;
    flare_def_s star = glow_only(0x60A0FF);
    star.glow_color = 0xFF4000;
    star.glow_size = 0.7f;
    star.primary_count = 6;
    star.secondary_count = 6;
    star.rotation_angle = 0.2f;
    flare_def_s halo;
    halo.color = 0x20FF40;
    halo.glow_size = 0.4f;
    halo.ring_color = 0x8040FF;
    halo.ring_size = 0.6f;
    halo.ring_thickness = 0.1f;
    const struct {
        const flare_def_s* definition;
        int32_t size;
        uint64_t hash;
    } cases[] = {{&light, 256, 7828099767645168810ull},
                 {&star, 128, 1827554511282747431ull},
                 {&halo, 127, 9531389270505492492ull}};
    for (const auto& c : cases) {
        // Restarted for each case, so the streaks, and with them the hash, do not depend on which
        // tests or cases ran before.
        random_generator(random_use_e::flare_streaks).restart();
        EXPECT_EQ(fnv1a(drawn(c.size, c.size, *c.definition, -24)), c.hash) << c.size;
    }
}

/*
 * Checks how textures are stored, named, shared and freed, mostly by asking OpenGL what it holds.
 * A test configures a renderer, hands it a picture from memory or disk, and gets back a map that
 * refers to a cached texture; the helpers then read that texture's texels, formats and parameters
 * out of the library. The cache finds a texture again by its key text and counts the references
 * that maps take and give back. An entry with no references stays until it is purged or the cache
 * is freed. The fixture collects warnings in a string that tests compare as a whole, and it must
 * drop the old renderer before it makes another.
 */
#include "fshell/push_dir.h"
#include "fshell/qar_writer.h"
#include "fshell/source.h"
#include "math/random.h"
#include "render/gl_renderer_object.h"
#include "render/gl_texture.h"
#include "render/image/flare_image.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "render/texture_cache.h"
#include "tests/render/offscreen_renderer.h"
#include "tests/support/null_renderer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A picture whose every byte differs from its neighbours, spare pixels included.
image_c pattern(int32_t width, int32_t height, int32_t depth, int32_t modulo = 0)
{
    image_c image(width, height, depth, modulo);
    // The loop runs over the whole stride, so an upload that takes spare bytes for pixels shows up
    // as wrong texels. Byte 2 of row 1, for example, is 31 + 14 + 3 = 48; larger sums wrap at 256.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t i = 0; i < image.stride(); ++i)
            image.row(y)[i] = static_cast<unsigned char>(y * 31 + i * 7 + 3);
    return image;
}

// The pixels of a picture row after row, without the spare pixels.
std::vector<uint8_t> pixel_bytes(const image_c& image)
{
    std::vector<uint8_t> bytes;
    // The spare pixels lie at the end of a row. With a width of 8, three bytes a pixel and a
    // modulo of 3, the first 24 of 33 bytes are copied.
    const int32_t row_bytes = image.width * image.bytes_per_pixel();
    for (int32_t y = 0; y < image.height; ++y)
        bytes.insert(bytes.end(), image.row(y), image.row(y) + row_bytes);
    return bytes;
}

// Asks the library about one mipmap level. The query works on the bound texture, so the texture is
// bound first and stays bound afterwards.
GLint level_value(const texture_c& texture, GLenum name, GLint level = 0)
{
    texture.bind();
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

GLint parameter(const texture_c& texture, GLenum name)
{
    texture.bind();
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// What the graphics library holds in one level of the texture, as bytes of `format`.
std::vector<uint8_t> texels(const texture_c& texture, GLenum format, GLint level = 0)
{
    // Any format other than GL_RGBA is counted as three bytes a texel, so the buffer fits GL_RGB
    // and GL_RGBA reads.
    const size_t size = static_cast<size_t>(level_value(texture, GL_TEXTURE_WIDTH, level)) *
                        static_cast<size_t>(level_value(texture, GL_TEXTURE_HEIGHT, level)) *
                        (format == GL_RGBA ? 4 : 3);
    std::vector<uint8_t> bytes(size);
    // The default alignment of four would pad narrow rows: two RGB texels take 6 bytes but would
    // be written as 8, which no longer matches the tight buffer. The default is put back after the
    // read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return bytes;
}

// The levels the library holds, and their texels summed.
struct levels_s {
    int count = 0;
    size_t texels = 0;
};

levels_s levels(const texture_c& texture)
{
    levels_s found;
    // A level that was not defined reports a width of 0, which ends the count. A texture without
    // mipmaps therefore counts as one level.
    for (GLint level = 0; level_value(texture, GL_TEXTURE_WIDTH, level) > 0; ++level) {
        ++found.count;
        found.texels += static_cast<size_t>(level_value(texture, GL_TEXTURE_WIDTH, level)) *
                        static_cast<size_t>(level_value(texture, GL_TEXTURE_HEIGHT, level));
    }
    return found;
}

// Builds a configuration whose packing, mipmapping and filtering are exactly the arguments. The
// bits are cleared first so that the defaults of the configuration cannot leak in; its other
// settings keep their defaults. The packing must fit the mask, or it would spill into neighbouring
// flags.
render_config_c config_with(uint32_t packing, bool mipmapping = true, bool filtering = true)
{
    render_config_c config;
    config.flags &= ~(render_config_c::texture_packing_mask | render_config_c::mipmapping | render_config_c::filtering);
    config.flags |= packing << render_config_c::texture_packing_shift;
    if (mipmapping)
        config.flags |= render_config_c::mipmapping;
    if (filtering)
        config.flags |= render_config_c::filtering;
    return config;
}

// The cast is unchecked, so the texture must be one that the OpenGL renderer made.
GLuint gl_name(const texture_c* texture) { return static_cast<const gl_renderer_c::gl_texture_c*>(texture)->gl_name; }

// The text of the cache listing, in which the tests look up sizes and reference counts.
std::string cache_text(const renderer_c& renderer)
{
    std::ostringstream text;
    renderer.print_cache(text);
    return text.str();
}

// Textures are made in the offscreen renderer's context; the warnings they give are kept.
class texture_cache : public offscreen_renderer_test {
protected:
    void SetUp() override
    {
        offscreen_renderer_test::SetUp();
        // Redirected after the base has set up, since tests compare the complete string and expect
        // it to start empty.
        set_warning_output(&warnings, nullptr, nullptr);
    }
    // Warnings go back to stderr before the string is destroyed. The renderer is not a member of
    // this class and may outlive the string.
    void TearDown() override { set_warning_output(nullptr, stderr, nullptr); }

    // The renderer made anew with another configuration; the old one goes first.
    void configure(const render_config_c& config)
    {
        // A plain assignment would build the new renderer while the old one still held the window.
        // Maps made by the old renderer must be gone by now, because they give their references
        // back to it.
        renderer.reset();
        renderer = std::make_unique<windowed_gl_renderer_c>(&window, config, 0, 24, 0);
    }

    std::string warnings;
};

// Shared files are read with the test data folder as the current directory.
class texture_cache_files : public texture_cache {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SHARED_TEST_DATA();
        texture_cache::SetUp();
    }

    // Members are constructed before SetUp runs, so the skip there comes too late to protect this
    // path. Without the shared data the current directory is simply kept.
    working_dir_c here{have_shared_test_data() ? shared_test_data("") : std::filesystem::current_path()};
};

}  // namespace

TEST(texture_storage, packing_chooses_bits_and_internal_format)
{
    // In these rows packing 0 leaves the size to the library and counts 0 bits, 1 gives 24 or 32
    // bits, and 3 gives 16 even for high quality. Only packing 2 lets the high quality flag choose
    // between 16 bits and the full size.
    const struct {
        uint32_t packing;
        bool high_quality;
        bool alpha;
        int32_t bits;
        GLint internal_format;
    } cases[] = {
        {0, false, false, 0, GL_RGB},   {0, true, true, 0, GL_RGBA},    {1, false, false, 24, GL_RGB8},
        {1, false, true, 32, GL_RGBA8}, {2, true, false, 24, GL_RGB8},  {2, false, false, 16, GL_RGB5},
        {2, true, true, 32, GL_RGBA8},  {2, false, true, 16, GL_RGBA4}, {3, true, false, 16, GL_RGB5},
        {3, true, true, 16, GL_RGBA4},
    };
    for (const auto& c : cases) {
        const texture_format_s format = texture_format(c.packing, c.high_quality, c.alpha);
        EXPECT_EQ(format.bits, c.bits) << c.packing << " " << c.high_quality << " " << c.alpha;
        EXPECT_EQ(format.internal_format, c.internal_format) << c.packing << " " << c.high_quality << " " << c.alpha;
    }
}

TEST(texture_storage, memory_counts_the_whole_mipmap_chain)
{
    // 256 × 256 mip-mapped: nine levels 256² + 128² + ... + 1², three bytes a texel.
    size_t square = 0;
    // Ends because 1 / 2 is 0 for whole numbers. The sum is 87381 texels, or 262143 bytes at three
    // bytes each.
    for (size_t side = 256; side >= 1; side /= 2)
        square += side * side;
    EXPECT_EQ(texture_memory_size(256, 256, 24, true), square * 3);
    EXPECT_EQ(texture_memory_size(256, 256, 24, false), 256u * 256u * 3u);
    // A side that reaches 1 first stays 1 while the other halves on: 8×2, 4×1, 2×1, 1×1.
    EXPECT_EQ(texture_memory_size(8, 2, 16, true), (16u + 4u + 2u + 1u) * 2u);
    // The narrow side stays at 1 while 4 halves to 2 and 1: 7 texels of four bytes, 28 bytes.
    EXPECT_EQ(texture_memory_size(1, 4, 32, true), (4u + 2u + 1u) * 4u);
    // Zero bits is what packing 0 reports, so such a texture adds nothing to the memory count even
    // with mipmaps.
    EXPECT_EQ(texture_memory_size(64, 64, 0, true), 0u);
}

TEST(texture_key, a_request_longer_than_the_buffer_is_cut)
{
    const std::string name(3000, 'n');
    const texture_key_c key("Name=\"%s\" Mip=%d", name.c_str(), 1);
    const std::string text = key.c_str();
    // One place of the buffer holds the terminating zero.
    EXPECT_EQ(text.size(), texture_key_c::capacity - 1);
    // The cut takes the closing quote and the Mip part with it, so what stands behind a very long
    // name no longer tells keys apart.
    EXPECT_EQ(text, ("Name=\"" + name).substr(0, texture_key_c::capacity - 1));
}

TEST_F(texture_cache, pictures_are_uploaded_as_they_are_with_or_without_alpha_and_spare_pixels)
{
    const struct {
        int32_t depth;
        int32_t modulo;
        GLenum format;
        GLint internal_format;
        int32_t bits;
    } cases[] = {
        {-24, 0, GL_RGB, GL_RGB8, 24},
        {-24, 3, GL_RGB, GL_RGB8, 24},  // rows of 33 bytes: no alignment to four
        {-32, 0, GL_RGBA, GL_RGBA8, 32},
        {-32, 5, GL_RGBA, GL_RGBA8, 32},
    };
    for (const auto& c : cases) {
        image_c image = pattern(8, 4, c.depth, c.modulo);
        // Each case needs a name of its own; with a shared name the later requests would find the
        // first texture instead of uploading.
        const std::string name = std::to_string(c.depth) + "/" + std::to_string(c.modulo);
        const auto map = renderer->texture_from_image(name.c_str(), image, false, false, false);
        const texture_c& texture = *map->texture;
        EXPECT_EQ(texels(texture, c.format), pixel_bytes(image)) << name;
        EXPECT_EQ(level_value(texture, GL_TEXTURE_INTERNAL_FORMAT), c.internal_format) << name;
        EXPECT_EQ(texture.bits(), c.bits) << name;
        EXPECT_EQ(texture.has_alpha(), c.depth == -32) << name;
        EXPECT_EQ(map->has_alpha(), c.depth == -32) << name;
        EXPECT_EQ(texture.width(), 8);
        EXPECT_EQ(texture.height(), 4);
        EXPECT_EQ(texture.memory_size(), 8u * 4u * static_cast<size_t>(c.bits / 8)) << name;
        EXPECT_EQ(parameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(parameter(texture, GL_TEXTURE_WRAP_T), GL_REPEAT);
    }
    // The maps of the loop are gone by now, but their entries remain, one for each name.
    EXPECT_EQ(renderer->cache_count(), 4);
}

TEST_F(texture_cache, stored_bits_follow_the_packing_and_the_dump_shows_them)
{
    {
        // The inner block ends both maps before the next configure destroys the renderer that made
        // them.
        configure(config_with(2, false));
        image_c normal = pattern(16, 16, -24);
        image_c fine = pattern(16, 16, -24);
        const auto a = renderer->texture_from_image("normal", normal, false, true, false);
        const auto b = renderer->texture_from_image("fine", fine, false, true, true);
        EXPECT_EQ(level_value(*a->texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB5);
        EXPECT_EQ(level_value(*b->texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
        // The sizes are 512 and 768 bytes. Each line rounds down to 0 kb, while the total of 1280
        // bytes gives 1 kb.
        EXPECT_EQ(cache_text(*renderer), "Texture Cache: 1 kb, 2 map(s)\n"
                                         "Name=\"normal\" Mip=0 Filt=1 HQ=0, 16x16x16, 0 kb, 1 hit(s)\n"
                                         "Name=\"fine\" Mip=0 Filt=1 HQ=1, 16x16x24, 0 kb, 1 hit(s)\n");
        EXPECT_EQ(renderer->cache_memory(), 16u * 16u * 2u + 16u * 16u * 3u);
    }
    // The default packing leaves the storage to the library and counts nothing.
    configure(config_with(0));
    image_c image = pattern(64, 64, -32);
    const auto c = renderer->texture_from_image("default", image, true, true, true);
    EXPECT_EQ(level_value(*c->texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    // The library picks the storage here, so the bits are 0 and the size follows as 0, although
    // the texture is mip-mapped.
    EXPECT_EQ(renderer->cache_memory(), 0u);
    EXPECT_EQ(cache_text(*renderer), "Texture Cache: 0 kb, 1 map(s)\n"
                                     "Name=\"default\" Mip=1 Filt=1 HQ=1, 64x64x0, 0 kb, 1 hit(s)\n");
}

TEST_F(texture_cache, mipmaps_and_filters_are_what_both_the_request_and_the_configuration_allow)
{
    // Each row gives the two configuration switches, the two requests, and the key and filters
    // that result. A feature is on when both its switch and its request are on.
    const struct {
        bool config_mipmapping, config_filtering, mipmap, filter;
        const char* key;
        GLint min_filter, mag_filter;
    } cases[] = {
        {true, true, true, true, "Name=\"x\" Mip=1 Filt=1 HQ=0", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {true, true, false, true, "Name=\"x\" Mip=0 Filt=1 HQ=0", GL_LINEAR, GL_LINEAR},
        {true, true, true, false, "Name=\"x\" Mip=1 Filt=0 HQ=0", GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {false, true, true, true, "Name=\"x\" Mip=0 Filt=1 HQ=0", GL_LINEAR, GL_LINEAR},
        {true, false, true, true, "Name=\"x\" Mip=1 Filt=0 HQ=0", GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {false, false, true, true, "Name=\"x\" Mip=0 Filt=0 HQ=0", GL_NEAREST, GL_NEAREST},
    };
    for (const auto& c : cases) {
        configure(config_with(1, c.config_mipmapping, c.config_filtering));
        image_c image = pattern(16, 4, -24);
        const auto map = renderer->texture_from_image("x", image, c.mipmap, c.filter, false);
        // The key holds the settings in effect, not those requested: with mipmapping off in the
        // configuration, a request for it is filed under Mip=0.
        EXPECT_STREQ(renderer->textures.first()->name.c_str(), c.key);
        EXPECT_EQ(parameter(*map->texture, GL_TEXTURE_MIN_FILTER), c.min_filter) << c.key;
        EXPECT_EQ(parameter(*map->texture, GL_TEXTURE_MAG_FILTER), c.mag_filter) << c.key;
        // 16×4, 8×2, 4×1, 2×1, 1×1 when mip-mapped; the count is what the library holds.
        const bool mipmapped = c.mipmap && c.config_mipmapping;
        const levels_s held = levels(*map->texture);
        EXPECT_EQ(held.count, mipmapped ? 5 : 1) << c.key;
        // At three bytes a texel the full chain is 64 + 16 + 4 + 2 + 1 = 87 texels or 261 bytes,
        // and the single level is 192 bytes.
        EXPECT_EQ(map->texture->memory_size(), held.texels * 3) << c.key;
    }
}

TEST_F(texture_cache, mip_levels_hold_the_picture_scaled_down)
{
    // An even grey averages to itself, so the expected texel does not depend on how the levels are
    // filtered. Four halves to 2 and then 1, which makes level 2 the single texel.
    image_c image(4, 4, -24);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 12; ++x)
            image.row(y)[x] = 200;
    const auto map = renderer->texture_from_image("grey", image, true, true, false);
    EXPECT_EQ(texels(*map->texture, GL_RGB, 2), (std::vector<uint8_t>{200, 200, 200}));
}

TEST_F(texture_cache_files, requests_share_one_texture_per_file_as_the_source_tells_files_apart)
{
    // Mipmapping is switched off here, which is why the keys below say Mip=0 although the requests
    // ask for it.
    configure(config_with(1, false));
    const auto first = renderer->texture_from_file("png/basn2c08.png", true, true, false);
    // The same file named from its own folder, as a loader there names it.
    {
        // Only the folder part of this path matters: basn2c08.png is then looked up as
        // png\basn2c08.png, the key that the first request filed.
        const push_dir_c in_png("png/loader");
        const auto second = renderer->texture_from_file("basn2c08.png", true, true, false);
        EXPECT_EQ(first->texture, second->texture);
        // Both maps are alive at this point, and each holds one reference to the shared entry.
        EXPECT_EQ(renderer->textures.first()->references, 2);
    }
    ASSERT_EQ(renderer->cache_count(), 1);
    EXPECT_STREQ(renderer->textures.first()->name.c_str(), "Image=\"png\\basn2c08.png\" Mip=0 Filt=1 HQ=0");
    // A folder on disk tells letter cases apart: this is another file, and there is none.
    EXPECT_FATAL(renderer->texture_from_file("PNG/BASN2C08.PNG", true, true, false), "FSHELL", "PNG\\BASN2C08.PNG",
                 "File does not exist!");

    // An archive does not: every spelling is the member as it is stored, and a hit reads nothing.
    {
        scratch_dir_c scratch;
        const std::string archive = (scratch.path() / "pictures.qar").string();
        {
            // The block ends the writer and its file before the archive is opened for reading. The
            // member names are given up front, and the contents follow with add before finish.
            ollfile_c out(archive.c_str());
            qar_writer_c writer(out, {"Pics\\Colour.png"});
            const std::string bytes = read_whole_file(shared_test_data("png/basn2c08.png"));
            writer.add(bytes.data(), bytes.size());
            writer.finish();
        }
        // The object is not used by name; the file requests below depend on it being alive. It
        // goes with the block, and later requests read the folder again.
        const source_c source(archive.c_str());
        const auto stored = renderer->texture_from_file("Pics/Colour.png", true, true, false);
        const auto folded = renderer->texture_from_file("PICS/colour.PNG", true, true, false);
        EXPECT_EQ(stored->texture, folded->texture);
        EXPECT_STREQ(renderer->textures.last()->name.c_str(), "Image=\"Pics\\Colour.png\" Mip=0 Filt=1 HQ=0");
        // One entry for the file on disk and one for the archive member, whichever spelling asked
        // for it.
        EXPECT_EQ(renderer->cache_count(), 2);
    }

    // Differs from the first request in the high quality flag alone, which is part of the key and
    // so gives a separate texture.
    const auto other = renderer->texture_from_file("png/basn2c08.png", true, true, true);
    EXPECT_NE(other->texture, first->texture);
    EXPECT_EQ(renderer->cache_count(), 3);

    // File textures carry no alpha, even from a file that has it.
    const auto alpha_file = renderer->texture_from_file("png/basn6a08.png", false, false, false);
    EXPECT_FALSE(alpha_file->has_alpha());
    EXPECT_EQ(texels(*alpha_file->texture, GL_RGB), pixel_bytes(image_c::read("png/basn6a08.png", -24)));
}

TEST_F(texture_cache_files, a_picture_larger_than_the_library_allows_is_shrunk_to_its_limit)
{
    // The qualifier selects the stored limit instead of the renderer's method of the same name.
    // Lowering the limit lets a small picture run into it.
    renderer->gl_setup_c::max_texture_size = 128;
    // 227 × 149 becomes 128 × 128, as the image library resamples it.
    const auto map = renderer->texture_from_file("jpeg/testimgint.jpg", false, false, false);
    image_c expected = image_c::read("jpeg/testimgint.jpg", -24);
    // The texels are compared byte for byte, so the expected picture has to be resampled in the
    // same way as the uploaded one.
    expected.resize(128, 128, image_c::keep_modulo, -0.5f);
    EXPECT_EQ(map->texture->width(), 128);
    EXPECT_EQ(map->texture->height(), 128);
    EXPECT_EQ(texels(*map->texture, GL_RGB), pixel_bytes(expected));

    // A picture given in memory is shrunk in place, one side alone when the other fits.
    renderer->gl_setup_c::max_texture_size = 32;
    image_c wider = pattern(64, 16, -32);
    const auto narrowed = renderer->texture_from_image("wider", wider, false, false, false);
    EXPECT_EQ(wider.width, 32);
    EXPECT_EQ(wider.height, 16);
    EXPECT_EQ(narrowed->texture->width(), 32);
    // Since the request resized the caller's picture itself, that picture now serves as the
    // expected content.
    EXPECT_EQ(texels(*narrowed->texture, GL_RGBA), pixel_bytes(wider));
}

TEST_F(texture_cache_files, an_alpha_file_gives_the_colour_its_alpha_inverted_or_not)
{
    const image_c color = image_c::read("png/basn2c08.png", -24);
    const image_c grey = image_c::read("png/basn0g08.png", 8);
    // Filtering only keeps the two requests apart.
    for (const bool invert : {false, true}) {
        // The loop variable is passed twice, as the inversion and as the filtering.
        const auto map =
            renderer->texture_from_files("png/basn2c08.png", "png/basn0g08.png", invert, false, invert, false);
        EXPECT_TRUE(map->has_alpha());
        std::vector<uint8_t> expected;
        for (int32_t y = 0; y < color.height; ++y)
            for (int32_t x = 0; x < color.width; ++x) {
                // Each expected texel is the three colour bytes followed by one alpha byte from
                // the grey picture. A grey level of 200 gives alpha 200, or 255 - 200 = 55 when
                // inverted.
                expected.insert(expected.end(), color.row(y) + x * 3, color.row(y) + x * 3 + 3);
                const uint8_t level = grey.row(y)[x];
                expected.push_back(invert ? static_cast<uint8_t>(255 - level) : level);
            }
        EXPECT_EQ(texels(*map->texture, GL_RGBA), expected) << invert;
    }
    EXPECT_STREQ(renderer->textures.first()->name.c_str(),
                 "Image=\"png\\basn2c08.png\" Alpha=\"png\\basn0g08.png\" Invert=0 Mip=0 Filt=0 HQ=0");

    // The inversion is part of the key: requests that differ only in it get textures of their own.
    const auto plain = renderer->texture_from_files("png/basn2c08.png", "png/basn0g08.png", false, true, true, false);
    const auto inverted = renderer->texture_from_files("png/basn2c08.png", "png/basn0g08.png", true, true, true, false);
    EXPECT_NE(plain->texture, inverted->texture);
    // With four bytes a texel, index 3 is the alpha of the first texel.
    EXPECT_EQ(texels(*plain->texture, GL_RGBA)[3], grey.row(0)[0]);
    EXPECT_EQ(texels(*inverted->texture, GL_RGBA)[3], 255 - grey.row(0)[0]);

    // The two pictures are joined pixel by pixel, so differing sizes end in a fatal error that
    // names the alpha file.
    EXPECT_FATAL(renderer->texture_from_files("png/basn2c08.png", "jpeg/testorig.jpg", false, false, false, false),
                 "Z3N", "jpeg/testorig.jpg", "Inconsistent alpha texture size!");
}

TEST_F(texture_cache, the_specular_spot_falls_from_white_to_black_with_the_glossiness)
{
    render_config_c config;
    config.specular_map_size = 32;
    configure(config);
    // The order matters to the checks after the loop, which expect the key for 1 first and the key
    // for 2.5 last.
    for (const float glossiness : {1.0f, 0.0f, 2.5f}) {
        const auto map = renderer->specular_texture(glossiness);
        const std::vector<uint8_t> held = texels(*map->texture, GL_RGB);
        ASSERT_EQ(held.size(), 32u * 32u * 3u);
        for (int row = 0; row < 32; ++row)
            for (int column = 0; column < 32; ++column) {
                // The spot is centred on texel 16,16 with a radius of 16. Eight texels away r is
                // 0.5, which gives 127 at glossiness 1 and 45 at 2.5. At glossiness 0 the power is
                // 1, so the whole inside of the disc is 255.
                const double distance = std::hypot(row - 16, column - 16);
                const double r = 1.0 - distance / 16.0;
                const int expected = r > 0.0 ? static_cast<int>(255.0 * std::pow(r, glossiness)) : 0;
                const uint8_t* texel = &held[static_cast<size_t>(row * 32 + column) * 3];
                // The spot is computed in single precision: a level may land one below.
                EXPECT_NEAR(texel[0], expected, 1) << glossiness << " at " << row << "," << column;
                EXPECT_EQ(texel[0], texel[1]);
                EXPECT_EQ(texel[0], texel[2]);
            }
        const size_t centre = (16 * 32 + 16) * 3;
        EXPECT_EQ(held[centre], 255) << glossiness;
        // This texel lies exactly 16 from the centre, where r reaches 0, so it is black at every
        // glossiness, 0 included.
        EXPECT_EQ(held[(0 * 32 + 16) * 3], 0) << "the middle of the top edge";
        // The six levels have sides of 32, 16, 8, 4, 2 and 1.
        EXPECT_EQ(levels(*map->texture).count, 6) << "mip-mapped";
    }
    EXPECT_STREQ(renderer->textures.first()->name.c_str(), "Glossiness=1");
    EXPECT_STREQ(renderer->textures.last()->name.c_str(), "Glossiness=2.5");
    // 32², 16², ... 1² texels of three bytes: 4095 bytes.
    EXPECT_NE(cache_text(*renderer).find("\nGlossiness=0, 32x32x24, 3 kb, 0 hit(s)\n"), std::string::npos);

    // The size is capped by the largest texture.
    renderer->gl_setup_c::max_texture_size = 16;
    // The key names the glossiness but not the size. A value used above would return its cached
    // 32-texel picture, so a new one is needed to see the cap.
    EXPECT_EQ(renderer->specular_texture(7.0f)->texture->width(), 16);
}

TEST_F(texture_cache, sizes_that_are_no_power_of_two_or_too_large_are_refused)
{
    // One bad side is enough for a refusal, whichever it is, and an empty picture is refused as
    // well.
    const struct {
        int32_t width, height;
    } cases[] = {{300, 256}, {256, 300}, {0, 0}, {3, 4}};
    for (const auto& c : cases) {
        const image_c image = pattern(c.width, c.height, -24);
        EXPECT_FATAL(renderer->cache_insert("bad", image, false, false, false), "Z3N_GL", "bad",
                     "Incorrect texture size!");
    }
    image_c odd = pattern(300, 256, -24);
    // Here the fatal error names the full key built from the request, where the direct insert
    // above names the text it was given.
    EXPECT_FATAL(renderer->texture_from_image("odd", odd, true, true, false), "Z3N_GL",
                 "Name=\"odd\" Mip=1 Filt=1 HQ=0", "Incorrect texture size!");
    renderer->gl_setup_c::max_texture_size = 16;
    // Both sides are powers of two, so only the limit of 16 can refuse this picture. Unlike
    // texture_from_image, cache_insert does not shrink what is too large.
    const image_c large = pattern(32, 16, -24);
    EXPECT_FATAL(renderer->cache_insert("large", large, false, false, false), "Z3N_GL", "large",
                 "Incorrect texture size!");
    // The size fits the lowered limit, which leaves the depth of 8 bits as the reason for the
    // refusal.
    const image_c grey = pattern(16, 16, 8);
    EXPECT_FATAL(renderer->cache_insert("grey", grey, false, false, false), "Z3N_GL", "grey",
                 "Unsupported color depth!");
    // A refused picture must leave no entry behind in the cache.
    EXPECT_EQ(renderer->cache_count(), 0);

    render_config_c none;
    none.specular_map_size = 0;
    configure(none);
    // A configured size of 0 is not raised to a usable one; it reaches the size check as an empty
    // picture.
    EXPECT_FATAL(renderer->specular_texture(1.0f), "Z3N_GL", "Glossiness=1", "Incorrect texture size!");
    EXPECT_EQ(renderer->cache_count(), 0);
}

TEST_F(texture_cache, a_refused_sized_format_is_uploaded_unsized_and_keeps_its_accounting)
{
    // A pending error of the kinds a refused format raises stands in for a library that refuses it.
    const struct {
        // The lambdas capture nothing, so they convert to plain function pointers. An unknown
        // capability raises GL_INVALID_ENUM, and a negative line width raises GL_INVALID_VALUE.
        const char* name;
        void (*provoke)();
        bool mipmap;
    } cases[] = {
        {"enum", [] { glEnable(0xffff); }, false},
        {"value", [] { glLineWidth(-1.0f); }, false},
        {"enum, mip-mapped", [] { glEnable(0xffff); }, true},
    };
    for (const auto& c : cases) {
        configure(config_with(3));
        image_c image = pattern(8, 8, -24);
        // OpenGL keeps an error until it is read. It is raised after configure and right before
        // the request, so that the upload is the one to find it.
        c.provoke();
        const auto map = renderer->texture_from_image(c.name, image, c.mipmap, false, false);
        EXPECT_EQ(level_value(*map->texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB) << c.name;
        // The library was given the unsized GL_RGB, yet the texture still counts the 16 bits that
        // packing 3 asks for.
        EXPECT_EQ(map->texture->bits(), 16) << c.name;
        // The fallback must consume the error, or a later check would blame it on another call.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
    // Any other error of the upload is reported, not swallowed.
    configure(render_config_c{});
    image_c image = pattern(8, 8, -24);
    // Without a matching glBegin this raises GL_INVALID_OPERATION, which is not one of the errors
    // that lead to the unsized format.
    glEnd();
    EXPECT_FATAL(renderer->texture_from_image("other", image, false, false, false), "Z3N_GL", "OpenGL",
                 "invalid operation");
}

TEST_F(texture_cache, the_state_cache_binds_again_after_textures_are_made_or_freed)
{
    image_c a_image = pattern(4, 4, -24);
    const auto a = renderer->texture_from_image("a", a_image, false, false, false);
    // The state cache now remembers this texture as bound.
    renderer->cache.use_texture(a->texture, true);
    image_c b_image = pattern(4, 4, -24);
    const auto b = renderer->texture_from_image("b", b_image, false, false, false);
    // Making the second texture changed the binding in the library. If the cache still believed in
    // its old record, it would skip this bind and leave the wrong texture in place.
    renderer->cache.use_texture(a->texture, true);
    GLint bound = 0;
    // Asks the library itself, because the cache's own record is what is being tested.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), gl_name(a->texture));

    renderer->cache.use_texture(b->texture, true);
    renderer->free_cache();
    // The remembered pointer would otherwise refer to a freed texture.
    EXPECT_EQ(renderer->cache.bound_texture, nullptr);
}

TEST_F(texture_cache, maps_count_references_and_unknown_textures_are_reported)
{
    image_c image = pattern(4, 4, -24);
    auto map = renderer->texture_from_image("shared", image, false, false, false);
    // The reference stays usable after the map is gone, since releasing a texture lowers its count
    // but does not remove the entry.
    texture_entry_c& entry = *renderer->textures.first();
    {
        // The clone takes a reference of its own and gives it back when this block ends, so the
        // count goes from 1 to 2 and back.
        const std::unique_ptr<map_c> copy = map->clone();
        EXPECT_EQ(entry.references, 2);
        copy->bind();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), gl_name(map->texture));
    }
    EXPECT_EQ(entry.references, 1);
    map.reset();
    EXPECT_EQ(entry.references, 0);
    EXPECT_EQ(renderer->cache_count(), 1) << "entries stay at zero references";
    EXPECT_EQ(warnings, "");

    stand_in_texture_c stray;  // a texture of no cache
    // Releasing an unknown texture only warns, while taking a reference to one is fatal.
    renderer->release(&stray);
    EXPECT_EQ(warnings, "*** Z3N Warning: Texture cache failure!\n");
    EXPECT_FATAL(renderer->add_reference(&stray), "Z3N", "", "Texture cache failure!");
    // Cloning has to add a reference, so it fails with the same message as the direct call above.
    EXPECT_FATAL(static_map_c(renderer.get(), &stray).clone(), "Z3N", "", "Texture cache failure!");
}

TEST_F(texture_cache, purging_frees_the_unreferenced_entries_only)
{
    // Purging destroys the texture objects, so their library names are noted beforehand for the
    // glIsTexture checks.
    std::vector<GLuint> names;
    std::vector<std::unique_ptr<static_map_c>> maps;
    for (const char* name : {"one", "two", "three"}) {
        image_c image = pattern(4, 4, -24);
        maps.push_back(renderer->texture_from_image(name, image, false, false, false));
        names.push_back(gl_name(maps.back()->texture));
    }
    // Released once more than it was referenced: below zero counts as unreferenced.
    const image_c image = pattern(4, 4, -24);
    // A direct insert hands back a texture that already counts one reference, without a map to
    // release it. The two calls below therefore bring it to -1.
    texture_c* const four = renderer->cache_insert("four", image, false, false, false);
    names.push_back(gl_name(four));
    renderer->release(four);
    renderer->release(four);
    maps[0].reset();
    maps[2].reset();
    renderer->purge_unreferenced();
    ASSERT_EQ(renderer->cache_count(), 1);
    EXPECT_STREQ(renderer->textures.first()->name.c_str(), "Name=\"two\" Mip=0 Filt=0 HQ=0");
    EXPECT_EQ(renderer->textures.first()->references, 1);
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_TRUE(glIsTexture(names[1]));
    EXPECT_FALSE(glIsTexture(names[2]));
    EXPECT_FALSE(glIsTexture(names[3]));
    EXPECT_EQ(warnings, "");
}

TEST_F(texture_cache, freeing_the_cache_warns_once_for_each_texture_in_use_and_frees_them_all)
{
    image_c unused_image = pattern(4, 4, -24);
    // Resetting the returned temporary destroys the map at once and leaves an entry with no
    // references, which must not cause a warning later.
    renderer->texture_from_image("unused", unused_image, false, false, false).reset();
    image_c used_image = pattern(4, 4, -24);
    auto used = renderer->texture_from_image("used", used_image, false, false, false);
    // Two maps hold the same texture, but the warning below comes once, for the entry and not for
    // each reference.
    const auto twice = used->clone();
    // Read now, because after free_cache the map's pointer must not be followed any more.
    const GLuint name = gl_name(used->texture);
    renderer->free_cache();
    EXPECT_EQ(warnings, "*** Z3N Warning [Name=\"used\" Mip=0 Filt=0 HQ=0]: Cannot free cache - texture in use!\n");
    EXPECT_EQ(renderer->cache_count(), 0);
    EXPECT_FALSE(glIsTexture(name));
    // A map that outlives its texture only warns when it goes.
    warnings.clear();
    // The clone still goes at the end of the test, after the comparison below.
    used.reset();
    EXPECT_EQ(warnings, "*** Z3N Warning: Texture cache failure!\n");
}

TEST_F(texture_cache, the_renderer_frees_its_textures_while_its_context_is_current)
{
    image_c image = pattern(4, 4, -24);
    auto map = renderer->texture_from_image("kept", image, false, false, false);
    image_c unused = pattern(4, 4, -24);
    renderer->texture_from_image("unused", unused, false, false, false).reset();
    // This reference is taken by hand, so the count stays at 1 after the map is gone. A map kept
    // instead would outlive the renderer it has to report to.
    renderer->add_reference(map->texture);
    map.reset();
    // The texture still referenced is named; the cache is empty before the renderer's own check.
    renderer.reset();
    EXPECT_EQ(warnings, "*** Z3N Warning [Name=\"kept\" Mip=0 Filt=0 HQ=0]: Cannot free cache - texture in use!\n");
}

TEST_F(texture_cache, keys_are_cut_at_the_buffer_and_still_make_textures)
{
    const std::string name(3000, 'k');
    image_c first = pattern(4, 4, -24);
    const auto map = renderer->texture_from_image(name.c_str(), first, false, false, false);
    const std::string key = renderer->textures.first()->name.c_str();
    // The six characters of Name=" come first, so 2041 letters of the name survive the cut.
    EXPECT_EQ(key, ("Name=\"" + name).substr(0, 2047));
    image_c second = pattern(4, 4, -24);
    // The two names differ only behind the cut, so their keys are equal and the request returns
    // the first texture.
    const auto again = renderer->texture_from_image((name + "longer still").c_str(), second, false, false, false);
    EXPECT_EQ(again->texture, map->texture);
}

TEST_F(texture_cache, flare_textures_are_drawn_once_per_definition)
{
    renderer->gl_setup_c::max_texture_size = 128;
    // A size of 64 lies under the limit, so the key carries it unchanged.
    const auto plain = renderer->flare_texture(flare_def_s{}, 64, "plain");
    EXPECT_STREQ(renderer->textures.last()->name.c_str(),
                 "FlareDef={0x000000 1 0x000000 2 16 0x280A05 0.22 0.02 90 0 1 0.07 0.18 0 0.5 0.07 0.1 0 1 "
                 "0.0166667 0.03} Size=64");
    EXPECT_EQ(plain->texture->width(), 64);

    flare_def_s custom;
    custom.color = 0xFFA040;
    // The key writes this angle in degrees: 0.25 radians are 14.3239.
    custom.rotation_angle = 0.25f;
    custom.primary_count = 4;
    custom.secondary_count = 6;
    custom.streak_count = 50;
    custom.streak_intensity = 0.125f;
    // Drawing the streaks advances this generator, so its state is saved before the request to let
    // the test draw the same picture again.
    const random_c::state_s streaks_before = random_generator(random_use_e::flare_streaks).state();
    const auto map = renderer->flare_texture(custom, 256, "custom");
    // The size is capped by the largest texture, and the key says so.
    EXPECT_STREQ(renderer->textures.last()->name.c_str(),
                 "FlareDef={0xFFA040 1 0x000000 2 16 0x280A05 0.22 0.02 14.3239 4 1 0.07 0.18 6 0.5 0.07 0.1 50 1 "
                 "0.0166667 0.125} Size=128");
    // From 128 down to 1 there are eight levels.
    EXPECT_EQ(levels(*map->texture).count, 8) << "mip-mapped";

    // The texture holds the generator's picture of the definition, streaks and all.
    random_generator(random_use_e::flare_streaks).set_state(streaks_before);
    image_c expected(128, 128, -24);
    draw_flare(expected, custom);
    EXPECT_EQ(texels(*map->texture, GL_RGB), pixel_bytes(expected));

    // A second flare with the same definition shares the first picture, though the streaks moved on.
    const auto again = renderer->flare_texture(custom, 256, "custom");
    // Equal definitions and sizes give equal keys, so nothing is drawn again and the count stays
    // at the plain and the custom flare.
    EXPECT_EQ(again->texture, map->texture);
    EXPECT_EQ(renderer->cache_count(), 2);
}

TEST_F(texture_cache, the_renderer_object_accounts_for_its_texture_cache)
{
    gl_renderer_params_s params;
    params.width = 64;
    params.height = 64;
    params.texture_packing = 1;
    // The fixture's renderer releases the window before the renderer object makes its own on it.
    renderer.reset();
    gl_renderer_object_c object("Screen", &window, gl_display_config_c{}, params, {});
    {
        image_c image = pattern(64, 64, -32);  // 16 kb at four bytes a texel
        const auto map = object.renderer->texture_from_image("big", image, false, false, false);
        // 64 × 64 texels of four bytes are 16384 bytes, all of the object's memory because it
        // holds no objects or events.
        EXPECT_EQ(object.memory_used(), 16384u);
        std::ostringstream dump;
        object.dump(dump);
        // Cuts the dump after its first blank line, which leaves the summary. The cache listing
        // that follows is searched separately.
        EXPECT_EQ(dump.str().substr(0, dump.str().find("\n\n") + 2),
                  "RENDERER Object \"Screen\" (16 kb)\nTexture Cache: 1 map(s) (16 kb)\nObjects: 0 (0 kb)\n"
                  "Events: 0 (0 kb)\n\n");
        EXPECT_NE(dump.str().find("Texture Cache: 16 kb, 1 map(s)\nName=\"big\" Mip=0 Filt=0 HQ=0, 64x64x32, 16 kb, "
                                  "1 hit(s)\n"),
                  std::string::npos);
    }
    EXPECT_EQ(warnings, "");
}

TEST_F(texture_cache, a_key_filed_twice_finds_its_first_entry_then_the_next_once_the_first_is_purged)
{
    const image_c image = pattern(4, 4, -24);
    texture_c* const first = renderer->cache_insert("Twice", image, false, false, false);
    // Inserting does not look for an existing key, so this files a second entry with the same
    // text.
    texture_c* const second = renderer->cache_insert("Twice", image, false, false, false);
    // Keys match letter for letter.
    EXPECT_EQ(renderer->cache_find("TWICE"), nullptr);
    // A successful find also takes a reference. Together with the one from the insert that makes
    // two, so it needs two releases before a purge can remove the entry.
    EXPECT_EQ(renderer->cache_find("Twice"), first);
    renderer->release(first);
    renderer->release(first);
    renderer->purge_unreferenced();
    EXPECT_EQ(renderer->cache_find("Twice"), second);
    // One reference from the insert and one from the find just above; the earlier finds did not
    // touch this entry.
    EXPECT_EQ(renderer->textures.first()->references, 2);
    renderer->release(second);
    renderer->release(second);
    renderer->purge_unreferenced();
    EXPECT_EQ(renderer->cache_find("Twice"), nullptr);
    EXPECT_EQ(warnings, "");
}

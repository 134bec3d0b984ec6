// Decoding checked against decoders that are not ours, for every shared test picture and our own
// fixtures, at every requested depth; and the reports of broken files.
#include "fshell/push_dir.h"
#include "render/image/image.h"
#include "tests/render/image/reference_decoder.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The size is bits per pixel and the sign the byte order: positive is blue first, negative red
// first. 0 takes whatever the decoder gives.
const int32_t requested_depths[] = {0, 8, 16, 24, -24, 32, -32};

// Where a decoded picture's alpha comes from: none, the file's transparency, or a filler of 0.
enum class alpha_e { none, file, zero };

// The format a decoder delivers before any conversion. The PNG and JPEG tests each predict it,
// then expected_pixels turns it into bytes and expect_read checks the depth against it.
struct decoded_s {
    int32_t depth;
    // Kept apart from the depth because 32 bits alone do not tell whether the fourth byte came
    // from the file or is filler.
    alpha_e alpha;
};

struct png_header_s {
    int bit_depth = 0;
    int colour_type = 0;
    bool has_transparency = false;
};

// Reads just enough of a well-formed PNG to predict the reader's output, without using the decoder
// under test. Checksums are not looked at.
png_header_s scan_png(const std::string& bytes)
{
    png_header_s header;
    // The signature takes 8 bytes, the first chunk's length and type 8 more, then width and height
    // 4 each: the bit depth is byte 24 and the colour type byte 25.
    header.bit_depth = static_cast<uint8_t>(bytes.at(24));
    header.colour_type = static_cast<uint8_t>(bytes.at(25));
    // Starts after the signature; the condition guarantees that a length and a type can be read.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        // The length is big-endian. Each char goes through uint8_t first, since a signed one of
        // 0x80 or more would otherwise spread its sign over the upper bits.
        const size_t length = static_cast<size_t>(static_cast<uint8_t>(bytes[at])) << 24 |
                              static_cast<size_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
                              static_cast<size_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
                              static_cast<uint8_t>(bytes[at + 3]);
        if (bytes.compare(at + 4, 4, "tRNS") == 0)
            header.has_transparency = true;
        // 12 is the length, type and checksum around the data: the 13-byte header chunk at 8 is
        // followed by the next at 33.
        at += length + 12;
    }
    return header;
}

// What the PNG reader gives before any conversion, by colour type and requested depth.
decoded_s png_decodes_to(png_header_s h, int32_t r)
{
    // Where byte order does not matter the size alone decides; 0 stays 0 and falls in with the
    // small depths.
    const int32_t m = std::abs(r);
    // A grey picture with a transparent level expands to grey + alpha, at every bit depth.
    if (h.colour_type == 0 && h.has_transparency)
        h.colour_type = 4;
    // PNG colour types: 0 is grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha.
    switch (h.colour_type) {
    case 0:
        if (m == 24)
            return {r, alpha_e::none};
        if (m == 32)
            return {r, alpha_e::zero};
        // 16 is not decoded directly: grey is expanded to -24 first and converted afterwards.
        // Depths 0 and 8 both give 8.
        return {m > 8 ? -24 : 8, alpha_e::none};
    case 4:
        if (m == 24)
            return {r, alpha_e::none};
        if (m == 32)
            return {r, alpha_e::file};
        if (r != 0 && m <= 8)
            return {8, alpha_e::none};
        // Reached for 0 and 16. Unasked, alpha is kept, so even a grey picture comes out with four
        // bytes a pixel.
        return {-32, alpha_e::file};
    case 6:
        if (r == 24 || r == -24)
            return {r, alpha_e::none};
        // Asking for 8 gives -32 here, and no conversion leads from 32 bits to 8, so such a read
        // must be refused. For 16 the conversion exists.
        return {r == 32 ? 32 : -32, alpha_e::file};
    default: {  // RGB, and palette expanded to RGB (with alpha when it has transparency)
        const bool alpha = h.colour_type == 3 && h.has_transparency;
        const alpha_e filler = alpha ? alpha_e::file : alpha_e::zero;
        // A palette with transparency still comes as 32 when 24 is asked for, and the conversion
        // then drops the alpha. Without transparency 24 is given at once.
        if (r == 24)
            return {alpha ? 32 : 24, alpha ? alpha_e::file : alpha_e::none};
        if (r == 32 || r == -32)
            return {r, filler};
        return {alpha ? -32 : -24, alpha ? alpha_e::file : alpha_e::none};
    }
    }
}

// The conversions that exist: 8 from 24 and -24; 16 from 8, 24, -24, 32, -32; 24 and -24 from 32
// and -32; 32 and -32 from 24 and -24.
bool can_convert(int32_t to, int32_t from)
{
    // The byte order of the source never matters, only its size. Swapping red and blue at the same
    // size is not among the conversions, so 24 from -24 is false.
    const int32_t m = std::abs(from);
    switch (to) {
    case 8: return m == 24;
    case 16: return from == 8 || m == 24 || m == 32;
    case 24:
    case -24: return m == 32;
    case 32:
    case -32: return m == 24;
    }
    return false;
}

// The bytes `read` must give, or nothing when it must refuse the conversion.
std::optional<std::vector<uint8_t>> expected_pixels(const reference_picture_s& ref, decoded_s decoded, int32_t r)
{
    // The result starts at the decoder's depth and changes only if another one was asked for. An
    // empty optional is an expected refusal, not an error in the reference.
    int32_t depth = decoded.depth;
    bool grey_from_colour = false;
    if (r != 0 && r != depth) {
        if (!can_convert(r, depth))
            return std::nullopt;
        // Set only when colour is converted to grey here. A picture decoded as grey has equal
        // channels in the reference, so its red is copied unweighted.
        grey_from_colour = r == 8;
        // 32 bits can only be converted from 24, which have no alpha, so the fourth byte is
        // filler.
        if (std::abs(r) == 32)
            decoded.alpha = alpha_e::zero;
        depth = r;
    }
    std::vector<uint8_t> out;
    for (size_t i = 0; i < ref.rgba.size(); i += 4) {
        const unsigned red = ref.rgba[i], green = ref.rgba[i + 1], blue = ref.rgba[i + 2];
        const uint8_t alpha = decoded.alpha == alpha_e::file ? ref.rgba[i + 3] : 0;
        switch (depth) {
        case 8:
            // The weights add up to 65536, so white stays 255 after the shift and no sum
            // overflows; pure red gives 76.
            out.push_back(grey_from_colour ? static_cast<uint8_t>((19661 * red + 38666 * green + 7209 * blue) >> 16)
                                           : static_cast<uint8_t>(red));
            break;
        case 16: {
            // Five bits of red, six of green, five of blue, low byte first: pure red is 0xF800,
            // stored as 00 F8.
            const unsigned word = (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
            out.insert(out.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
            break;
        }
        case 24:
            out.insert(out.end(), {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)});
            break;
        case -24:
            out.insert(out.end(), {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)});
            break;
        case 32:
            out.insert(out.end(),
                       {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red), alpha});
            break;
        case -32:
            out.insert(out.end(),
                       {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), alpha});
            break;
        }
    }
    return out;
}

// Copies just the pixels of each row, so the result lines up with expected_pixels whatever lies
// between rows.
std::vector<uint8_t> pixels_of(const image_c& image)
{
    std::vector<uint8_t> out;
    const size_t row_bytes = static_cast<size_t>(image.width) * image.bytes_per_pixel();
    for (int32_t y = 0; y < image.height; ++y)
        out.insert(out.end(), image.row(y), image.row(y) + row_bytes);
    return out;
}

// A missing directory gives an empty list rather than an error, so the tests can run without the
// shared data. Directory order is unspecified; sorting makes runs repeatable. The extension
// includes its dot and is matched by case.
std::vector<fs::path> files_in(const fs::path& dir, const char* extension)
{
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == extension)
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Reads `file` at `r` and compares it with `expected`; none means the read must refuse the depth.
void expect_read(const fs::path& file, int32_t r, decoded_s decoded,
                 const std::optional<std::vector<uint8_t>>& expected, int32_t width, int32_t height)
{
    SCOPED_TRACE(file.filename().string() + " at depth " + std::to_string(r));
    const std::string bytes = read_whole_file(file);
    // Points into bytes, which therefore has to live until the read is done.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!expected) {
        EXPECT_FATAL(image_c::read("picture", data, bytes.size(), r), "IMAGE", "picture", "Unsupported color depth!");
        return;
    }
    const image_c image = image_c::read("picture", data, bytes.size(), r);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.modulo, 0);
    EXPECT_EQ(image.depth, r == 0 ? decoded.depth : r);
    // Compared inside EXPECT_TRUE so that a mismatch prints one line instead of two whole
    // pictures.
    EXPECT_TRUE(pixels_of(image) == *expected) << "pixels differ from the reference decoder's";
}

std::vector<fs::path> png_files()
{
    // Shared pictures come first, if there are any; the four fixtures are always added, so the
    // list is never empty.
    std::vector<fs::path> files = files_in(shared_test_data("png"), ".png");
    files.push_back(test_data("image/interlaced-rgba16.png"));
    files.push_back(test_data("image/grey2-transparent.png"));
    files.push_back(test_data("image/grey8-transparent.png"));
    files.push_back(test_data("image/grey16-transparent.png"));
    return files;
}

}  // namespace

TEST(image_read, png_matches_imagemagick_at_every_depth)
{
    if (!have_program("convert") || !have_program("identify"))
        GTEST_SKIP() << "ImageMagick (convert, identify) is not installed";
    if (!have_shared_test_data())
        std::puts("without the shared test data only our own fixtures are checked");
    for (const fs::path& file : png_files()) {
        // Decoded once per file: the reference is full RGBA, and expected_pixels derives every
        // depth from it.
        const std::optional<reference_picture_s> ref = imagemagick_rgba(file);
        ASSERT_TRUE(ref) << "ImageMagick cannot decode " << file;
        const png_header_s header = scan_png(read_whole_file(file));
        for (const int32_t r : requested_depths) {
            const decoded_s decoded = png_decodes_to(header, r);
            expect_read(file, r, decoded, expected_pixels(*ref, decoded, r), ref->width, ref->height);
        }
    }
}

TEST(image_read, jpeg_matches_djpeg_at_every_depth)
{
    if (!have_program("djpeg"))
        GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    std::vector<fs::path> files = files_in(shared_test_data("jpeg"), ".jpg");
    // This file is one libjpeg refuses to decode; the next test checks the report it causes.
    files.erase(
        std::remove_if(files.begin(), files.end(), [](const fs::path& f) { return f.filename() == "monkey12.jpg"; }),
        files.end());
    files.push_back(test_data("image/grey.jpg"));
    for (const fs::path& file : files) {
        // In PNM output P5 marks a grey picture and P6 a colour one, so the first two bytes are
        // enough.
        const bool grey = run_command("djpeg -pnm '" + file.string() + "' | head -c 2").output == "P5";
        for (const int32_t r : requested_depths) {
            // Grey output for a grey file unless colour is asked for; colour asked as exactly 8 gives grey.
            const bool grey_out = grey ? std::abs(r) <= 8 : r == 8;
            // The JPEG reader gives only 8 or -24; any other depth is a conversion from one of
            // these. A grey file asked for 16 is thus decoded to -24 first.
            const decoded_s decoded{grey_out ? 8 : -24, alpha_e::none};
            // Decoded anew for each depth, because grey from a colour file must be libjpeg's own,
            // not the weighted sum in expected_pixels.
            const std::optional<reference_picture_s> ref = djpeg_rgba(file, grey_out ? "-grayscale" : "-rgb");
            ASSERT_TRUE(ref) << "djpeg cannot decode " << file;
            expect_read(file, r, decoded, expected_pixels(*ref, decoded, r), ref->width, ref->height);
        }
    }
}

TEST(image_read, libjpeg_refusal_is_reported_with_its_own_text_and_the_file_name)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    if (!have_program("djpeg"))
        GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    const fs::path file = shared_test_data("jpeg/monkey12.jpg");
    // The expected text comes from the installed djpeg, so the test does not depend on one
    // libjpeg's wording.
    const std::string text = djpeg_error(file);
    ASSERT_FALSE(text.empty());
    // The file is then opened by its bare name with no directory set, so the report must name it
    // without a path.
    const working_dir_c here(file.parent_path());
    set_dir("");
    EXPECT_FATAL(image_c::read("monkey12.jpg", 0), "IMAGE", "monkey12.jpg", text);
}

TEST(image_read, broken_files_are_fatal_reports_naming_the_file)
{
    const std::string png = read_whole_file(test_data("image/interlaced-rgba16.png"));
    const std::string jpeg = read_whole_file(test_data("image/grey.jpg"));
    std::string bad_header_crc = png;
    // 8 bytes of signature, 8 of length and type and 13 of data put the header's checksum at byte
    // 29. Flipping one bit there leaves the header itself intact.
    bad_header_crc[29] ^= 1;
    // The messages also show which decoder takes the bytes: four bytes of the PNG signature
    // already count as a PNG, while an empty file and plain text go to the JPEG decoder. 0x68 0x65
    // is the "he" of "hello".
    struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"PNG cut inside the pixels", png.substr(0, png.size() / 2), "Unexpected end of file!"},
        {"PNG cut before its last chunk ends", png.substr(0, png.size() - 1), "Unexpected end of file!"},
        {"the first bytes of a PNG signature", png.substr(0, 4), "Unexpected end of file!"},
        {"PNG header with a wrong checksum", bad_header_crc, "IHDR: CRC error"},
        {"JPEG cut inside the pixels", jpeg.substr(0, jpeg.size() / 2), "Premature end of input file"},
        {"empty file", "", "Premature end of input file"},
        {"text", "hello world", "Not a JPEG file: starts with 0x68 0x65"},
    };
    scratch_dir_c scratch;
    const working_dir_c here(scratch.path());
    // With a directory set, the report must give the directory and the name joined by a backslash.
    set_dir("pictures");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, so the expected name stays the same.
        scratch.write("pictures/broken.bin", c.bytes);
        EXPECT_FATAL(image_c::read("broken.bin", 0), "IMAGE", "pictures\\broken.bin", c.message);
    }
    // Clears the directory again so that later tests do not look for their files under pictures.
    set_dir("");
}

namespace {

// Most significant byte first, as PNG stores its numbers: 8193 is 0x2001 and becomes 00 00 20 01.
void append_big_endian(std::string& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift & 0xFFu);
}

// The chunk is passed as its four-letter type followed by its data, and must hold at least the
// type, or the length would wrap. The length counts the data only, 13 for the 17 bytes of a
// header, while the checksum covers type and data.
void append_chunk(std::string& bytes, const std::string& chunk)
{
    append_big_endian(bytes, static_cast<uint32_t>(chunk.size() - 4));
    bytes += chunk;
    append_big_endian(bytes, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()),
                                                         static_cast<uInt>(chunk.size()))));
}

// The signature and header of a grey PNG of that size, then an empty first data chunk: all a reader
// knows before it decodes a pixel.
std::string png_header_only(uint32_t width, uint32_t height)
{
    std::string header = "IHDR";
    append_big_endian(header, width);
    append_big_endian(header, height);
    // The explicit length of 5 is needed: the string would otherwise end at its first zero byte.
    header += std::string("\x08\0\0\0\0", 5);  // 8 bits, grey, deflate, filter 0, not interlaced
    std::string bytes = "\x89PNG\r\n\x1a\n";
    append_chunk(bytes, header);
    // Type without data: a chunk of length 0. Neither pixels nor an end chunk follow.
    append_chunk(bytes, "IDAT");
    return bytes;
}

// A grey JPEG of that size, every pixel `level`.
std::string grey_jpeg(uint32_t width, uint32_t height, uint8_t level)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on an error.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as it grows; out and size are final only
    // after jpeg_finish_compress, and freeing the buffer is left to the caller.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // Must follow the colour space, from which the defaults are chosen.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One row serves for the whole picture, since all of them are alike; libjpeg advances
    // next_scanline itself.
    std::vector<unsigned char> row(width, level);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied out before the buffer is freed.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

}  // namespace

// A picture larger than any texture is never decoded whole: a PNG is refused from its header, before
// a pixel is allocated; a JPEG is decoded at the half, quarter or eighth that fits.
TEST(image_read, pictures_larger_than_any_texture_are_refused_or_decoded_smaller)
{
    // Returns the report of the fatal error that the read must end in: the size check for a large
    // picture, the absent pixels for one within the limit.
    const auto read_png_header = [](uint32_t width, uint32_t height) {
        const std::string bytes = png_header_only(width, height);
        return catch_fatal(
            [&] { image_c::read("huge.png", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0); });
    };
    // The limit is 8192 a side: one pixel over in either direction is refused, even if the picture
    // is a single row or column.
    for (const auto& [width, height] : {std::pair{8193u, 1u}, {1u, 8193u}, {16384u, 16384u}, {23000u, 23000u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const fatal_report_s report = read_png_header(width, height);
        EXPECT_EQ(report.object, "huge.png");
        EXPECT_EQ(report.message, "Image is too large!");
    }
    // Within the limit the reader goes on, to the pixels that are missing.
    EXPECT_NE(read_png_header(8192, 8192).message, "Image is too large!");

    // Sizes are halved until both sides fit, rounding up: 8193 / 2 gives 4097; 30000 is still too
    // tall at a half and becomes 7500 at a quarter; 65500 / 8 gives 8188. 8192 fits and is left
    // alone.
    const struct {
        uint32_t width;
        uint32_t height;
        int32_t decoded_width;
        int32_t decoded_height;
    } jpegs[] = {
        {8192, 16, 8192, 16},
        {8193, 16, 4097, 8},
        {16, 30000, 4, 7500},
        {65500, 8, 8188, 1},
    };
    for (const auto& c : jpegs) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string bytes = grey_jpeg(c.width, c.height, 200);
        // Depth 8 makes a pixel one byte, so the check below can index the row by column.
        const image_c image =
            image_c::read("wide.jpg", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 8);
        EXPECT_EQ(image.width, c.decoded_width);
        EXPECT_EQ(image.height, c.decoded_height);
        // JPEG is lossy, hence the tolerance. The middle pixel exists even when only one row is
        // left, as 1 / 2 is row 0.
        EXPECT_NEAR(image.row(image.height / 2)[image.width / 2], 200, 2);
    }
}

TEST(image_read, decoder_warnings_are_warnings_naming_the_file)
{
    // A wrong checksum on an ancillary chunk is only a warning; the picture still loads.
    std::string png = read_whole_file(test_data("image/interlaced-rgba16.png"));
    const size_t chunk = png.find("gAMA");
    ASSERT_NE(chunk, std::string::npos);
    // find gives the position of the type; 4 bytes of type and 4 of data lie before the checksum.
    png[chunk + 8] ^= 1;  // the first byte of its checksum
    // A JPEG whose entropy-coded data stops at the end marker: libjpeg fills in and warns.
    std::string jpeg = read_whole_file(test_data("image/grey.jpg"));
    // Removes 198 of the last 200 bytes and keeps the final two, the end marker. Cutting the
    // marker off as well would be the fatal case tested above.
    jpeg.erase(jpeg.size() - 200, 198);
    for (const std::string& bytes : {png, jpeg}) {
        std::string warnings;
        set_warning_output(&warnings, nullptr, nullptr);
        const image_c image =
            image_c::read("warned", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
        // Put back before the checks: the output holds a pointer to warnings, which goes away at
        // the end of this pass.
        set_warning_output(nullptr, stderr, nullptr);
        EXPECT_GT(image.width, 0);
        // rfind from position 0 matches only at the very start; the decoder's own wording after
        // the prefix is left open.
        EXPECT_EQ(warnings.rfind("*** IMAGE Warning [warned]: ", 0), 0u) << warnings;
    }
}

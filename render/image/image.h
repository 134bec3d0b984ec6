// The in-memory picture: rows of pixels top to bottom in one of six formats, each row followed by
// `modulo` spare pixels, so that a rectangle of a larger picture is described without copying.
//
//   depth   bytes  layout in memory
//     8       1    grey level
//    16       2    little-endian word: red bits 11-15, green 5-10, blue 0-4
//    24       3    blue, green, red
//   -24       3    red, green, blue
//    32       4    blue, green, red, alpha
//   -32       4    red, green, blue, alpha
//
// Every failure is a fatal report with module "IMAGE".
#pragma once

#include <cstddef>
#include <cstdint>

class ifsfile_c;

class image_c {
public:
    // `resize` keeps the modulo it had when given this instead of a new one.
    static constexpr int32_t keep_modulo = -1;
    // The longest side a file's picture may have: larger than any texture is made, so a larger PNG
    // is refused from its header, before its pixels are decoded, and a larger JPEG is decoded scaled
    // down by 2, 4 or 8 to fit (refused when even 8 is not enough).
    static constexpr int32_t side_limit = 8192;

    // An empty picture: no pixels.
    image_c() = default;
    // An owned buffer of height rows of (width + modulo) pixels; the contents are undefined.
    // `owner` names the picture in an out-of-memory report (a file being read, say).
    image_c(int32_t width, int32_t height, int32_t depth, int32_t modulo = 0, const char* owner = nullptr);
    // A view of the rectangle (x, y, w, h) of `parent`: it shares the parent's pixels, frees nothing,
    // and its modulo steps over the rest of each parent row. The rectangle is not checked.
    image_c(const image_c& parent, int32_t x, int32_t y, int32_t w, int32_t h);
    ~image_c();

    image_c(image_c&& other) noexcept;
    image_c& operator=(image_c&& other) noexcept;
    image_c(const image_c&) = delete;
    image_c& operator=(const image_c&) = delete;

    // Loads the file through the file layer and decodes it (PNG, otherwise JPEG); a non-zero
    // `depth` that differs from what the file decodes to is converted to.
    static image_c read(const char* file_name, int32_t depth);
    static image_c read(const ifsfile_c& file, int32_t depth);
    // The same for bytes already in memory; `name` is what reports call the file.
    static image_c read(const char* name, const unsigned char* data, size_t size, int32_t depth);

    // Copies a picture of the same width and height and the same bytes per pixel, byte for byte
    // (24 into -24 keeps the bytes as they are).
    void copy_from(const image_c& source);
    // Converts every pixel to `new_depth` into a new buffer of the same width, height and modulo.
    void convert(int32_t new_depth);
    // Converts `source` (same width and height) into this picture's own format.
    void convert_from(const image_c& source);
    // Resamples to a new size with the bicubic filter of parameter `filter` (texture code passes
    // -0.5); a new modulo alone copies. `new_modulo` may be keep_modulo.
    void resize(int32_t new_width, int32_t new_height, int32_t new_modulo, float filter);
    // Fills this picture from `source`: a copy when the sizes are equal, else a bicubic resample.
    void resample_from(const image_c& source, float filter);
    // Writes one value into every pixel: a byte for 8 bits, 0x00RRGGBB packed to 5-6-5 for 16, the
    // word itself for 32 and -32.
    void fill(uint32_t value);

    int32_t bytes_per_pixel() const { return bytes_per_pixel(depth); }
    int32_t stride() const { return (width + modulo) * bytes_per_pixel(); }
    unsigned char* row(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * stride(); }
    bool owns_pixels() const { return owned; }

    static int32_t bytes_per_pixel(int32_t depth) { return ((depth < 0 ? -depth : depth) - 1) / 8 + 1; }

    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t modulo = 0;
    unsigned char* pixels = nullptr;

private:
    void release();
    void convert(int32_t new_depth, const char* object);

    bool owned = false;
};

/*
 * Encodes one picture into a PNG file through libpng, whose errors come back to encode() as a long
 * jump. write_png() owns the row table, the file and the failure text, so they outlive the jump
 * and are released in the usual way. A file that could not be completed is removed.
 */
#include "tools/kesto-capture/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct png_failure_s {
    std::string text;
};

void on_png_error(png_structp png, png_const_charp message)
{
    // The text is copied before the jump, which abandons the libpng calls the message may belong
    // to.
    static_cast<png_failure_s*>(png_get_error_ptr(png))->text = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The libpng part, apart from anything with a destructor, since a libpng error jumps out of it.
bool encode(std::FILE* file, const std::vector<png_bytep>& rows, int32_t width, int32_t height, png_failure_s& failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below lands here a second time, with setjmp returning nonzero.
    // The info struct is tested first; destroying accepts a null one.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Frames are written many a second: speed matters more than the last few percent of size.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Set after the header, which already says RGB: the rows hold four bytes a pixel, and the
    // filler setting makes libpng drop the fourth.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height, std::string& error)
{
    // The table points into the caller's pixels without copying them; row y starts at y * width *
    // 4.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    png_failure_s failure;
    const bool encoded = encode(file, rows, width, height, failure);
    // Closing flushes what is still buffered, so a full disk may show only here and counts as a
    // failure too.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        error = !encoded ? (failure.text.empty() ? "libpng failed" : failure.text) : std::strerror(errno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

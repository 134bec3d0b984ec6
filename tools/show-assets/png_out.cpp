/*
 * Opens the target file, has libpng encode the pixel rows into it one by one, and returns true
 * only when both the encoding and the closing of the file succeeded.
 */
#include "tools/show-assets/png_out.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool write_png(const char* file_name, int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    std::FILE* f = std::fopen(file_name, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    // With no error handlers given, libpng reports a failure by jumping back here with a nonzero
    // value; that leads to the else branch, so the cleanup below runs either way.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, &pixels[static_cast<size_t>(y) * static_cast<size_t>(width * channels)]);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

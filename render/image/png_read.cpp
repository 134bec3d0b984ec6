#include "render/image/png_read.h"

#include "core/error.h"
#include "core/module_tags.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// libpng reports errors by longjmp. Every call that may fail runs in a plain function that holds
// no object with a destructor and catches the jump with setjmp; the fatal report (which may throw)
// is made afterwards, outside libpng's frames.

namespace {

// What the callbacks share: the bytes being read and libpng's error text.
struct png_source_s {
    const char* name;
    const unsigned char* data;
    size_t size;
    size_t offset;
    bool warning_lost;
    char message[256];
};

png_source_s& source_of_error(png_structp png) { return *static_cast<png_source_s*>(png_get_error_ptr(png)); }

void on_error(png_structp png, png_const_charp text)
{
    png_source_s& source = source_of_error(png);
    std::snprintf(source.message, sizeof source.message, "%s", text ? text : "");
    png_longjmp(png, 1);
}

void on_warning(png_structp png, png_const_charp text)
{
    png_source_s& source = source_of_error(png);
    // Nothing may unwind through libpng: a report that cannot be made is reported afterwards.
    try {
        warning(module_image, source.name, text);
    } catch (...) {
        source.warning_lost = true;
    }
}

void on_read(png_structp png, png_bytep out, size_t count)
{
    png_source_s& source = *static_cast<png_source_s*>(png_get_io_ptr(png));
    if (source.size - source.offset < count)
        png_error(png, "Unexpected end of file!");
    std::memcpy(out, source.data + source.offset, count);
    source.offset += count;
}

// The transforms that turn each colour type into one of our formats, chosen by the requested
// depth. Returns whether the result is blue-green-red.
bool set_transforms(png_structp png, png_infop info, int32_t requested)
{
    const uint32_t magnitude = requested < 0 ? 0u - static_cast<uint32_t>(requested) : static_cast<uint32_t>(requested);
    const int bit_depth = png_get_bit_depth(png, info);
    int colour_type = png_get_color_type(png, info);
    bool reversed = false;

    // Expanding a grey picture turns its transparent grey level into an alpha channel: the result
    // is grey + alpha and is treated as such, whatever the picture's bit depth.
    if (colour_type == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
        colour_type = PNG_COLOR_TYPE_GRAY_ALPHA;
    }

    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
        if (bit_depth < 8)
            png_set_expand(png);
        if (magnitude == 24 || magnitude == 32) {
            png_set_gray_to_rgb(png);
            if (magnitude == 32)
                png_set_filler(png, 0, PNG_FILLER_AFTER);
            reversed = requested > 0;
        } else if (magnitude > 8) {
            png_set_gray_to_rgb(png);
        }
        break;
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_RGB:
        if (colour_type == PNG_COLOR_TYPE_PALETTE)
            png_set_expand(png);
        if (requested == 24 || requested == 32) {
            png_set_bgr(png);
            reversed = true;
        }
        if (requested == 32 || requested == -32)
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        if (magnitude == 24) {
            png_set_strip_alpha(png);
            png_set_gray_to_rgb(png);
        } else if (magnitude == 32) {
            png_set_gray_to_rgb(png);
        } else if (requested != 0 && magnitude <= 8) {
            png_set_strip_alpha(png);
        } else {
            png_set_gray_to_rgb(png);
        }
        reversed = (magnitude == 24 || magnitude == 32) && requested > 0;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (requested == 24 || requested == -24)
            png_set_strip_alpha(png);
        if (requested == 24 || requested == 32) {
            png_set_bgr(png);
            reversed = true;
        }
        break;
    }
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    return reversed;
}

struct png_layout_s {
    uint32_t width;
    uint32_t height;
    int32_t depth;
    size_t row_bytes;
};

bool read_header(png_structp png, png_infop info, int32_t requested, png_layout_s& layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const bool reversed = set_transforms(png, info, requested);
    png_read_update_info(png, info);
    const int32_t bits = png_get_channels(png, info) * png_get_bit_depth(png, info);
    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    layout.depth = reversed || png_get_channels(png, info) == 1 ? bits : -bits;
    layout.row_bytes = png_get_rowbytes(png, info);
    return true;
}

bool read_pixels(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool is_format(int32_t depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == -24 || depth == 32 || depth == -32;
}

// The read structures, destroyed however the reading ends.
class png_reader_c {
public:
    explicit png_reader_c(png_source_s& source)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~png_reader_c() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    png_reader_c(const png_reader_c&) = delete;
    png_reader_c& operator=(const png_reader_c&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

struct free_deleter_s {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

bool is_png(const unsigned char* data, size_t size)
{
    return size > 0 && png_sig_cmp(data, 0, std::min<size_t>(size, 8)) == 0;
}

image_c read_png(const char* name, const unsigned char* data, size_t size, int32_t depth)
{
    png_source_s source{name, data, size, 0, false, {}};
    png_reader_c reader(source);
    if (!reader.png || !reader.info)
        fatal(module_image, name, "Out of memory!");
    png_set_read_fn(reader.png, &source, on_read);

    png_layout_s layout{};
    const bool header_read = read_header(reader.png, reader.info, depth, layout);
    if (source.warning_lost)
        fatal(module_image, name, "Out of memory!");
    if (!header_read)
        fatal(module_image, name, source.message);
    // libpng limits both sizes to 2^31 - 1, so they fit. Rows must be exactly what the format says,
    // or libpng would write past them.
    const int32_t width = static_cast<int32_t>(layout.width);
    const int32_t height = static_cast<int32_t>(layout.height);
    if (width > image_c::side_limit || height > image_c::side_limit)
        fatal(module_image, name, "Image is too large!");
    if (!is_format(layout.depth) ||
        layout.row_bytes != static_cast<size_t>(width) * image_c::bytes_per_pixel(layout.depth))
        fatal(module_image, name, "Unsupported color depth!");

    image_c image(width, height, layout.depth, 0, name);
    const std::unique_ptr<png_bytep, free_deleter_s> rows(
        static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * std::max(height, 1))));
    if (!rows)
        fatal(module_image, name, "Out of memory!");
    for (int32_t y = 0; y < height; ++y)
        rows.get()[y] = image.row(y);

    const bool pixels_read = read_pixels(reader.png, rows.get());
    if (source.warning_lost)
        fatal(module_image, name, "Out of memory!");
    if (!pixels_read)
        fatal(module_image, name, source.message);
    return image;
}

/*
 * Manages a pixel buffer that is either allocated and freed here or borrowed from a parent
 * picture, and copies, converts, resizes and fills it. Changing the format or size builds a second
 * picture, fills it from this one and moves it in, so the old pixels stay readable until the new
 * ones are complete. The move then frees the old buffer if it was owned, and any view made of it
 * earlier is left dangling.
 */
#include "render/image/image.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "render/image/bicubic.h"
#include "render/image/pixel_convert.h"

#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

static_assert(std::endian::native == std::endian::little, "pixel words are stored little-endian");

namespace {

bool can_resample(int32_t depth) { return depth == 8 || depth == 24 || depth == -24 || depth == 32 || depth == -32; }

// Fills `count` bytes at `row` with `pattern`, a 32-bit word that repeats every `unit` bytes:
// single units up to the first aligned address, whole words in the middle, units at the end.
void fill_row(unsigned char* row, size_t count, uint32_t pattern, size_t unit)
{
    unsigned char* p = row;
    unsigned char* const end = row + count;
    // Each step writes a whole unit, so the pattern stays in phase: a 2-byte unit at address 6
    // takes one step to 8. Four-byte units that start unaligned never reach a multiple of 4, and
    // this loop then writes the entire run.
    while (p < end && reinterpret_cast<uintptr_t>(p) % 4 != 0) {
        std::memcpy(p, &pattern, unit);
        p += unit;
    }
    const size_t words = static_cast<size_t>(end - p) / 4;
    uint32_t* w = reinterpret_cast<uint32_t*>(p);
    for (size_t i = 0; i < words; ++i)
        w[i] = pattern;
    p += words * 4;
    while (p < end) {
        std::memcpy(p, &pattern, unit);
        p += unit;
    }
}

}  // namespace

image_c::image_c(int32_t width_, int32_t height_, int32_t depth_, int32_t modulo_, const char* owner)
    : width(width_), height(height_), depth(depth_), modulo(modulo_)
{
    // Offsets into a picture are 32-bit, so a larger buffer can never be used.
    const int64_t row_bytes = (static_cast<int64_t>(width) + modulo) * bytes_per_pixel();
    const int64_t bytes = row_bytes * height;
    // A 32-bit picture of 32768 by 16384 needs 2147483648 bytes, one more than INT32_MAX, and is
    // refused here.
    if (width < 0 || height < 0 || modulo < 0 || bytes > INT32_MAX)
        fatal(module_image, owner, "Out of memory!");
    // An empty picture keeps its sizes but has a null buffer and owns nothing.
    if (bytes == 0)
        return;
    // malloc, not new: a picture too large for the system is this library's report.
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!pixels)
        fatal(module_image, owner, "Out of memory!");
    owned = true;
}

// Stride is preserved: a view 30 wide in a parent of width 100 and modulo 4 gets modulo 74, so
// both step 104 pixels per row. The view must not outlive the parent's buffer.
image_c::image_c(const image_c& parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : width(w), height(h), depth(parent.depth), modulo(parent.width + parent.modulo - w),
      pixels(parent.pixels + (static_cast<ptrdiff_t>(x) + static_cast<ptrdiff_t>(y) * (parent.width + parent.modulo)) *
                                 parent.bytes_per_pixel())
{
}

image_c::~image_c() { release(); }

image_c::image_c(image_c&& other) noexcept
    : width(other.width), height(other.height), depth(other.depth), modulo(other.modulo), pixels(other.pixels),
      owned(other.owned)
{
    // The source keeps its sizes but loses its buffer, so its destructor cannot free what now
    // belongs here.
    other.pixels = nullptr;
    other.owned = false;
}

image_c& image_c::operator=(image_c&& other) noexcept
{
    // Without this test a self-move would free the very buffer it is about to take over.
    if (this != &other) {
        release();
        width = other.width;
        height = other.height;
        depth = other.depth;
        modulo = other.modulo;
        pixels = std::exchange(other.pixels, nullptr);
        owned = std::exchange(other.owned, false);
    }
    return *this;
}

void image_c::release()
{
    if (owned)
        std::free(pixels);
    pixels = nullptr;
    owned = false;
}

void image_c::copy_from(const image_c& source)
{
    const int32_t bpp = bytes_per_pixel();
    if (source.bytes_per_pixel() != bpp)
        fatal(module_image, "Inconsistent color depth!");
    if (bpp > 4)
        fatal(module_image, "Unsupported color depth!");
    if (width <= 0 || height <= 0)
        return;
    // memcpy moves the aligned middle of every row in whole words and only the ends piecewise.
    if (modulo == 0 && source.modulo == 0) {
        // With no spare pixels on either side the rows lie end to end, and one block covers them
        // all.
        std::memcpy(pixels, source.pixels, static_cast<size_t>(height) * stride());
        return;
    }
    // Only the visible width is copied, because the spare pixels of a view belong to the parent
    // picture and must stay as they are.
    const size_t row_bytes = static_cast<size_t>(width) * bpp;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(row(y), source.row(y), row_bytes);
}

void image_c::convert(int32_t new_depth) { convert(new_depth, nullptr); }

void image_c::convert(int32_t new_depth, const char* object)
{
    // Checked before allocating, so that the report can name the object. Equal depths have no
    // converter either, so converting to the present depth is fatal; read compares the depths
    // first.
    if (!find_pixel_converter(new_depth, depth))
        fatal(module_image, object, "Unsupported color depth!");
    image_c converted(width, height, new_depth, modulo, object);
    converted.convert_from(*this);
    *this = std::move(converted);
}

void image_c::convert_from(const image_c& source)
{
    const pixel_converter_t converter = find_pixel_converter(depth, source.depth);
    if (!converter)
        fatal(module_image, "Unsupported color depth!");
    // The row count and width come from this picture alone; a smaller source would be read past
    // its end.
    for (int32_t y = 0; y < height; ++y)
        converter(row(y), source.row(y), width);
}

void image_c::resize(int32_t new_width, int32_t new_height, int32_t new_modulo, float filter)
{
    if (new_modulo == keep_modulo)
        new_modulo = modulo;
    if (new_width == width && new_height == height && new_modulo == modulo)
        return;
    // A change of modulo alone needs no resampling, so it also works for 16-bit pictures, which
    // the filter does not take.
    const bool same_size = new_width == width && new_height == height;
    if (!same_size && !can_resample(depth))
        fatal(module_image, "Unsupported color depth!");
    // The result owns its buffer, so a resized view is detached from its parent.
    image_c resized(new_width, new_height, depth, new_modulo);
    if (same_size)
        resized.copy_from(*this);
    else
        bicubic_resample(resized, *this, filter);
    *this = std::move(resized);
}

void image_c::resample_from(const image_c& source, float filter)
{
    // Equal sizes only need matching bytes per pixel, so 24 into -24 passes here, while with
    // different sizes the depths must be identical.
    if (width == source.width && height == source.height) {
        copy_from(source);
        return;
    }
    if (depth != source.depth)
        fatal(module_image, "Inconsistent color depths!");
    if (!can_resample(depth))
        fatal(module_image, "Unsupported color depth!");
    bicubic_resample(*this, source, filter);
}

void image_c::fill(uint32_t value)
{
    uint32_t pattern;
    size_t unit;
    switch (depth) {
    case 8:
        pattern = (value & 0xff) * 0x01010101u;
        unit = 1;
        break;
    case 16: {
        // Moves the top 5, 6 and 5 bits of each colour into place: 0x00FF8040 gives 0xF800, 0x0400
        // and 0x0008, together 0xFC08, and the doubled pattern is 0xFC08FC08.
        const uint32_t packed = ((value >> 8) & 0xf800) | ((value >> 5) & 0x07e0) | ((value >> 3) & 0x001f);
        pattern = packed | packed << 16;
        unit = 2;
        break;
    }
    case 32:
    case -32:
        pattern = value;
        unit = 4;
        break;
    default: fatal(module_image, "Unsupported color depth!");
    }
    const size_t row_bytes = static_cast<size_t>(width) * unit;
    if (modulo == 0) {
        fill_row(pixels, row_bytes * height, pattern, unit);
        return;
    }
    // Rows are filled one by one to leave the spare pixels alone, and fill_row aligns afresh since
    // an 8-bit row may start at any address.
    for (int32_t y = 0; y < height; ++y)
        fill_row(row(y), row_bytes, pattern, unit);
}

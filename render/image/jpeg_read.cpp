#include "render/image/jpeg_read.h"

#include "core/error.h"
#include "core/module_tags.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <csetjmp>
#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports errors through its exit routine, which must not return. Ours jumps back with
// longjmp into a plain function that holds no object with a destructor; the fatal report (which
// may throw) is made afterwards, outside libjpeg's frames.

namespace {

// The error manager comes first, so libjpeg's pointer to it is a pointer to the whole record.
struct jpeg_failure_s {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    const char* name;
    bool warning_lost;
    char message[JMSG_LENGTH_MAX];
};

jpeg_failure_s& failure_of(j_common_ptr cinfo) { return *reinterpret_cast<jpeg_failure_s*>(cinfo->err); }

void on_error_exit(j_common_ptr cinfo)
{
    jpeg_failure_s& failure = failure_of(cinfo);
    (*cinfo->err->format_message)(cinfo, failure.message);
    std::longjmp(failure.jump, 1);
}

void on_output_message(j_common_ptr cinfo)
{
    jpeg_failure_s& failure = failure_of(cinfo);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    // Nothing may unwind through libjpeg: a report that cannot be made is reported afterwards.
    try {
        warning(module_image, failure.name, text);
    } catch (...) {
        failure.warning_lost = true;
    }
}

// The whole file is the one input buffer: asking for more means the data ended early.
void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *cinfo->src;
    const size_t skipped = static_cast<unsigned long>(count) < source.bytes_in_buffer ? static_cast<size_t>(count)
                                                                                      : source.bytes_in_buffer;
    source.next_input_byte += skipped;
    source.bytes_in_buffer -= skipped;
}

void term_source(j_decompress_ptr) {}

constexpr long jpeg_memory_limit = 512L << 20;

bool too_large(const jpeg_decompress_struct& cinfo)
{
    constexpr auto limit = static_cast<JDIMENSION>(image_c::side_limit);
    return cinfo.output_width > limit || cinfo.output_height > limit;
}

bool is_grey(const jpeg_decompress_struct& cinfo) { return cinfo.jpeg_color_space == JCS_GRAYSCALE; }

// Reads the header and chooses grey or colour output; the output size is known afterwards.
bool read_header(jpeg_decompress_struct& cinfo, jpeg_failure_s& failure, int32_t requested)
{
    if (setjmp(failure.jump))
        return false;
    jpeg_read_header(&cinfo, TRUE);
    const bool wants_colour = requested > 8 || requested < -8;
    if (is_grey(cinfo) && wants_colour)
        cinfo.out_color_space = JCS_RGB;
    else if (!is_grey(cinfo) && requested == 8)
        cinfo.out_color_space = JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&cinfo);
    // A picture larger than any texture is decoded at a half, a quarter or an eighth of its size.
    while (too_large(cinfo) && cinfo.scale_denom < 8) {
        cinfo.scale_num = 1;
        cinfo.scale_denom *= 2;
        jpeg_calc_output_dimensions(&cinfo);
    }
    return true;
}

bool read_rows(jpeg_decompress_struct& cinfo, jpeg_failure_s& failure, JSAMPARRAY rows)
{
    if (setjmp(failure.jump))
        return false;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    return true;
}

// The decompressor, destroyed however the reading ends.
class jpeg_reader_c {
public:
    jpeg_reader_c() = default;
    ~jpeg_reader_c()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    jpeg_reader_c(const jpeg_reader_c&) = delete;
    jpeg_reader_c& operator=(const jpeg_reader_c&) = delete;

    // Creating can fail only through the error manager, which must be in place before.
    bool create(jpeg_failure_s& failure)
    {
        if (setjmp(failure.jump))
            return false;
        jpeg_create_decompress(&cinfo);
        created = true;
        return true;
    }

    jpeg_decompress_struct cinfo{};
    bool created = false;
};

struct free_deleter_s {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

image_c read_jpeg(const char* name, const unsigned char* data, size_t size, int32_t depth)
{
    jpeg_failure_s failure{};
    failure.name = name;
    jpeg_reader_c reader;
    jpeg_decompress_struct& cinfo = reader.cinfo;
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_error_exit;
    failure.manager.output_message = on_output_message;
    if (!reader.create(failure))
        fatal(module_image, name, failure.message);
    // A progressive file keeps every coefficient of the whole picture, scaled or not: past this the
    // library gives up with its own report instead of taking gigabytes.
    cinfo.mem->max_memory_to_use = jpeg_memory_limit;

    jpeg_source_mgr source{};
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    source.init_source = init_source;
    source.fill_input_buffer = fill_input_buffer;
    source.skip_input_data = skip_input_data;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = term_source;
    cinfo.src = &source;

    const bool header_read = read_header(cinfo, failure, depth);
    if (failure.warning_lost)
        fatal(module_image, name, "Out of memory!");
    if (!header_read)
        fatal(module_image, name, failure.message);
    // Only grey and red-green-blue are our formats; other colour spaces (CMYK) pass through
    // libjpeg with other channel counts.
    const int components = cinfo.out_color_components;
    if (components != 1 && components != 3)
        fatal(module_image, name, "Unsupported color depth!");

    if (too_large(cinfo))
        fatal(module_image, name, "Image is too large!");
    const int32_t width = static_cast<int32_t>(cinfo.output_width);
    const int32_t height = static_cast<int32_t>(cinfo.output_height);
    image_c image(width, height, components == 1 ? 8 : -24, 0, name);
    const std::unique_ptr<JSAMPROW, free_deleter_s> rows(
        static_cast<JSAMPARRAY>(std::malloc(sizeof(JSAMPROW) * static_cast<size_t>(height > 0 ? height : 1))));
    if (!rows)
        fatal(module_image, name, "Out of memory!");
    for (int32_t y = 0; y < height; ++y)
        rows.get()[y] = image.row(y);

    const bool rows_read = read_rows(cinfo, failure, rows.get());
    if (failure.warning_lost)
        fatal(module_image, name, "Out of memory!");
    if (!rows_read)
        fatal(module_image, name, failure.message);
    return image;
}

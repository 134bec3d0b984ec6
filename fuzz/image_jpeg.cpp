// JPEG pictures through the image library's reader, from memory.
#include "fuzz/fuzz_support.h"
#include "render/image/image.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct peek_error_s {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void peek_failed(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<peek_error_s*>(cinfo->err)->jump, 1); }

void peek_quietly(j_common_ptr) {}

// A few hundred bytes can describe a picture of gigabytes that libjpeg fills in without asking
// for more data: decoding it is slow and memory-hungry by design, which is not what the fuzzer
// looks for. Such inputs are left out.
bool too_large(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct cinfo{};
    peek_error_s error{};
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = peek_failed;
    error.manager.output_message = peek_quietly;
    bool large = false;
    if (!setjmp(error.jump)) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        jpeg_read_header(&cinfo, TRUE);
        large = static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > (uint64_t{1} << 22);
    }
    jpeg_destroy_decompress(&cinfo);
    return large;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (too_large(data, size))
        return 0;
    // The requested depth follows the input's length, so that mutations reach every choice.
    static const int32_t depths[] = {0, 8, 16, 24, -24, 32, -32};
    run_fuzz_case([&] { image_c::read("fuzz.jpg", data, size, depths[size % 7]); });
    return 0;
}

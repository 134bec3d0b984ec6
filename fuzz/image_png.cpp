// PNG pictures through the image library's reader, from memory.
#include "fuzz/fuzz_support.h"
#include "render/image/image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The requested depth follows the input's length, so that mutations reach every transform.
    static const int32_t depths[] = {0, 8, 16, 24, -24, 32, -32};
    run_fuzz_case([&] { image_c::read("fuzz.png", data, size, depths[size % 7]); });
    return 0;
}

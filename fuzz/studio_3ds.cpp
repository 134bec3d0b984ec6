// 3D Studio files through the reader: the chunk walk, material blocks, triangle objects and lights.
#include "assets/studio_reader.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_fuzz_case([&] {
        if (is_3ds_file(data, size))
            read_studio_file("fuzz.3ds", data, size);
    });
    return 0;
}

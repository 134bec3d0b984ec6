// kesto-convert's rewriting of old LightWave objects on arbitrary bytes: the chunks, the polygons
// and the ear clipping; what it writes goes through the engine's reader.
#include "tools/kesto-convert/lwob_triangulator.h"
#include "assets/import_lwo.h"
#include "assets/mesh.h"
#include "fuzz/fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!lwob_triangulator_c::detect(data, size))
        return 0;
    std::vector<uint8_t> object;
    run_fuzz_case([&] {
        lwob_triangulator_c triangulator("fuzz.lwo", data, size);
        object = triangulator.convert();
    });
    if (!object.empty())
        run_fuzz_case([&] { import_lwo_c::load("fuzz", "converted.lwo", object.data(), object.size(), nullptr); });
    return 0;
}

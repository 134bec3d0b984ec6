// The LightWave object reader on arbitrary bytes, without a texture cache, and the dump of what it
// built, which walks every element.
#include "assets/import_lwo.h"
#include "assets/mesh.h"
#include "fuzz/fuzz_support.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_fuzz_case([&] {
        const auto mesh = import_lwo_c::load("fuzz", "fuzz.lwo", data, size, nullptr);
        if (mesh) {
            std::ostringstream dump;
            mesh->dump_info(dump);
        }
    });
    return 0;
}

// kesto-convert's reader of glTF animation data on arbitrary bytes, as JSON text or the binary
// container; every file a buffer names is served the same bytes.
#include "tools/kesto-convert/gltf_animation.h"
#include "core/error.h"
#include "fuzz/fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_fuzz_case([&] {
        gltf_animation_reader_c reader("fuzz.gltf", data, size, [&](const std::string& name, uint64_t length) {
            if (length > size)
                ::fatal("CONVERT", name.c_str(), "glTF buffer longer than its data!");
            return std::vector<uint8_t>(data, data + size);
        });
        const gltf_animation_data_s read = reader.read();
        // What is read must hold together: three values a cubic key, nodes in range.
        for (const auto& animation : read.animations)
            for (const gltf_curve_s& curve : animation)
                if (curve.node < 0 || static_cast<size_t>(curve.node) >= read.node_names.size() ||
                    curve.values.size() != curve.times.size() * 3 * static_cast<size_t>(curve.width))
                    __builtin_trap();
    });
    return 0;
}

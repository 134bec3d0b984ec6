// 3D Studio files through the importer without a texture cache: the chunk walk, material blocks,
// meshes with their normals and texture coordinates, and lights.
#include "assets/import_3ds.h"
#include "assets/import_target.h"
#include "assets/studio_reader.h"
#include "fuzz/fuzz_support.h"
#include "render/static_map.h"
#include "scene/light.h"
#include "scene/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class discard_target_c : public import_target_i {
public:
    void add_object(std::unique_ptr<object_c> object) override { objects.push_back(std::move(object)); }
    void add_light(std::unique_ptr<light_c> light) override { lights.push_back(std::move(light)); }
    void add_light_flare(const char*, light_c&, std::unique_ptr<static_map_c>, float) override {}
    int32_t flare_size() const override { return 64; }

    std::vector<std::unique_ptr<object_c>> objects;
    std::vector<std::unique_ptr<light_c>> lights;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_fuzz_case([&] {
        if (!is_3ds_file(data, size))
            return;
        discard_target_c target;
        import_3ds_c importer("fuzz.3ds", nullptr, target);
        importer.read(data, size);
    });
    return 0;
}

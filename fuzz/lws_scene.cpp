// LightWave scenes ("LWSC") through their reader, with an object loader that makes plain objects and
// flare pictures from a texture cache of small stub textures; then a few frames of the scene pass
// through a renderer without a graphics library, and the scene's dump.
#include "assets/import_lws.h"
#include "fshell/fsfile.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"
#include "scene/object_loader.h"
#include "scene/scene.h"
#include "tests/support/null_renderer.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

namespace {

class plain_loader_c : public object_loader_i {
public:
    std::unique_ptr<object_c> load_object(const char* name, const char*, renderer_c&) override
    {
        return std::make_unique<object_c>(name);
    }
    void include(scene_c&, const char*, renderer_c&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const memory_access_c access(data, size);
    // Textures of at most 16 pixels, so that flare pictures are quick to make.
    null_renderer_c renderer({.max_texture_size = 16, .stand_in_textures = true});
    renderer.set_screen_size(320, 240);
    run_fuzz_case([&renderer, data, size] {
        scene_c scene("fuzz.lws");
        plain_loader_c loader;
        if (!import_lws_c::read(scene, "fuzz.lws", data, size, loader, renderer, &renderer))
            return;
        scene.finish_load();
        for (int frame = 0; frame < 4; ++frame)
            scene.render(renderer, nullptr, 0.5f * frame);
        std::ostringstream dump;
        scene.dump_info(dump);
    });
    return 0;
}

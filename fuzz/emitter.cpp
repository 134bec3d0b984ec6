// Emitter files ("EMITTER") through their reader, with a particle object loader that makes plain
// objects, then the particles run through frames of both modes, forwards and back in time.
#include "scene/emitter.h"
#include "fshell/fsfile.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"
#include "scene/camera.h"
#include "scene/object_loader.h"
#include "scene/scene.h"
#include "tests/support/null_renderer.h"

#include <cstddef>
#include <cstdint>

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
    run_fuzz_case([&] {
        memory_access_c access(data, size);
        const ifsfile_c file("fuzz.emt");
        null_renderer_c renderer;
        plain_loader_c loader;
        std::unique_ptr<emitter_c> emitter = load_emitter("Fuzz", file, renderer, loader);
        if (!emitter)
            return;
        scene_c scene("Scene");
        camera_c camera("Cam");
        for (const float time : {0.0f, 0.25f, 1.0f, 0.5f, -1.0f, 3.0f, 10.0f}) {
            emitter->transform(nullptr);
            emitter->advance(scene, camera, time, 0);
            emitter->prepare(renderer, scene, camera, time, 0);
            emitter->flags ^= emitter_explosion;
        }
        (void)emitter->memory_size();
    });
    return 0;
}

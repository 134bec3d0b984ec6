// Random scene scripts loaded through the object loader chain (every name the script gives reads the
// same bytes again), then drawn for a few frames through a renderer without a graphics library, and
// dumped.
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"
#include "scene/scene.h"
#include "stage/stage_loader.h"
#include "tests/support/null_renderer.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const memory_access_c access(data, size);
    null_renderer_c renderer({.stand_in_textures = true});
    renderer.set_screen_size(320, 240);
    run_fuzz_case([&renderer] {
        scene_c scene("fuzz.scn");
        include(scene, "fuzz.scn", renderer);
        for (int frame = 0; frame < 4; ++frame)
            scene.render(renderer, nullptr, 0.5f * frame);
        std::ostringstream dump;
        scene.dump_info(dump);
    });
    return 0;
}

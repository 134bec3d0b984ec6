// Flare files: the reading, the picture when it is not slow by design, and a few frames of the flare.
#include "fshell/fsfile.h"
#include "fuzz/billboard_support.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"
#include "render/static_map.h"
#include "scene/sprite_file.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const memory_access_c access(data, size);
    fuzz_renderer_c renderer;
    run_fuzz_case([&renderer] {
        const ifsfile_c file("fuzz.flr");
        flare_file_s read = parse_flare_file("Fuzz", file);
        if (!read.flare)
            return;
        // Every ray and streak is a pass over every pixel: a few bytes can ask for billions of them.
        const flare_def_s& d = read.definition;
        const int64_t side = std::clamp<int64_t>(read.map_size, 1, renderer.max_texture_size());
        const int64_t passes = 2 + int64_t{d.primary_count} + d.secondary_count + d.streak_count;
        if (passes * side * side > (int64_t{1} << 22))
            return;
        read.flare->map = renderer.flare_texture(d, read.map_size, "flare");
        exercise(*read.flare, renderer);
    });
    return 0;
}

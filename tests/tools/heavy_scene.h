// A scene whose load takes long: eight flare pictures of the largest size with every ray and streak,
// tens of seconds. The tools' stop-signal tests send their signals while it loads.
#pragma once

#include "tests/support/test_support.h"

#include <string>

// Writes `show/heavy.scn` and its flare files below `scratch`.
inline void write_heavy_scene(const scratch_dir_c& scratch)
{
    std::string heavy = "SCENE\n";
    for (int i = 0; i < 8; ++i) {
        const std::string flare = "f" + std::to_string(i) + ".flr";
        heavy += "LoadObject F" + std::to_string(i) + " " + flare + "\n";
        scratch.write("show/" + flare, "FLARE\nMapSize 2048\nColor {0." + std::to_string(i) +
                                           " 1 1}\nPrimaryRays 1024\nSecondaryRays 1024\nRandomStreaks 1024\n");
    }
    scratch.write("show/heavy.scn", heavy);
}

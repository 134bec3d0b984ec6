// A LightWave object made by hand: a closed cube from (−1, −1, −1) to (1, 1, 1) of twelve triangles
// with one surface, "Red", that glows red whatever the lights (luminous, full red).
#pragma once

#include "tests/assets/lwob_bytes.h"

#include <string>

inline std::string red_cube_lwo()
{
    using namespace lwob;
    std::string points;
    for (int z : {-1, 1})
        for (int y : {-1, 1})
            for (int x : {-1, 1})
                points += floats({float(x), float(y), float(z)});
    // Each face's two triangles, wound so that their normals point out of the cube.
    const int corners[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    std::string polygons;
    for (int t = 0; t < 12; ++t)
        polygons += u16s({3, corners[3 * t], corners[3 * t + 1], corners[3 * t + 2], 1});
    const std::string red("\xff\0\0\0", 4);
    return form(chunk("PNTS", points) + chunk("SRFS", name("Red")) + chunk("POLS", polygons) +
                surface("Red", sub("COLR", red) + sub("FLAG", u16s({1}))));
}

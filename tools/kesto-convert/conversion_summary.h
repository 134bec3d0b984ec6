// What a conversion wrote, for the line the tool prints.
#pragma once

#include <cstdint>

struct conversion_summary_s {
    uint32_t points = 0;
    uint32_t triangles = 0;
    uint32_t lines = 0;
    uint32_t surfaces = 0;
    uint32_t dropped = 0;  // polygons of fewer than two points, or degenerate ones, left out
    uint32_t rough = 0;    // polygons that cross themselves (or too intricate), cut into triangles that may overlap
};

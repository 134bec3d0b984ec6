// The most of what a few bytes of a script can multiply: more than this is more than any machine
// holds or draws in a frame, and is reported as memory running out before anything is allocated.
#pragma once

#include <cstdint>

// Particles of one emitter, stars of one star ball, cells of one grid.
constexpr int32_t point_count_limit = 1000000;

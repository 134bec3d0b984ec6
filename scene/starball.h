// A ball of coloured stars around a centre, between two radii. The stars come from one generator
// shared by every star ball of the run and started afresh with each run, so the same script always
// gives the same stars, and two balls made one after the other get different ones.
#pragma once

#include "math/color.h"
#include "math/vec3.h"
#include "scene/dots.h"

#include <cstdint>

class starball_c : public dots_c {
public:
    starball_c(const char* name, int32_t stars, const vec3_c& center, float radius_min, float radius_max,
               const color_c& color_min, const color_c& color_max, float dot_size_min, float dot_size_max);
};

// The frustum test of bounding volumes in clip-normalised view space.
#pragma once

#include "math/vec3.h"

#include <cstdint>

enum clip_flags_e : uint32_t {
    clip_near = 0x01,
    clip_left = 0x02,
    clip_right = 0x04,
    clip_top = 0x08,
    clip_bottom = 0x10,
    clip_far = 0x20,
    clip_visible = 0x40,  // at least partly visible
    clip_inside = 0x7f,   // wholly inside: children need test nothing
};

// The planes all `count` points lie inside, with clip_visible, or 0 when all lie outside one plane.
// Planes set in `parent_flags` count as passed without testing; a `far_plane` of 0 is no far plane.
uint32_t clip_test(const vec3_c* points, int32_t count, uint32_t parent_flags, float near_plane, float far_plane);

/*
 * Classifies a set of points against six frustum planes by counting how many lie inside each, then
 * turns the counts into flags.
 */
#include "scene/clip_test.h"

uint32_t clip_test(const vec3_c* points, int32_t count, uint32_t parent_flags, float near_plane, float far_plane)
{
    if (parent_flags == clip_inside)
        return clip_inside;
    const auto passes = [&](uint32_t plane, auto inside) {
        if (parent_flags & plane)
            return count;
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            n += inside(points[i]);
        return n;
    };
    const int32_t counts[6] = {
        passes(clip_near, [&](const vec3_c& p) { return p.z >= near_plane; }),
        passes(clip_left, [](const vec3_c& p) { return p.x >= -p.z; }),
        passes(clip_right, [](const vec3_c& p) { return p.x <= p.z; }),
        passes(clip_top, [](const vec3_c& p) { return p.y <= p.z; }),
        passes(clip_bottom, [](const vec3_c& p) { return p.y >= -p.z; }),
        far_plane == 0.0f ? count : passes(clip_far, [&](const vec3_c& p) { return p.z <= far_plane; }),
    };
    uint32_t flags = clip_visible;
    // The order of counts must match the plane bits: index 2 gives 0x04, which is clip_right. Six
    // full counts give 0x3f, and with clip_visible that makes clip_inside.
    for (int plane = 0; plane < 6; ++plane) {
        // Points that lie beyond different planes still come out as visible, since no single plane
        // excludes them all.
        if (counts[plane] == 0)
            return 0;
        if (counts[plane] == count)
            flags |= 1u << plane;
    }
    return flags;
}

/*
 * Holds a block of coloured points whose ranges are put in order once, at construction, so that
 * apply only has to pass the cloud and the camera on to the renderer.
 */
#include "scene/dots.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "render/renderer.h"
#include "scene/scene_limits.h"

#include <algorithm>

dots_c::dots_c(const char* name, int32_t n, float plane_a, float plane_b, float size_a, float size_b, float distance_a,
               float distance_b)
    : process_c(name)
{
    if (n <= 0)
        fatal(module_z3n, name, "Invalid number of dots!");
    if (n > point_count_limit)
        fatal(module_z3n, name, "Out of memory!");
    const error_c context(module_z3n, name, error_oom_context);
    dots = std::make_unique<dot_s[]>(size_t(n));
    count = n;
    // The floor applies after the sort: planes given as 500 and 0.5 become near 1 and far 500.
    clip_near = std::max(1.0f, std::min(plane_a, plane_b));
    clip_far = std::max(1.0f, std::max(plane_a, plane_b));
    size_far = std::max(0.00001f, std::min(size_a, size_b));
    size_near = std::max(0.00001f, std::max(size_a, size_b));
    distance_near = std::max(1.0f, std::min(distance_a, distance_b));
    distance_far = std::max(1.0f, std::max(distance_a, distance_b));
}

void dots_c::apply(renderer_c& renderer, scene_c&, camera_c& camera, float) { renderer.draw_dots(this, &camera); }

void dots_c::dump_info(std::ostream& out) const
{
    // The division drops the remainder: 1000 dots take 24000 bytes and print as 23 kb.
    out << "DOTS \"" << name.c_str() << "\" (" << memory_used() / 1024 << " kb)\nPoints: " << count << '\n';
}

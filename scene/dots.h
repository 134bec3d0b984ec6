// A cloud of coloured points, drawn by the renderer under the camera's clip matrix with a projection
// of its own near and far planes, the points shrinking from their near size to their far size.
#pragma once

#include "math/color.h"
#include "math/vec3.h"
#include "scene/process.h"

#include <cstdint>
#include <memory>

class dots_c : public process_c {
public:
    struct dot_s {
        vec3_c position;
        color_c color;
    };

    // `count` dots, all at the origin and black. Each pair is stored smaller first, with floors: clip
    // planes and distances at least 1, sizes (fractions of the screen height) at least 0.00001. No
    // dots is fatal, naming `name`.
    dots_c(const char* name, int32_t count, float plane_a, float plane_b, float size_a, float size_b, float distance_a,
           float distance_b);

    // Hands the cloud to the renderer under the scene's camera.
    void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    size_t memory_used() const override { return size_t(count) * sizeof(dot_s); }
    void dump_info(std::ostream& out) const override;

    std::unique_ptr<dot_s[]> dots;
    int32_t count = 0;
    float clip_near = 1.0f;
    float clip_far = 1.0f;
    float size_far = 0.00001f;
    float size_near = 0.00001f;
    float distance_near = 1.0f;  // where points have their near size
    float distance_far = 1.0f;   // where points have their far size
};

static_assert(sizeof(dots_c::dot_s) == 24, "a dot is six floats");

// A ray-cast grid: a textured primitive (plane, sphere, cylinder) around the camera, drawn as a grid
// of screen rectangles whose corners are where rays through them hit the primitive. The picture
// between grid points is the renderer's interpolation.
#pragma once

#include "assets/rt_object.h"
#include "math/vec3.h"
#include "scene/process.h"

#include <cstdint>
#include <memory>

class grid_c : public process_c {
public:
    // Where the ray through one grid point meets the primitive, and where the point is on the screen.
    class point_c {
    public:
        vec3_c hit;
        float screen_x = 0.0f;  // −1..1 left to right
        float screen_y = 0.0f;  // −1..1 bottom to top
        float fade = 0.0f;      // fade distance / hit distance, when the grid fades with distance
    };
    class vertex_c {
    public:
        point_c* point = nullptr;
        float u = 0.0f;
        float v = 0.0f;
    };
    // Corners top left, top right, bottom right, bottom left.
    class rectangle_c {
    public:
        vertex_c vertex[4];
    };

    // `columns` × `rows` cells over the screen, the primitive read from `file` with its maps from the
    // renderer's texture cache. A primitive that is neither additive nor transparent covers the
    // screen, so `scene` stops clearing its colour buffer.
    grid_c(const char* name, renderer_c& renderer, scene_c& scene, const char* file, int32_t columns_, int32_t rows_,
           float fade_distance_);

    // Casts a ray from the camera through every grid point, maps the cells and draws them.
    void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    size_t memory_used() const override;
    void dump_info(std::ostream& out) const override;

    std::unique_ptr<rt_object_c> primitive;
    std::unique_ptr<point_c[]> points;     // (columns + 1) × (rows + 1), rows outermost
    std::unique_ptr<rectangle_c[]> cells;  // columns × rows, rows outermost
    int32_t columns = 0;
    int32_t rows = 0;
    float fade_distance = 0.0f;  // 0: no fading
};

static_assert(sizeof(grid_c::point_c) == 24, "a grid point is six floats");

// The renderer layer that collects each frame's visible objects in two tables, one for opaque parts and
// one for translucent ones, and draws them sorted by depth: opaque near to far, translucent far to near.
#pragma once

#include "render/drawer.h"
#include "render/renderer.h"

#include <limits>
#include <memory>

class zbuffer_renderer_c : public renderer_c {
public:
    static constexpr int32_t visible_capacity = 8192;

    zbuffer_renderer_c();

    void begin_scene(scene_c* new_scene, camera_c* new_camera) override;
    // Both read the objects' and the scene's records, so the drawer does them; without one nothing is
    // filed or drawn.
    void add_visible(object_c* object) override;
    void draw_visible() override;
    float frame_min_depth() const override { return frame_depth_min; }
    float frame_max_depth() const override { return frame_depth_max; }
    float depth_from_distance(float distance) const override;
    bool read_depth_at(float* out, int32_t w, int32_t h, const vec3_c& point) override;

    // One table: the objects and their keys in insertion order, with the frame's key range; the sort
    // writes its order into `sorted`.
    class visible_table_c {
    public:
        visible_table_c();

        void append(object_c* object, float key);
        // The objects in depth order, ascending or descending.
        object_c* const* sort(bool descending);
        void reset();

        int32_t count = 0;
        float key_min = std::numeric_limits<float>::max();
        float key_max = -std::numeric_limits<float>::max();
        std::unique_ptr<object_c*[]> objects;
        std::unique_ptr<float[]> keys;
        std::unique_ptr<object_c*[]> sorted;
    };

    scene_c* scene = nullptr;
    camera_c* camera = nullptr;
    float frame_depth_min = std::numeric_limits<float>::max();
    float frame_depth_max = -std::numeric_limits<float>::max();
    visible_table_c opaque;
    visible_table_c translucent;
    // What draws the records this folder may not read; a final renderer gives it its own.
    std::unique_ptr<drawer_i> drawer;
};

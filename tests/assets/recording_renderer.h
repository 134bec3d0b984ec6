// A renderer without a graphics library that notes what meshes hand it.
#pragma once

#include "render/renderer.h"

#include <string>
#include <vector>

class recording_renderer_c : public renderer_c {
public:
    std::unique_ptr<texture_c> create_texture(const char*, const image_c&, bool, bool, bool) override { return nullptr; }
    void resize_screen(int32_t, int32_t) override {}
    void set_scissor(int32_t, int32_t, int32_t, int32_t) override {}
    void set_viewport(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t max_texture_size() const override { return 256; }
    void clear(const color_c&, bool, bool, bool) override {}
    void begin_scene(scene_c*, camera_c*) override {}
    void add_visible(object_c* object) override { visible.push_back(object); }
    void end_frame() override {}
    void set_camera(scene_c*, camera_c*, float, float) override {}
    void begin_object(object_c*) override { log.push_back("begin"); }
    void draw_lines(line_c*, int32_t count, material_c*) override { log.push_back("lines " + std::to_string(count)); }
    void draw_triangles(triangle_c** triangles, int32_t count, material_c*) override
    {
        log.push_back("triangles " + std::to_string(count));
        batches.emplace_back(triangles, triangles + count);
    }
    float depth_scale() const override { return 1.0f; }
    void read_depth(int32_t, int32_t, int32_t, int32_t, float*) override {}

    std::vector<object_c*> visible;
    std::vector<std::string> log;
    std::vector<std::vector<triangle_c*>> batches;
};

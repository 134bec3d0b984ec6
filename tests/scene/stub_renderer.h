// A renderer that draws nothing: the screen geometry cameras read, and a log of the outline calls.
#pragma once

#include "render/renderer.h"

#include <string>
#include <vector>

class stub_renderer_c : public renderer_c {
public:
    // A full-screen viewport of `w` × `h` pixels with square pixels on a 4:3 screen.
    stub_renderer_c(int32_t w, int32_t h)
    {
        width = viewport_width = w;
        height = viewport_height = h;
        aspect = screen_aspect(w, h);
        half_width = 0.5f * float(w);
        half_height = 0.5f * float(h);
    }

    std::unique_ptr<texture_c> create_texture(const char*, const image_c&, bool, bool, bool) override
    {
        return nullptr;
    }
    void resize_screen(int32_t, int32_t) override {}
    void set_scissor(int32_t, int32_t, int32_t, int32_t) override {}
    void set_viewport(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t max_texture_size() const override { return 0; }
    void clear(const color_c&, bool, bool, bool) override {}
    void begin_scene(scene_c*, camera_c*) override {}
    void add_visible(object_c*) override {}
    void end_frame() override {}
    void set_camera(scene_c*, camera_c*, float, float) override {}
    float depth_scale() const override { return 0.0f; }
    void read_depth(int32_t, int32_t, int32_t, int32_t, float*) override {}
    void draw_rectangle_outline(const vec3_c* corners, const color_c&, const matrix34_c&) override
    {
        outlines.push_back({"rectangle", corners});
    }
    void draw_box_outline(const vec3_c* corners, const color_c&, const matrix34_c&) override
    {
        outlines.push_back({"box", corners});
    }

    struct outline_s {
        std::string kind;
        const vec3_c* corners;
    };
    std::vector<outline_s> outlines;
};

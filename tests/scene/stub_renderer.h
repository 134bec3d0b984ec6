// A renderer that draws nothing: the screen geometry cameras read, and a log of the outline calls.
#pragma once

#include "tests/support/null_renderer.h"

#include <string>
#include <vector>

class stub_renderer_c : public null_renderer_c {
public:
    // A full-screen viewport of `w` × `h` pixels with square pixels on a 4:3 screen.
    stub_renderer_c(int32_t w, int32_t h) : null_renderer_c({.max_texture_size = 0, .depth_scale = 0.0f})
    {
        width = viewport_width = w;
        height = viewport_height = h;
        aspect = screen_aspect(w, h);
        half_width = 0.5f * float(w);
        half_height = 0.5f * float(h);
    }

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

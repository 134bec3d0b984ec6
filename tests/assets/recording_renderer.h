// A renderer without a graphics library that notes what meshes hand it.
#pragma once

#include "tests/support/null_renderer.h"

#include <string>
#include <vector>

// Turns the calls it overrides into lists that a test can compare: submitted objects, a text log
// in call order, and the triangles of each draw. It clears none of them, so entries add up over
// the renderer's life.
class recording_renderer_c : public null_renderer_c {
public:
    explicit recording_renderer_c(const null_renderer_options_s& options_ = {}) : null_renderer_c(options_) {}

    void add_visible(object_c* object) override { visible.push_back(object); }
    void begin_object(object_c*) override { log.push_back("begin"); }
    void draw_lines(line_c*, int32_t count, material_c*) override { log.push_back("lines " + std::to_string(count)); }
    void draw_triangles(triangle_c** triangles, int32_t count, material_c*) override
    {
        log.push_back("triangles " + std::to_string(count));
        // Copies the pointers, not the triangles, so a batch outlasts the caller's array but not
        // the triangles themselves.
        batches.emplace_back(triangles, triangles + count);
    }

    std::vector<object_c*> visible;
    std::vector<std::string> log;
    std::vector<std::vector<triangle_c*>> batches;
};

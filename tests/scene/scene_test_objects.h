// Scene items for the frame pass's tests: a renderer, an object and a process that write what they
// are asked into one log, a clock's curve that notes the frames it is evaluated at, and the red cube.
#pragma once

#include "assets/mesh.h"
#include "scene/scene.h"
#include "tests/assets/mesh_builder.h"
#include "tests/support/null_renderer.h"

#include <memory>
#include <string>
#include <vector>

using call_log_t = std::vector<std::string>;

class logging_renderer_c : public null_renderer_c {
public:
    explicit logging_renderer_c(call_log_t& log_) : log(log_) { set_screen_size(640, 480); }

    void set_scissor(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        log.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(h));
    }
    void set_viewport(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        log.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(h));
    }
    void clear(const color_c&, bool color, bool depth, bool stencil) override
    {
        log.push_back(std::string("clear") + (color ? " colour" : "") + (depth ? " depth" : "") +
                      (stencil ? " stencil" : ""));
    }
    void begin_scene(scene_c*, camera_c*) override { log.push_back("begin_scene"); }
    void draw_visible() override { log.push_back("draw_visible"); }

    call_log_t& log;
};

// Notes the clip flags it is prepared with; its box is the given one.
class logging_object_c : public object_c, public bounding_box_c {
public:
    logging_object_c(const char* name, call_log_t& log_, const vec3_c& low = {}, const vec3_c& high = {})
        : object_c(name), log(log_)
    {
        set_box(low, high);
        flags = object_visible;
    }
    void prepare(renderer_c&, scene_c&, camera_c&, float, uint32_t clip) override
    {
        log.push_back("prepare " + std::string(name.c_str()) + " " + std::to_string(clip));
    }

    call_log_t& log;
};

class logging_process_c : public process_c {
public:
    logging_process_c(const char* name, call_log_t& log_) : process_c(name), log(log_) {}
    void apply(renderer_c&, scene_c&, camera_c&, float time) override
    {
        log.push_back("apply " + std::string(name.c_str()) + " " + std::to_string(time));
    }

    call_log_t& log;
};

// Notes every frame it is evaluated at.
class frame_probe_c : public time_function_c {
public:
    explicit frame_probe_c(std::vector<float>& frames_) : frames(frames_) {}
    void evaluate(float frame) override { frames.push_back(frame); }

    std::vector<float>& frames;
};

// A clock of one frame per second from 0 to `last`, with a probe on it.
inline animation_c* add_clock(scene_c& scene, int32_t last, bool repeat, std::vector<float>& frames)
{
    auto* clock = new animation_c("Clock");
    clock->last_frame = last;
    clock->frames_per_second = 1.0f;
    clock->anim_flags = repeat ? uint32_t{animation_repeat} : 0u;
    clock->time_functions.append(new frame_probe_c(frames));
    scene.animations.append(clock);
    return clock;
}

// A closed cube from (−1, −1, −1) to (1, 1, 1) whose surface glows red whatever the lights.
inline std::unique_ptr<mesh_c> red_cube(const char* name = "Cube")
{
    auto mesh = std::make_unique<mesh_c>(name);
    set_points(*mesh,
               {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}});
    material_c red;
    red.color = {1, 0, 0};
    red.luminosity = 1.0f;
    std::vector<corner_s> corners;
    for (uint32_t point : cube_corners())
        corners.push_back({point});
    tri_mesh_c* element = add_triangles(*mesh, "Red", red, corners);
    element->compute_normals();
    mesh->add_element(element);
    mesh->finish_load();
    return mesh;
}

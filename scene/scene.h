// A scene: the objects, lights and animation clocks of one 3D sequence with its cameras, the
// processes drawn before and after its objects, its fog, its clear settings and the screen
// rectangles it draws in; and the frame pass that draws it. Loading it is the stage's business.
#pragma once

#include "core/dl_list.h"
#include "math/color.h"
#include "render/fog.h"
#include "render/map.h"
#include "scene/aggregate.h"
#include "scene/camera.h"
#include "scene/process.h"

#include <cstdint>
#include <memory>
#include <ostream>

enum scene_flags_e : uint32_t {
    scene_clear_color_buffer = 1u << 8,
    scene_clear_depth_buffer = 1u << 9,
    scene_clear_stencil_buffer = 1u << 10,
    scene_lens_flares = 1u << 11,              // flares are drawn only when set
    scene_reflection_world_coords = 1u << 12,  // reflections follow the world's axes, not the view's
    scene_clear_flags = scene_clear_color_buffer | scene_clear_depth_buffer | scene_clear_stencil_buffer,
};

class scene_c : public aggregate_c {
public:
    // Visible, lit, fogged; clearing all three buffers, with lens flares.
    explicit scene_c(const char* name = "");
    // The fog, the reflection map, the cameras, the post- and pre-processes and the animations go
    // before the objects and lights, so nothing outlives what it writes into.
    ~scene_c() override;

    // Draws the scene at `time` seconds of scene time through `camera`, or through its first camera
    // when none is given: clear, animate, place, project, pre-processes, visible objects sorted by
    // depth, post-processes. True while all its animations still run. A scene without any camera
    // draws nothing; the first time, that is a warning naming the scene.
    // It is advance and draw one after the other.
    bool render(renderer_c& renderer, camera_c* camera, float time);
    // The first half of render, which leaves the scene as render would and draws nothing: animate,
    // place, project, advance the processes and the objects. True while all its animations still run.
    bool advance(renderer_c& renderer, camera_c* camera, float time);
    // The second half, after advance at the same time: clear, pre-processes, visible objects sorted by
    // depth, post-processes.
    void draw(renderer_c& renderer, camera_c* camera, float time);
    // Every animation's update, all of them in every case; true only if every one still runs.
    bool update_animations(float time);
    // Places the objects and lights in update order; `parent` is the scene they hang below, if any.
    void transform_all(const transformation_c* parent);
    void advance_objects(scene_c& scene, camera_c& camera, float time, uint32_t clip_flags);
    void prepare_objects(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t clip_flags);
    // As an object of `scene`: on that scene's clock, below its own placement, culled as one box
    // whose result its objects start from. Once one of its animations has ended it stays hidden.
    void advance(scene_c& scene, camera_c& camera, float time, uint32_t clip_flags) override;
    // Prepares its objects when the advance of the same frame found it in view.
    void prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t clip_flags) override;

    // The longest of its animations; 0 without any.
    float duration() const;
    // Sets or clears the repeat flag of every animation in the scene now.
    void set_repeat(bool on);
    // The first camera of that name, letter case ignored; none otherwise.
    camera_c* find_camera(const char* camera_name) const { return cameras.find(camera_name); }
    // The objects' bytes and the processes'.
    size_t memory_size() const override;
    void dump_info(std::ostream& out) const override;

    dl_list_c<process_c> pre_processes;
    dl_list_c<process_c> post_processes;
    dl_list_c<camera_c> cameras;
    color_c ambient_color{};
    float ambient_intensity = 0.0f;
    color_c ambient{};  // ambient_color × ambient_intensity, per frame
    std::unique_ptr<map_c> reflection_map;
    float reflection_seam_angle = 0.0f;  // radians
    float flare_intensity = 1.0f;
    int32_t flare_size = 256;                             // pixels of the lens-flare textures importers make for lights
    std::unique_ptr<fog_c> fog;                           // none: the scene has no fog
    float background_rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height: fractions of the screen
    color_c clear_color{};
    float viewport_rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float near_clip = 0.5f;  // smallest near plane distance
    float far_clip = 0.0f;   // largest far plane distance; 0: no limit

private:
    bool warned_no_camera = false;
};

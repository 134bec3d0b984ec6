// The "GL_RENDERER" object of a demo script: a renderer object over its own GL renderer, full screen
// at the size the script (or, where it gives none, the display configuration its program hands in)
// asks for, or windowed over the main window at the desktop's own mode.
#pragma once

#include "demo/child_type.h"
#include "demo/object_type.h"
#include "render/gl_display_config.h"
#include "render/gl_renderer.h"
#include "render/renderer_object.h"

#include <memory>
#include <span>

class gl_renderer_object_c;
using renderer_child_type_s = child_type_s<gl_renderer_object_c>;

// The script's values. The last five are negative when the script did not give them.
struct gl_renderer_params_s {
    int32_t width = 0;
    int32_t height = 0;
    int32_t color_bits = 0;
    int32_t depth_bits = 0;
    int32_t stencil_bits = 0;
    int32_t specular_map_size = -1;
    int32_t mipmapping = -1;
    int32_t filtering = -1;
    int32_t specular_maps = -1;
    int32_t texture_packing = -1;  // 0 default, 1 best quality, 2 optimal, 3 smallest size
};

class gl_renderer_object_c : public renderer_object_c {
public:
    // Without a window (a headless run) there is no renderer. `display` is the mode used when the
    // script gives no size; `children` are the types its "AddObject" can make.
    gl_renderer_object_c(const char* name, native_window_s* window, const gl_display_config_c& display,
                         const gl_renderer_params_s& params, std::span<const renderer_child_type_s> children);
    // Events, then children, then the renderer, which gives the display back.
    ~gl_renderer_object_c() override;

    // The configuration the script's values make of the defaults.
    static render_config_c render_config(const gl_renderer_params_s& params);

    // The renderer its children draw through; children are made only while there is one.
    gl_renderer_c& gl() const { return *gl_renderer; }

protected:
    std::unique_ptr<demo_object_c> create_child(demo_c& demo, const char* name, const char* type,
                                                const getcommand_c& params) override;

private:
    std::unique_ptr<gl_renderer_c> gl_renderer;
    std::span<const renderer_child_type_s> children;
};

// Makes the object from an "AddObject NAME GL_RENDERER ..." command.
std::unique_ptr<demo_object_c> make_gl_renderer_object(demo_c& demo, const char* name, const getcommand_c& params,
                                                       const gl_display_config_c& display,
                                                       std::span<const renderer_child_type_s> children);
// The "GL_RENDERER" row of a program's type table, with the display mode the program chose (the
// default: the desktop's own) and the child types; `children` must outlive the demo.
object_type_s gl_renderer_type(const gl_display_config_c& display, std::span<const renderer_child_type_s> children);

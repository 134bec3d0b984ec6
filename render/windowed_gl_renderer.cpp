#include "render/windowed_gl_renderer.h"

#include "core/error.h"
#include "core/module_tags.h"

windowed_gl_renderer_c::windowed_gl_renderer_c(gl_window_i* window, const render_config_c& config,
                                               int32_t wanted_color_bits, int32_t wanted_depth_bits,
                                               int32_t wanted_stencil_bits)
    : render_config_c(config), gl_renderer_c(window)
{
    gl_surface_i* surface = window->get_surface();
    if (!setup_pixel_format(surface, wanted_color_bits, wanted_depth_bits, wanted_stencil_bits))
        fatal(module_z3n_gl, "WGL", "Unable to setup pixel format!");
    if (!create_context())
        fatal(module_z3n_gl, "WGL", "Unable to create rendering context!");
    init_gl((flags & use_extensions) != 0);

    // The window sits at the origin, so its right and bottom edges are its size; the pixels keep the
    // desktop's aspect whatever the window's shape.
    const window_rect_s rect = window->window_rect();
    width = rect.right;
    height = rect.bottom;
    aspect = screen_aspect(window->screen_width(), window->screen_height());
    resize_screen(width, height);
    initial_clear();
}

windowed_gl_renderer_c::~windowed_gl_renderer_c() { release_context(); }

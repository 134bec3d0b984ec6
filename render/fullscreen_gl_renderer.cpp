/*
 * Obtains a display mode, a pixel format and a context as one attempt, repeated at lower colour
 * depths when none was asked for. GL is set up after an attempt succeeds, and the destructor
 * undoes the work in reverse.
 */
#include "render/fullscreen_gl_renderer.h"

#include "core/error.h"
#include "core/module_tags.h"

fullscreen_gl_renderer_c::fullscreen_gl_renderer_c(gl_window_i* window, const render_config_c& config, int32_t width,
                                                   int32_t height, int32_t wanted_color_bits, int32_t wanted_depth_bits,
                                                   int32_t wanted_stencil_bits)
    : render_config_c(config), gl_renderer_c(window)
{
    bool found = false;
    // A depth asked for explicitly has no fallback: if 32 bits fail, 24 are not tried.
    if (wanted_color_bits != 0) {
        found = change_mode(width, height, wanted_color_bits, wanted_depth_bits, wanted_stencil_bits);
    } else {
        for (const int32_t bits : {32, 24, 16}) {
            found = change_mode(width, height, bits, wanted_depth_bits, wanted_stencil_bits);
            if (found)
                break;
        }
    }
    // Must not return, since the calls below need a current context.
    if (!found)
        fatal(module_z3n_gl, nullptr, "OpenGL doesn't support this mode!");
    init_gl((flags & use_extensions) != 0);
    set_screen_size(width, height);
    initial_clear();
}

fullscreen_gl_renderer_c::~fullscreen_gl_renderer_c()
{
    // The context and surface go before the mode they were made for. The base destructor calls
    // this again and then finds no surface to release.
    release_context();
    window->restore_display_mode();
}

bool fullscreen_gl_renderer_c::change_mode(int32_t width, int32_t height, int32_t bits, int32_t wanted_depth_bits,
                                           int32_t wanted_stencil_bits)
{
    if (!window->change_display_mode(width, height, bits))
        return false;
    gl_surface_i* surface = window->get_surface();
    if (setup_pixel_format(surface, bits, wanted_depth_bits, wanted_stencil_bits) && create_context())
        return true;
    window->release_surface(surface);
    surface = nullptr;
    // The next depth is tried from the desktop's mode.
    window->restore_display_mode();
    return false;
}

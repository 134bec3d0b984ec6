#include "platform/offscreen_window.h"

#include "render/gl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

offscreen_window_c::offscreen_window_c(int32_t desktop_width_, int32_t desktop_height_)
    : desktop_width(desktop_width_), desktop_height(desktop_height_), width(desktop_width_), height(desktop_height_)
{
}

window_rect_s offscreen_window_c::window_rect() const { return {0, 0, width, height}; }

bool offscreen_window_c::change_display_mode(int32_t mode_width, int32_t mode_height, int32_t mode_bits)
{
    if (mode_width <= 0 || mode_height <= 0 || (mode_bits != 16 && mode_bits != 24 && mode_bits != 32))
        return false;
    width = mode_width;
    height = mode_height;
    bits = mode_bits;
    return true;
}

void offscreen_window_c::restore_display_mode()
{
    width = desktop_width;
    height = desktop_height;
    bits = desktop_bits;
}

SDL_Window* offscreen_window_c::create_sdl_window(bool gl)
{
    return SDL_CreateWindow("Kesto Demo", 0, 0, width, height, SDL_WINDOW_HIDDEN | (gl ? SDL_WINDOW_OPENGL : 0));
}

void offscreen_window_c::swap_buffers()
{
    sdl_gl_surface_c::swap_buffers();
    if (SDL_GL_GetCurrentContext())
        glFlush();
}

void offscreen_window_c::delete_context(gl_context_t context)
{
    readback.context_going(context);
    sdl_gl_surface_c::delete_context(context);
}

void offscreen_window_c::read_frame(std::vector<uint8_t>& rgba) const
{
    read_picture_s picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.swap(rgba);
    const bool current = window && SDL_GL_GetCurrentWindow() == window && SDL_GL_GetCurrentContext();
    const auto [w, h] = current ? gl_readable_size(window, width, height) : std::pair<int32_t, int32_t>(0, 0);
    std::vector<uint8_t> gl_rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!gl_rows.empty()) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, gl_rows.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    copy_gl_rows(gl_rows.data(), w, h, picture);
    rgba.swap(picture.rgba);
}

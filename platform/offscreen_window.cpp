#include "platform/offscreen_window.h"

#include <SDL.h>

offscreen_window_c::offscreen_window_c(int32_t desktop_width_, int32_t desktop_height_)
    : desktop_width(desktop_width_), desktop_height(desktop_height_), width(desktop_width_), height(desktop_height_)
{
}

window_rect_s offscreen_window_c::window_rect() const
{
    return {0, 0, width, height};
}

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

/*
 * Keeps a virtual desktop as recorded numbers: a mode change only rewrites the width, height and
 * depth, which are then used when the hidden SDL window is made and when a frame is read back.
 * Reading needs this window and a GL context to be current on the calling thread; otherwise the
 * caller gets a zeroed picture of the full size.
 */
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

void offscreen_window_c::read_frame(std::vector<uint8_t>& rgba) const
{
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.assign(row * static_cast<size_t>(height), 0);
    if (!window || SDL_GL_GetCurrentWindow() != window || !SDL_GL_GetCurrentContext())
        return;
    int drawable_width = 0;
    int drawable_height = 0;
    SDL_GL_GetDrawableSize(window, &drawable_width, &drawable_height);
    // The drawable can differ in size from the recorded mode, so only the part both cover is read
    // and the rest stays zero.
    const int32_t w = std::min<int32_t>(width, drawable_width);
    const int32_t h = std::min<int32_t>(height, drawable_height);
    if (w <= 0 || h <= 0)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Each row read steps a full picture row, even where w is smaller than width.
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    // GL's rows run from the bottom: the last row of the picture is read into the first row.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data() + row * static_cast<size_t>(height - h));
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> swap(row);
    // Turns the rows top down: with height 480 and h 400, GL's bottom row was read into row 80 and
    // ends at 399, leaving 400 to 479 zero. An odd height keeps its middle row.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), &rgba[row * top], row);
        std::memcpy(&rgba[row * top], &rgba[row * bottom], row);
        std::memcpy(&rgba[row * bottom], swap.data(), row);
    }
}

/*
 * Owns the window GL draws to and hands out contexts for it. Choosing a pixel format comes first:
 * it creates a window and a trial context, reads back what the driver really gave, and returns a
 * number for that format. Describing or setting a format works only with the latest number, and
 * create_context() needs a format chosen. While contexts it handed out are alive, no new format
 * can be chosen, because that may replace the window under them.
 */
#include "platform/sdl_gl_surface.h"

#include "platform/gl_driver.h"
#include "platform/ttf_font.h"

#include <SDL.h>

#include <cmath>

namespace {

void set_gl_attributes(const pixel_format_s& wanted)
{
    // SDL keeps attributes between calls, so those of an earlier choice are cleared first.
    SDL_GL_ResetAttributes();
    // Colour bits name the whole pixel; the channels share them as the usual formats do.
    const int channel = wanted.color_bits >= 24 ? 8 : wanted.color_bits >= 16 ? 5 : wanted.color_bits > 0 ? 4 : 0;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    // Sixteen bits are split 5, 6, 5; 24 and 32 both ask for 8 a channel.
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, wanted.color_bits == 16 ? 6 : channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    // Depth 0 leaves SDL's usual depth buffer in place: the driver chooses its size.
    if (wanted.depth_bits > 0)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, wanted.depth_bits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, wanted.stencil_bits > 0 ? wanted.stencil_bits : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, wanted.double_buffer ? 1 : 0);
    // The renderer speaks OpenGL 1.1: only a compatibility context has it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

int read_attribute(SDL_GLattr attribute)
{
    int value = 0;
    // An attribute that can't be read counts as 0.
    return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

}  // namespace

sdl_gl_surface_c::~sdl_gl_surface_c() { destroy_window(); }

void sdl_gl_surface_c::drop_format_context()
{
    // Does nothing once create_context() has handed the trial context out, as the pointer is then
    // null.
    if (!format_context)
        return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(format_context);
    format_context = nullptr;
}

void sdl_gl_surface_c::replace_window(SDL_Window* replacement)
{
    // The trial context goes before the window it was made on.
    drop_format_context();
    if (window)
        SDL_DestroyWindow(window);
    window = replacement;
    window_made_for.reset();
    // A format number is void once its window is gone.
    format = 0;
}

void sdl_gl_surface_c::destroy_window() { replace_window(nullptr); }

int sdl_gl_surface_c::choose_pixel_format(const pixel_format_s& wanted)
{
    // The window is created anew for a format, which would pull the surface from under a living context.
    if (live_contexts > 0)
        return 0;
    // Set before the window is created, because SDL fixes the window's pixel format at that
    // moment.
    set_gl_attributes(wanted);
    if (window && window_made_for == wanted) {
        // The same request keeps the window and only renews the trial context.
        drop_format_context();
    } else {
        // The new window is made before the old one is destroyed, so a failure leaves the old one
        // and its format in use.
        SDL_Window* replacement = create_sdl_window(true);
        if (!replacement)
            return 0;
        replace_window(replacement);
        window_made_for = wanted;
    }

    format_context = SDL_GL_CreateContext(window);
    if (!format_context)
        return 0;
    // The first context loads the driver; it must outlive every window and display that used it.
    keep_gl_driver_loaded();
    pixel_format_s described;
    described.support_opengl = true;
    described.draw_to_window = true;
    described.double_buffer = read_attribute(SDL_GL_DOUBLEBUFFER) != 0 || keeps_front_buffer();
    // Alpha is left out of the sum: 5, 6 and 5 give 16.
    described.color_bits =
        read_attribute(SDL_GL_RED_SIZE) + read_attribute(SDL_GL_GREEN_SIZE) + read_attribute(SDL_GL_BLUE_SIZE);
    described.depth_bits = read_attribute(SDL_GL_DEPTH_SIZE);
    described.stencil_bits = read_attribute(SDL_GL_STENCIL_SIZE);
    // The trial context is only detached, not deleted, and waits for create_context().
    SDL_GL_MakeCurrent(window, nullptr);
    format_described = described;
    // The counter keeps rising, so a number from an earlier choice no longer matches.
    format = ++formats_chosen;
    return format;
}

bool sdl_gl_surface_c::describe_pixel_format(int chosen, pixel_format_s& described)
{
    if (chosen == 0 || chosen != format)
        return false;
    described = format_described;
    return true;
}

// The window already has the format, so this only confirms that the number is the latest.
bool sdl_gl_surface_c::set_pixel_format(int chosen) { return chosen != 0 && chosen == format; }

gl_context_t sdl_gl_surface_c::create_context()
{
    if (format == 0)
        return nullptr;
    // The first call takes over the trial context; later ones create another on the same window.
    // Only a context that was really made is counted.
    gl_context_t context = format_context;
    format_context = nullptr;
    if (!context)
        context = SDL_GL_CreateContext(window);
    if (context)
        ++live_contexts;
    return context;
}

// A null context detaches the current one.
bool sdl_gl_surface_c::make_current(gl_context_t context) { return window && SDL_GL_MakeCurrent(window, context) == 0; }

void sdl_gl_surface_c::delete_context(gl_context_t context)
{
    if (!context)
        return;
    SDL_GL_DeleteContext(context);
    // Once the count is back to zero, a format can be chosen again, so only contexts from
    // create_context() may be passed here.
    --live_contexts;
}

void sdl_gl_surface_c::swap_buffers() { SDL_GL_SwapWindow(window); }

void* sdl_gl_surface_c::get_proc_address(const char* name) { return SDL_GL_GetProcAddress(name); }

int32_t sdl_gl_surface_c::dots_per_inch() const
{
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    float vertical = 0.0f;
    // A missing display, a failed query or an implausible value gives 96. The negated comparison
    // also catches NaN, and a usable value is rounded, 91.8 to 92.
    if (display < 0 || SDL_GetDisplayDPI(display, nullptr, nullptr, &vertical) != 0 || !(vertical >= 1.0f) ||
        vertical > 10000.0f)
        return 96;
    return static_cast<int32_t>(std::lround(vertical));
}

std::unique_ptr<text_font_i> sdl_gl_surface_c::create_font(const char* pattern, int32_t pixel_height)
{
    return open_ttf_font(pattern, pixel_height);
}

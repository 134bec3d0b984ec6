// A window's GL drawing surface over SDL, shared by the on-screen main window and the offscreen one.
// SDL fixes a window's pixel format when the window is created, from the GL attributes set before;
// so choosing a pixel format sets the attributes and creates the window anew, with a context whose
// read-back attributes describe the format. That context is the one the first create_context hands out.
// A window made for the same request as now is kept, so that a demo made again on it (the preview's
// reload) neither flickers nor takes the keyboard focus.
#pragma once

#include "render/gl_window.h"

#include <optional>

struct SDL_Window;

class sdl_gl_surface_c : public native_window_s, public gl_surface_i {
public:
    sdl_gl_surface_c() = default;
    sdl_gl_surface_c(const sdl_gl_surface_c&) = delete;
    sdl_gl_surface_c& operator=(const sdl_gl_surface_c&) = delete;
    ~sdl_gl_surface_c() override;

    int choose_pixel_format(const pixel_format_s& wanted) override;
    bool describe_pixel_format(int format, pixel_format_s& described) override;
    bool set_pixel_format(int format) override;
    gl_context_t create_context() override;
    bool make_current(gl_context_t context) override;
    void delete_context(gl_context_t context) override;
    void swap_buffers() override;
    void* get_proc_address(const char* name) override;
    // What SDL says of the window's display; 96, the usual figure, when it says nothing.
    int32_t dots_per_inch() const override;
    // Through fontconfig and SDL_ttf.
    std::unique_ptr<text_font_i> create_font(const char* pattern, int32_t pixel_height) override;

    gl_surface_i* get_surface() override { return this; }
    void release_surface(gl_surface_i*) override {}

    SDL_Window* sdl_window() const { return window; }

protected:
    // A new SDL window in the place of the current one; with `gl` the GL attributes set now apply to it.
    // None when it cannot be created.
    virtual SDL_Window* create_sdl_window(bool gl) = 0;
    // Puts `replacement` in the place of the current window, which is destroyed.
    void replace_window(SDL_Window* replacement);
    // Destroys the window with the context that describes its format.
    void destroy_window();

    SDL_Window* window = nullptr;

private:
    void drop_format_context();

    gl_context_t format_context = nullptr;  // made with the chosen format, not yet handed out
    int format = 0;
    int formats_chosen = 0;
    pixel_format_s format_described;
    std::optional<pixel_format_s> window_made_for;  // the request the current window was made for
    int live_contexts = 0;
};

// The OpenGL renderer: the renderer interface drawn through one GL context on the main window.
// Its two final forms differ only in how they obtain and give back the display.
#pragma once

#include "render/gl_setup.h"
#include "render/gl_window.h"
#include "render/zbuffer_renderer.h"

class gl_renderer_c : public zbuffer_renderer_c, public gl_setup_c {
public:
    explicit gl_renderer_c(gl_window_i* window);
    // Gives back the context and the drawing surface when a final form could not.
    ~gl_renderer_c() override;

    void resize_screen(int32_t new_width, int32_t new_height) override;
    int32_t max_texture_size() const override;
    void end_frame() override;

    gl_window_i* hwnd;

protected:
    // Both buffers start black.
    void initial_clear();
    // Drops the context and hands the drawing surface back to the window.
    void release_context();
};

#include "render/gl_renderer.h"

gl_renderer_c::gl_renderer_c(gl_window_i* window) : hwnd(window) {}

gl_renderer_c::~gl_renderer_c()
{
    release_context();
}

void gl_renderer_c::release_context()
{
    delete_context();
    if (hdc) {
        hwnd->release_dc(hdc);
        hdc = nullptr;
    }
}

void gl_renderer_c::resize_screen(int32_t new_width, int32_t new_height)
{
    screen_width = new_width;
    screen_height = new_height;
}

int32_t gl_renderer_c::max_texture_size() const
{
    return gl_setup_c::max_texture_size;
}

void gl_renderer_c::end_frame()
{
    hdc->swap_buffers();
}

void gl_renderer_c::initial_clear()
{
    set_blend(false, false, false);
    set_depth_writes_off(false);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GLbitfield buffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (stencil_bits != 0)
        buffers |= GL_STENCIL_BUFFER_BIT;
    glClear(buffers);
    hdc->swap_buffers();
    glClear(buffers);
}

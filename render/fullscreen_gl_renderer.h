// The GL renderer that switches the display to its own mode and gives the desktop's back when it goes.
#pragma once

#include "render/gl_renderer.h"

class fullscreen_gl_renderer_c : public gl_renderer_c {
public:
    // Colour bits 0 try 32, 24 and 16 bits in that order.
    fullscreen_gl_renderer_c(gl_window_i* window, const render_config_c& config, int32_t width, int32_t height,
                             int32_t wanted_color_bits, int32_t wanted_depth_bits, int32_t wanted_stencil_bits);
    ~fullscreen_gl_renderer_c() override;

private:
    // Sets the mode and a context on it; on failure everything is given back and the desktop mode restored.
    bool change_mode(int32_t width, int32_t height, int32_t bits, int32_t wanted_depth_bits,
                     int32_t wanted_stencil_bits);
};

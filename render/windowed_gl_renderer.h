// The GL renderer that draws into the main window at the desktop's own mode.
#pragma once

#include "render/gl_renderer.h"

class windowed_gl_renderer_c : public gl_renderer_c {
public:
    windowed_gl_renderer_c(gl_window_i* window, const render_config_c& config, int32_t wanted_color_bits,
                           int32_t wanted_depth_bits, int32_t wanted_stencil_bits);
    ~windowed_gl_renderer_c() override;
};

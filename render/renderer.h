// The interface everything draws through, with the machinery every renderer shares: its configuration
// and the screen geometry.
#pragma once

#include "render/render_config.h"

#include <cstdint>

class renderer_c : public virtual render_config_c {
public:
    renderer_c() = default;
    renderer_c(const renderer_c&) = delete;
    renderer_c& operator=(const renderer_c&) = delete;

    // The drawable's size changed: the platform part follows it.
    virtual void resize_screen(int32_t new_width, int32_t new_height) = 0;
    virtual ~renderer_c() = default;
    virtual int32_t max_texture_size() const = 0;
    // Presents the frame.
    virtual void end_frame() = 0;

    // Stores the drawable's size with the aspect correction that goes with a full screen of it.
    void set_screen_size(int32_t new_width, int32_t new_height);

    int32_t width = 0;
    int32_t height = 0;
    float aspect = 1.0f;  // height·4 / (width·3): how far the pixels are from square on a 4:3 picture
    int32_t viewport_x = 0;
    int32_t viewport_y = 0;
    int32_t viewport_width = 0;
    int32_t viewport_height = 0;
    float half_width = 0.0f;
    float half_height = 0.0f;
};

// Aspect correction of a screen of the given size.
float screen_aspect(int32_t width, int32_t height);

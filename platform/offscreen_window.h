// The main window without a display: a GL surface drawn offscreen on a virtual desktop, for the tools
// and the tests. Every display mode asked for is granted (the virtual desktop takes its size); the
// window always covers the virtual desktop. Needs SDL's video started, normally with the "offscreen"
// driver.
#pragma once

#include "platform/sdl_gl_surface.h"

#include <cstdint>
#include <vector>

class offscreen_window_c : public sdl_gl_surface_c {
public:
    offscreen_window_c(int32_t desktop_width, int32_t desktop_height);

    window_rect_s window_rect() const override;
    int32_t screen_width() const override { return width; }
    int32_t screen_height() const override { return height; }
    bool change_display_mode(int32_t mode_width, int32_t mode_height, int32_t bits) override;
    void restore_display_mode() override;
    // An offscreen surface renders into its back buffer and never shows a front one.
    bool keeps_front_buffer() const override { return true; }
    // Nothing presents the picture, so the frame is finished here: frames nobody reads back must not
    // pile up in the driver.
    void swap_buffers() override;

    // The picture of the GL context current on this surface, rows from the top, four bytes a pixel
    // (red, green, blue, alpha), at the surface's size; black when no context of it is current.
    void read_frame(std::vector<uint8_t>& rgba) const;

    bool mode_changed() const { return width != desktop_width || height != desktop_height || bits != desktop_bits; }
    int32_t screen_bits() const { return bits; }

protected:
    SDL_Window* create_sdl_window(bool gl) override;

private:
    int32_t desktop_width;
    int32_t desktop_height;
    int32_t desktop_bits = 32;
    int32_t width;
    int32_t height;
    int32_t bits = 32;
};

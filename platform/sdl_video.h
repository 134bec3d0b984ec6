// SDL's video subsystem and the GL library for the life of the object, and what SDL says about the
// primary display.
#pragma once

#include "app/display_mode.h"

#include <vector>

class sdl_video_c {
public:
    // `driver` names an SDL video driver ("offscreen"), or is none for the system's own.
    explicit sdl_video_c(const char* driver = nullptr);
    ~sdl_video_c();
    sdl_video_c(const sdl_video_c&) = delete;
    sdl_video_c& operator=(const sdl_video_c&) = delete;

    bool ok() const { return started; }

private:
    bool started = false;
    bool gl_loaded = false;
};

// Every mode of the primary display, those that differ only in refresh rate as separate entries.
std::vector<display_mode_s> sdl_display_modes();

/*
 * Starts video on the first call, then gives each caller its own window.
 */
#include "tools/kesto-inspect/offscreen_surface.h"

#include "platform/sdl_video.h"

std::unique_ptr<offscreen_window_c> make_offscreen_surface()
{
    // Held by pointer and never deleted, so no destructor runs at exit.
    static const sdl_video_c* const video = new sdl_video_c("offscreen");
    if (!video->ok())
        return nullptr;
    return std::make_unique<offscreen_window_c>(640, 480);
}

#include "platform/sdl_video.h"

#include "platform/gl_driver.h"
#include "platform/heap.h"

#include <SDL.h>

sdl_video_c::sdl_video_c(const char* driver)
{
    keep_freed_heap();
    if (driver)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // A GL window is created anew for every pixel format; holding the GL library keeps SDL from
    // unloading and loading the driver each time the last GL window goes.
    gl_loaded = started && SDL_GL_LoadLibrary(nullptr) == 0;
    // Loading it probes the GL extensions with a context of its own, which may load the driver.
    if (gl_loaded)
        keep_gl_driver_loaded();
}

sdl_video_c::~sdl_video_c()
{
    if (gl_loaded)
        SDL_GL_UnloadLibrary();
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<display_mode_s> sdl_display_modes()
{
    std::vector<display_mode_s> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back({mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format))});
    }
    return modes;
}

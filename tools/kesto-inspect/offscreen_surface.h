// The surface the inspector's commands draw on: a 640x480 window on SDL's offscreen driver. SDL's
// video stays up until the process ends, as the GL driver's own allocations need.
#pragma once

#include "platform/offscreen_window.h"

#include <memory>

// None where SDL's offscreen video cannot start.
std::unique_ptr<offscreen_window_c> make_offscreen_surface();

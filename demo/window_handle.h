// The main window as the engine passes it to the objects that need it (the GL context, the sound
// device). Only the platform layer knows what it points to; none when the demo runs headless.
#pragma once

struct native_window_s;
using window_handle_t = native_window_s*;

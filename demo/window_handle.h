// The main window as the engine passes it to the objects that need it (the GL context, the sound
// device): the window and display as the renderers see them (`render/gl_window.h`), implemented by
// the platform layer; none when the demo runs headless.
#pragma once

struct native_window_s;
using window_handle_t = native_window_s*;

// The object types a demo script may add in every program: the renderer with its "FPS_COUNTER" and
// "SCENE" children, and the sound object with its "MP3_STREAM" and "AUDIO_ENV" children. The player
// and every tool build their table here, so that a script plays the same in each of them.
#pragma once

#include "demo/object_type.h"
#include "render/gl_display_config.h"

#include <array>
#include <vector>

// `display` is the mode the player's settings chose; the tools pass none, and their renderers draw
// at the window's size.
std::array<object_type_s, 2> demo_object_types(const gl_display_config_c& display = gl_display_config_c{});

// The type words of the children the renderer and the sound object may add.
std::vector<const char*> demo_child_type_words();

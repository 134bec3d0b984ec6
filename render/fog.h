// A scene's fog: ten 32-bit words that the renderer copies and compares as a whole.
#pragma once

#include "math/color.h"

#include <cstdint>

struct fog_c {
    color_c color;
    float min_distance = 0.0f;
    float max_distance = 0.0f;
    float min_height = 0.0f;
    float max_height = 0.0f;
    float min_amount = 0.0f;
    float max_amount = 0.0f;
    uint8_t fog_flags = 0;
};

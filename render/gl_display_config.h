// The display mode chosen in the setup dialog, kept per application in the settings store.
#pragma once

#include <cstdint>

class gl_display_config_c {
public:
    int32_t width = 0;       // 0: the desktop's own mode
    int32_t height = 0;      // 0: the desktop's own mode
    int32_t color_bits = 0;  // 0: the renderer chooses
    int32_t depth_bits = 0;  // 0: the driver chooses
};

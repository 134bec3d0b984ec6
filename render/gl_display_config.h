// The display mode chosen in the setup dialog, kept per application in the settings store under
// "Software\Brannix\<application>\Z3N OpenGL Renderer". The player reads it for the dialog, writes the
// choice back for the next start and hands the choice to its renderer objects as a value.
#pragma once

#include "core/settings_file.h"

#include <cstdint>

class gl_display_config_c {
public:
    // Reads "Width", "Height", "ColorBits" and "DepthBits"; a value that is missing, or not a 32-bit
    // integer, leaves its field as it was. Never reports.
    void read(settings_file_i& root, const char* application_name);
    // Writes the four values in the same order, stopping at the first that fails; true only when the
    // key could be created and all four were written.
    bool write(settings_file_i& root, const char* application_name) const;

    int32_t width = 0;       // 0: the desktop's own mode
    int32_t height = 0;      // 0: the desktop's own mode
    int32_t color_bits = 0;  // 0: the renderer chooses
    int32_t depth_bits = 0;  // 0: the driver chooses
};

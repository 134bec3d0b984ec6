// The application's icon, drawn in code: a 32 × 32 picture of a glowing "K" on a night-blue tile
// with a lens flare, for the setup dialog and the main window.
#pragma once

#include <cstdint>
#include <vector>

constexpr int app_icon_size = 32;

// Rows top to bottom, 4 bytes per pixel: red, green, blue, alpha (not premultiplied).
std::vector<uint8_t> make_app_icon();

// Writes 8-bit RGB (3 channels) or RGBA (4) pixels, rows top first, as a PNG through libpng.
#pragma once

#include <cstdint>
#include <vector>

bool write_png(const char* file_name, int width, int height, int channels, const std::vector<uint8_t>& pixels);

// Writes pictures as PNG files through libpng.
#pragma once

#include <cstdint>
#include <string>

// Four bytes a pixel (red, green, blue, alpha), rows from the top; written as RGB, 8 bits a channel.
// False, with the reason in `error`, when the file cannot be written.
bool write_png(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height, std::string& error);

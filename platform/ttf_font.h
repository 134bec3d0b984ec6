// Fonts through fontconfig and SDL_ttf: the font fontconfig matches for a pattern, opened at a
// character height in pixels.
#pragma once

#include "render/text_font.h"

#include <memory>

// None when fontconfig matches no font file or SDL_ttf cannot open the one it matches.
std::unique_ptr<text_font_i> open_ttf_font(const char* pattern, int32_t pixel_height);

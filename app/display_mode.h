// A display mode as the setup dialog lists it, and its packed form: bits 0-11 width, 12-23 height,
// 24-31 colour bits. 0 is "Current", the desktop's own mode.
#pragma once

#include <cstdint>

struct display_mode_s {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
};

// The largest width or height a packed mode holds.
constexpr int32_t packed_mode_limit = 4095;

// Whether the mode fits the packed form (no side beyond 4095, colour bits within a byte).
bool packable(const display_mode_s& mode);
uint32_t pack_display_mode(const display_mode_s& mode);
display_mode_s unpack_display_mode(uint32_t packed);

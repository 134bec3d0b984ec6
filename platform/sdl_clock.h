// The player's clock: SDL's millisecond count since the library started, wrapping at 32 bits.
#pragma once

#include "demo/clock.h"

class sdl_clock_c : public clock_i {
public:
    uint32_t milliseconds() override;
};

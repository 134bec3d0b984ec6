// The clock a demo keeps time by: a millisecond count that wraps at 32 bits. The player reads the
// system's millisecond timer, the capture tool steps a fixed frame time, tests set it by hand.
#pragma once

#include <cstdint>

class clock_i {
public:
    virtual ~clock_i() = default;
    virtual uint32_t milliseconds() = 0;
};

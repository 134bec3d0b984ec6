// The capture's clock: it stands still at the time of the frame being drawn, so that frame k is
// drawn at demo time k / fps whatever the drawing costs.
#pragma once

#include "demo/clock.h"

#include <cmath>

class fixed_step_clock_c : public clock_i {
public:
    explicit fixed_step_clock_c(int fps_) : fps(fps_) {}

    uint32_t milliseconds() override { return ms; }
    // Frame k's time, to the clock's millisecond.
    void go_to_frame(int64_t frame)
    {
        ms = static_cast<uint32_t>(std::llround(static_cast<double>(frame) * 1000.0 / fps));
    }

private:
    int fps;
    uint32_t ms = 0;
};

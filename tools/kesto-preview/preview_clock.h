// The preview's clock: held at a time while the demo catches up in fixed steps or stands paused,
// running with the real time from a given point while it plays.
#pragma once

#include "demo/clock.h"

#include <chrono>
#include <cstdint>

class preview_clock_c : public clock_i {
public:
    uint32_t milliseconds() override
    {
        if (!running)
            return ms;
        const auto elapsed = std::chrono::steady_clock::now() - started;
        return ms + static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    void hold(uint32_t at)
    {
        ms = at;
        running = false;
    }
    void run_from(uint32_t at)
    {
        ms = at;
        started = std::chrono::steady_clock::now();
        running = true;
    }

private:
    uint32_t ms = 0;
    bool running = false;
    std::chrono::steady_clock::time_point started;
};

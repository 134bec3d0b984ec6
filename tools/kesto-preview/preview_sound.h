// The preview's sound: the demo mixes on OpenAL Soft's loopback device, and the mix is taken in step
// with the demo's clock. So the sound stands while the demo is paused, and after a seek it is where the
// demo is: the catch-up mixes every step of the way without hearing it, as the player would have.
#pragma once

#include "demo/demo.h"
#include "platform/openal_output.h"
#include "platform/openal_platform.h"
#include "tools/kesto-preview/preview_clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Where the heard sound goes.
class sound_sink_i {
public:
    virtual ~sound_sink_i() = default;
    // `frames` interleaved 16-bit frames in `channels` at `frequency` hertz, after what came before.
    virtual void hear(const int16_t* samples, uint32_t frames, uint16_t channels, uint32_t frequency) = 0;
    // What was sent and is not heard yet is dropped.
    virtual void silence() = 0;
};

// The system's default output, opened for the format of the sound it is sent; without one the demo
// plays silent, which standard error says once.
class system_output_c : public sound_sink_i {
public:
    void hear(const int16_t* samples, uint32_t frames, uint16_t channels, uint32_t frequency) override;
    void silence() override;

private:
    std::unique_ptr<openal_output_c> output;
    bool said_silent = false;
};

class preview_sound_c {
public:
    preview_sound_c(openal_loopback_c& mixer, sound_sink_i& sink);

    // A demo starts: nothing of it is mixed yet, and what the sink still holds is dropped.
    void restart();
    // Mixes the demo's sound up to `ms` on its clock, heard or dropped; called before each frame with
    // the frame's time, so that what a frame starts sounds from that time. A sound device that appears
    // (the script adds its sound object) is mixed from the time of the call before.
    void mix_until(uint32_t ms, bool heard);
    // Drops what the sink holds, so that a pause is heard at once.
    void silence() { sink.silence(); }

private:
    openal_loopback_c& mixer;
    sound_sink_i& sink;
    uint32_t last_ms = 0;
    uint16_t channels = 0;  // of the device being mixed; 0 while there is none
    uint32_t frequency = 0;
    int64_t mixed = 0;  // frames mixed, counted from the demo's start
    std::vector<int16_t> buffer;
};

// Runs `demo`, made with `clock` held at 0, from its start up to `ms` without hearing it, on the fixed 60 Hz step the
// player's display gives it: each step mixes the sound up to its time, holds `clock` there and advances the demo one
// frame without drawing it. The sound is mixed and the clock held up to `ms` at the end; `stepped` is called after each
// step. False when the demo ends before.
bool catch_up(demo_c& demo, preview_clock_c& clock, preview_sound_c& sound, uint32_t ms,
              const std::function<void()>& stepped = {});
// The same for a demo already caught up to `from` and not run since: the steps before `from` are
// taken already, so the demo ends where a catch-up from its start to `ms` would.
bool catch_up(demo_c& demo, preview_clock_c& clock, preview_sound_c& sound, uint32_t from, uint32_t ms,
              const std::function<void()>& stepped = {});

/*
 * Keeps a count of the frames mixed so far and, on each call of mix_until, renders just those
 * missing up to the given time, for the sink or to be dropped. A catch-up drives this in steps:
 * mix up to the step's time, hold the clock there, then advance the demo. A demo that starts over
 * needs restart() first, since the count and the last time would otherwise carry over from the one
 * before.
 */
#include "tools/kesto-preview/preview_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double catch_up_fps = 60.0;
// Frames mixed at a time: a long stretch is mixed in pieces, into a buffer of bounded size.
constexpr int64_t mix_piece = 4096;

// Widened to 64 bits first, as 100000 ms at 48000 Hz is 4.8 billion before the division. The
// fraction is dropped: 17 ms at 44100 Hz is 749 frames.
int64_t frames_at(uint32_t ms, uint32_t frequency) { return static_cast<int64_t>(ms) * frequency / 1000; }

}  // namespace

void system_output_c::hear(const int16_t* samples, uint32_t frames, uint16_t channels, uint32_t frequency)
{
    if (!output || output->channels() != channels || output->frequency() != frequency) {
        output = std::make_unique<openal_output_c>(channels, frequency);
        if (!output->ok() && !said_silent) {
            std::fprintf(stderr, "kesto-preview: no sound output; the demo plays silent\n");
            said_silent = true;
        }
    }
    output->queue(samples, frames);
}

void system_output_c::silence()
{
    if (output)
        output->flush();
}

preview_sound_c::preview_sound_c(openal_loopback_c& mixer_, sound_sink_i& sink_) : mixer(mixer_), sink(sink_) {}

void preview_sound_c::restart()
{
    last_ms = 0;
    channels = 0;
    frequency = 0;
    mixed = 0;
    sink.silence();
}

void preview_sound_c::mix_until(uint32_t ms, bool heard)
{
    const uint32_t from = last_ms;
    last_ms = std::max(last_ms, ms);
    if (mixer.channels() == 0 || mixer.frequency() == 0) {
        channels = 0;
        return;
    }
    if (mixer.channels() != channels || mixer.frequency() != frequency) {
        channels = mixer.channels();
        frequency = mixer.frequency();
        // With `from` 1000 and `ms` 1017 at 48000 Hz, the count starts at 48000 and the target is
        // 48816, so 816 frames are rendered.
        mixed = frames_at(from, frequency);
    }
    const int64_t target = frames_at(ms, frequency);
    while (mixed < target) {
        const auto count = static_cast<uint32_t>(std::min(target - mixed, mix_piece));
        buffer.resize(static_cast<size_t>(count) * channels);
        // A failed render leaves `mixed` as it was, so the next call asks for the same frames
        // again.
        if (!mixer.render(buffer.data(), count))
            return;
        if (heard)
            sink.hear(buffer.data(), count, channels, frequency);
        mixed += count;
    }
}

bool catch_up(demo_c& demo, preview_clock_c& clock, preview_sound_c& sound, uint32_t ms,
              const std::function<void()>& stepped)
{
    return catch_up(demo, clock, sound, 0, ms, stepped);
}

bool catch_up(demo_c& demo, preview_clock_c& clock, preview_sound_c& sound, uint32_t from, uint32_t ms,
              const std::function<void()>& stepped)
{
    // The first step not taken yet: the first at or after `from` on the grid.
    auto frame = static_cast<int64_t>(std::floor(static_cast<double>(from) * catch_up_fps / 1000.0));
    for (;; ++frame) {
        const auto at = static_cast<uint32_t>(std::llround(static_cast<double>(frame) * 1000.0 / catch_up_fps));
        // Rounding down can land on a step already taken: for `from` 33 it gives step 1, at 17 ms,
        // which is skipped for step 2, at 33 ms.
        if (at < from)
            continue;
        // The step at `ms` itself stays untaken, so a later catch-up from `ms` begins with it.
        if (at >= ms)
            break;
        sound.mix_until(at, false);
        clock.hold(at);
        if (!demo.advance()) {
            clock.hold(ms);
            return false;
        }
        if (stepped)
            stepped();
    }
    sound.mix_until(ms, false);
    clock.hold(ms);
    return true;
}

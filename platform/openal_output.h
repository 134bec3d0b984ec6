// The system's default sound output, fed with sound mixed elsewhere: one AL source playing a queue of
// short buffers. The preview mixes its demo on the loopback device in step with the demo's clock and
// sends the mix here.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <deque>
#include <vector>

class openal_output_c {
public:
    // The default output for 16-bit sound in `channels` (1 or 2) at `frequency` hertz; ok() is false
    // without one.
    openal_output_c(uint16_t channels, uint32_t frequency);
    ~openal_output_c();
    openal_output_c(const openal_output_c&) = delete;
    openal_output_c& operator=(const openal_output_c&) = delete;

    bool ok() const { return source != 0; }
    uint16_t channels() const { return channel_count; }
    uint32_t frequency() const { return rate; }

    // Queues `frames` interleaved frames behind what is still to be heard. Playing starts once a
    // little is queued, so that sound arriving a frame's worth at a time never runs dry; when much
    // more waits than that (after a stall), what waits is dropped, so that the sound keeps up with
    // the picture.
    void queue(const int16_t* samples, uint32_t frames);
    // Drops everything queued and not heard yet.
    void flush();

private:
    // Takes back the buffers the source has played.
    void reclaim();
    uint32_t queued_frames() const;

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    uint16_t channel_count = 0;
    uint32_t rate = 0;
    std::vector<int16_t> pending;  // less than a buffer's worth, not queued yet
    std::vector<ALuint> spare;     // buffers free to fill
    std::deque<uint32_t> queued;   // the frames of each queued buffer, oldest first
};

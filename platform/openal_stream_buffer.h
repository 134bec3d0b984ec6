// A streaming buffer of the OpenAL sound device: a ring of blocks, each queued on the voice once per
// time it is written, and the events its notification positions raise as AL plays the blocks.
#pragma once

#include "platform/openal_voice.h"

#include <cstdint>
#include <memory>
#include <vector>

class openal_event_c;

class openal_stream_buffer_c : public openal_voice_c {
public:
    openal_stream_buffer_c(openal_device_c& device, const buffer_description_s& description,
                           const wave_format_s& format);
    ~openal_stream_buffer_c() override;

    sound_result_e lock(uint32_t offset, uint32_t count, sound_lock_s* region) override;
    bool unlock(const sound_lock_s& region, uint32_t written) override;
    sound_result_e play(bool looping) override;
    bool stop() override;
    bool set_position(uint32_t offset) override;
    std::unique_ptr<sound_notify_i> notify() override;

    bool valid() const { return source != 0 && !blocks.empty(); }

    // Takes back the blocks AL has played, raising their events, and queues the written blocks that
    // come next in ring order, restarting the voice if it ran dry.
    void service();
    bool set_positions(const sound_notify_i::position_s* positions, uint32_t count);
    void forget(openal_event_c* event);

private:
    struct block_s {
        uint32_t begin = 0;
        uint32_t end = 0;
        ALuint buffer = 0;
        bool written = false;  // holds bytes not queued yet
        bool queued = false;
    };
    // Cuts the ring at `cuts` (byte offsets), every block written and none queued.
    bool make_blocks(std::vector<uint32_t> cuts);
    void unqueue_all();
    void queue_block(block_s& block);
    void raise_events_at(uint32_t offset);

    std::vector<unsigned char> ring;
    std::vector<block_s> blocks;
    std::vector<sound_notify_i::position_s> positions;
    std::vector<unsigned char> carry;  // bytes short of a whole frame, sent with the next block
    size_t next_to_queue = 0;
    bool playing = false;
    bool looping = false;
};

// An auto-reset event raised by a stream's blocks. Testing it first lets its stream take back the
// blocks AL has played since.
class openal_event_c : public sound_event_i {
public:
    ~openal_event_c() override;
    bool test() override;

    bool raised = false;
    openal_stream_buffer_c* owner = nullptr;  // the stream it is registered with, if any
};

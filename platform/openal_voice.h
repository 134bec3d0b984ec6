// The buffers of the OpenAL sound device: one AL source each (the voice), holding either a shared
// static sample or a ring of queued blocks. Only the platform layer includes this header.
#pragma once

#include "platform/openal_device.h"

#include <cstdint>
#include <memory>
#include <vector>

class openal_voice_c : public sound_buffer_i {
public:
    ~openal_voice_c() override;

    // AL never takes a buffer's memory away.
    sound_result_e restore() override { return sound_result_e::ok; }
    bool set_volume(int32_t hundredths_db) override;
    bool set_pan(int32_t hundredths_db) override;
    bool set_frequency(uint32_t hz) override;
    std::unique_ptr<sound_buffer_3d_i> buffer_3d() override;
    std::unique_ptr<sound_notify_i> notify() override { return nullptr; }

    // The 3D settings, as set and as last committed.
    struct placement_s {
        float min_distance = 1.0f;
        float max_distance = 1.0e9f;
        vec3_c position;
        vec3_c velocity;
    };
    placement_s pending;
    // Applies the waiting 3D settings (inside the device's deferred update) and mutes the voice when
    // it is beyond its maximum distance from `listener` and was made to be.
    void commit(const vec3_c& listener);
    bool is_3d() const { return description.flags & buffer_control_3d; }
    // A mono sound outside 3D goes to AL as stereo, so that it reaches both speakers at full level.
    bool widens() const { return !is_3d() && format.channels == 1; }

protected:
    openal_voice_c(openal_device_c& device, const buffer_description_s& description, const wave_format_s& format);
    // Sets the source's gain from the volume and the muting.
    void apply_gain();

    openal_device_c& device;
    const buffer_description_s description;
    const wave_format_s format;
    ALuint source = 0;

private:
    int32_t volume = 0;
    bool muted = false;
};

class openal_sample_c;

class openal_static_buffer_c : public openal_voice_c {
public:
    openal_static_buffer_c(openal_device_c& device, const buffer_description_s& description,
                           const wave_format_s& format);
    // A duplicate: one more voice on the sample of `original`.
    explicit openal_static_buffer_c(const openal_static_buffer_c& original);
    ~openal_static_buffer_c() override;

    sound_result_e lock(uint32_t offset, uint32_t count, sound_lock_s* region) override;
    bool unlock(const sound_lock_s& region, uint32_t written) override;
    sound_result_e play(bool looping) override;
    bool stop() override;
    bool set_position(uint32_t offset) override;

    bool valid() const { return source != 0 && sample; }

private:
    // Gives the sample's new bytes to AL, keeping the voice's play state and position.
    bool upload();

    std::shared_ptr<openal_sample_c> sample;
    std::vector<unsigned char> staging;  // what a lock hands out
    uint32_t locked_offset = 0;
};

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

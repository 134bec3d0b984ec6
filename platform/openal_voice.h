// The buffers of the OpenAL sound device: one AL source each (the voice), holding either a shared
// static sample (openal_static_buffer.h) or a ring of queued blocks (openal_stream_buffer.h). Here the
// voice itself: volume, pan, frequency and 3D placement. Only the platform layer includes it.
#pragma once

#include "platform/openal_device.h"

#include <cstddef>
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

// Gives AL the whole frames of `bytes`. A mono sound that is not placed in 3D goes up as stereo with
// both channels alike (`widen`), so that it reaches both speakers at full level, as a centred sound
// should.
bool upload_frames(ALuint buffer, const wave_format_s& format, bool widen, const unsigned char* bytes, size_t size);
// Hands out `count` bytes of `memory` from `offset`, in two parts when they wrap around its end.
sound_result_e lock_region(std::vector<unsigned char>& memory, uint32_t offset, uint32_t count, sound_lock_s* region);

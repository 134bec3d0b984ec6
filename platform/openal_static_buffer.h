// A static buffer of the OpenAL sound device: a voice on a sample that its duplicates share.
#pragma once

#include "platform/openal_voice.h"

#include <cstdint>
#include <memory>
#include <vector>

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

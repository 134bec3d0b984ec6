// A source on a device buffer: it makes the buffer through the system's buffer cache, fills it from
// the concrete source's data (padding short data with silence), gets it back when the device loses
// it, and turns decibels and hertz into the device's units.
#pragma once

#include "audio/sound_device.h"
#include "audio/sound_source.h"

#include <cstdint>
#include <memory>

class dsound_system_c;

class dsound_buffer_c : public virtual sound_source_c {
public:
    ~dsound_buffer_c() override;

protected:
    explicit dsound_buffer_c(dsound_system_c& system);

    // Makes the buffer for `size` bytes of `format` (a streaming buffer plays in a loop and signals
    // play positions) and fills it whole. Failures are fatal, naming `name`.
    void create_buffer(const char* name, const wave_format_s& format, uint32_t size, bool streaming);
    // Fills `count` bytes at `offset` from read_data(), then silence; offset 0 with count 0 is the
    // whole buffer. False when the region could not be written; `got` is what read_data() gave.
    bool fill(uint32_t offset, uint32_t count, uint32_t* got = nullptr);
    // Supplies the bytes that fill the buffer: at most `count`, fewer when the data ends.
    virtual uint32_t read_data(void* destination, uint32_t count) = 0;
    // Gives the buffer back to the system.
    void release();

    bool apply_frequency(int32_t hz) override;
    bool apply_volume(float db) override;
    bool apply_pan(float db) override;
    bool apply_min_distance(float distance) override;
    bool apply_max_distance(float distance) override;
    bool apply_position(const vec3_c& position) override;
    bool apply_velocity(const vec3_c& velocity) override;
    bool rewind() override;
    bool start() override;
    bool halt() override;

    dsound_system_c& system;
    std::unique_ptr<sound_buffer_i> buffer;
    std::unique_ptr<sound_buffer_3d_i> buffer_3d;
    uint32_t buffer_size = 0;
    bool play_looping = false;

private:
    // Asks the device for lost memory until it gives it (every 10 ms) or refuses.
    bool restore();

    uint8_t silence = 0;  // the sample value of silence: 128 for 8-bit samples
};

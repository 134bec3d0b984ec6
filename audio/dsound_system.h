// The audio system on the sound device: the device opened for the main window, its primary buffer in
// the asked format, the listener when 3D control is asked, and a cache of the buffers it made, so
// that sources playing the same sample share one buffer's memory.
#pragma once

#include "audio/audio_system.h"
#include "audio/sound_device.h"

#include <memory>
#include <string>
#include <vector>

class dsound_system_c : public audio_system_c {
public:
    // Opens the device of the current audio platform; every failure is fatal.
    dsound_system_c(int32_t channels, int32_t frequency, int32_t bits, uint32_t flags);
    // Warns when buffers are still out; they belong to their sources.
    ~dsound_system_c() override;

    std::unique_ptr<sound_source_c> create_source(const char* name, uint8_t source_flags) override;
    std::unique_ptr<sound_stream_c> create_mp3_stream(const char* name, float buffer_length, int32_t blocks,
                                                      uint8_t source_flags) override;
    bool compact() override;
    void dump(std::ostream& out) const override;

    // A buffer for the sample `name`: a duplicate of a static buffer made for the same name, format and
    // description when there is one, else a new buffer (failure is fatal).
    std::unique_ptr<sound_buffer_i> get_buffer(const char* name, const wave_format_s& format,
                                               const buffer_description_s& description);
    // Releases the buffer; the cache forgets it when it was the one first made for its sample.
    void release_buffer(std::unique_ptr<sound_buffer_i> buffer);

    sound_device_i& sound_device() const { return *device; }

protected:
    bool apply_volume(float db) override;
    bool apply_listener_position(const vec3_c& position) override;
    bool apply_listener_velocity(const vec3_c& velocity) override;
    bool apply_listener_orientation(const vec3_c& front, const vec3_c& top) override;
    bool apply_commit() override;

private:
    struct cache_entry_s {
        std::string name;
        wave_format_s format;
        buffer_description_s description;
        sound_buffer_i* buffer;  // owned by the source that asked for it
    };

    std::unique_ptr<sound_buffer_i> find_duplicate(const char* name, const wave_format_s& format,
                                                   const buffer_description_s& description);

    // Declared in the order they are made, so they go in the opposite one.
    std::unique_ptr<sound_device_i> device;
    std::unique_ptr<sound_primary_i> primary;
    std::unique_ptr<sound_listener_i> listener;
    std::vector<cache_entry_s> buffers;
};

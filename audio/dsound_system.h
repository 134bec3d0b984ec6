// The audio system on the sound device: the device opened for the main window, its primary buffer in
// the asked format, the listener when 3D control is asked, and a cache of the buffers it made, so
// that sources playing the same sample share one buffer's memory.
#pragma once

#include "audio/audio_system.h"
#include "audio/sound_device.h"
#include "core/dl_list.h"

#include <memory>

class dsound_system_c : public audio_system_c {
public:
    // Opens the device of the current audio platform for `window`; every failure is fatal.
    dsound_system_c(window_handle_t window, int32_t channels, int32_t frequency, int32_t bits, uint32_t flags);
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
    // A buffer the system made, under the sample's file name.
    class cache_entry_c : public virtual_dl_item_c<cache_entry_c> {
    public:
        cache_entry_c(const char* name, const wave_format_s& format_, const buffer_description_s& description_,
                      sound_buffer_i* buffer_)
            : virtual_dl_item_c(name), format(format_), description(description_), buffer(buffer_)
        {
        }
        const wave_format_s format;
        const buffer_description_s description;
        sound_buffer_i* const buffer;  // owned by the source that asked for it
    };

    std::unique_ptr<sound_buffer_i> find_duplicate(const char* name, const wave_format_s& format,
                                                   const buffer_description_s& description);

    // Declared in the order they are made, so they go in the opposite one.
    std::unique_ptr<sound_device_i> device;
    std::unique_ptr<sound_primary_i> primary;
    std::unique_ptr<sound_listener_i> listener;
    dl_list_c<cache_entry_c> buffers;
};

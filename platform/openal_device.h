// The sound device on OpenAL Soft. A static buffer is an AL buffer that its duplicates share, each
// duplicate being one more AL source on it; a streaming buffer is a ring whose blocks are queued on
// its source as AL buffers, one per block, in ring order, each once per time it is written. 3D
// settings wait in the objects until the listener's commit applies them all inside one deferred
// update. Coordinates arrive left-handed and leave right-handed: z changes sign here.
// Only the platform layer includes this header.
#pragma once

#include "audio/sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <vector>

class openal_loopback_c;
class openal_voice_c;

class openal_device_c : public sound_device_i {
public:
    // Takes `device` over. A loopback device mixes only when render() asks.
    openal_device_c(ALCdevice* device, openal_loopback_c* loopback);
    ~openal_device_c() override;
    openal_device_c(const openal_device_c&) = delete;
    openal_device_c& operator=(const openal_device_c&) = delete;

    // Destroys the context and closes the device; also when the process exits with it still open.
    // Nothing of it works afterwards.
    void close();

    // Nothing to take: the mixer shares the output with whatever else plays.
    bool set_cooperative_level(window_handle_t) override { return true; }
    std::unique_ptr<sound_primary_i> create_primary(uint32_t flags) override;
    std::unique_ptr<sound_buffer_i> create_buffer(const buffer_description_s& description,
                                                  const wave_format_s& format) override;
    std::unique_ptr<sound_buffer_i> duplicate(sound_buffer_i& original) override;
    std::unique_ptr<sound_event_i> create_event() override;
    bool compact() override { return false; }

    // Makes this device's context current, so that the AL calls that follow reach it, and clears any
    // error left from before. False when there is no context yet.
    bool bind();
    // Opens (or resets) the output in `format`: its rate, and for a loopback device its channels.
    bool set_format(const wave_format_s& format);
    // The whole mix, after the listener, in hundredths of a decibel.
    bool set_master_volume(int32_t hundredths_db);

    struct listener_state_s {
        vec3_c position;
        vec3_c velocity;
        vec3_c front{0.0f, 0.0f, 1.0f};
        vec3_c top{0.0f, 1.0f, 0.0f};
    };
    listener_state_s pending_listener;
    bool commit();

    void add_voice(openal_voice_c* voice) { voices.push_back(voice); }
    void remove_voice(openal_voice_c* voice);

    // Loopback only: `frames` frames of the mix, interleaved in the output's channels.
    bool render(int16_t* out, uint32_t frames);
    uint16_t output_channels() const { return channels; }
    uint32_t output_rate() const { return rate; }
    // The loopback platform goes first: the device stops telling it that it goes.
    void forget_loopback() { loopback_owner = nullptr; }

private:
    ALCdevice* device;
    ALCcontext* context = nullptr;
    const bool loopback;
    openal_loopback_c* loopback_owner;
    listener_state_s listener;  // as last committed
    std::vector<openal_voice_c*> voices;
    std::vector<float> mix;
    uint16_t channels = 0;
    uint32_t rate = 0;
};

// Decibel hundredths as an AL gain.
float gain_of(int32_t hundredths_db);

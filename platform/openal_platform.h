// The audio platform: OpenAL Soft for the sound device and libmpg123 for the music. The player
// installs openal_platform_c (the system's default output); offline capture and the tests install
// openal_loopback_c, whose mix is rendered on request, exactly as many frames as asked.
#pragma once

#include "audio/audio_platform.h"

#include <cstdint>

class openal_device_c;

class openal_platform_c : public audio_platform_i {
public:
    std::unique_ptr<sound_device_i> open_device() override;
    std::unique_ptr<mp3_decoder_i> create_mp3_decoder() override;
};

class openal_loopback_c : public openal_platform_c {
public:
    openal_loopback_c() = default;
    ~openal_loopback_c() override;
    openal_loopback_c(const openal_loopback_c&) = delete;
    openal_loopback_c& operator=(const openal_loopback_c&) = delete;

    // A loopback device; the platform renders the mix of the last one opened while it lives.
    std::unique_ptr<sound_device_i> open_device() override;

    // Mixes exactly `frames` frames into `out`: 16-bit samples, interleaved in channels(). False,
    // with nothing written, while no device is open or its output format has not been set.
    bool render(int16_t* out, uint32_t frames);
    // The output format the audio system set: 1 or 2 channels, and the rate in hertz; 0 before.
    uint16_t channels() const;
    uint32_t frequency() const;

private:
    friend class openal_device_c;
    void forget(const openal_device_c* device);

    openal_device_c* current = nullptr;
};

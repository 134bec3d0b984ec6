// Where the audio system gets its device and its music decoder. The program installs the platform's
// implementation (the system's default output, or a loopback mixer for offline capture and tests).
#pragma once

#include "audio/mp3_decoder.h"
#include "audio/sound_device.h"

#include <memory>

class audio_platform_i {
public:
    virtual ~audio_platform_i() = default;
    // The default sound device; none when it cannot be opened.
    virtual std::unique_ptr<sound_device_i> open_device() = 0;
    virtual std::unique_ptr<mp3_decoder_i> create_mp3_decoder() = 0;
};

// Makes `platform` current (none: no sound at all) and returns the one that was current.
audio_platform_i* set_audio_platform(audio_platform_i* platform);
audio_platform_i* current_audio_platform();

/*
 * Holds a plain pointer to the current platform, null until one is set; nothing here deletes it.
 */
#include "audio/audio_platform.h"

namespace {

audio_platform_i* installed = nullptr;

}  // namespace

audio_platform_i* set_audio_platform(audio_platform_i* platform)
{
    audio_platform_i* previous = installed;
    installed = platform;
    return previous;
}

audio_platform_i* current_audio_platform() { return installed; }

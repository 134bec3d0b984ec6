// OpenAL Soft's loopback mixer, installed as the audio platform for as long as the object lives.
#pragma once

#include "platform/openal_platform.h"

class installed_loopback_c : public openal_loopback_c {
public:
    installed_loopback_c() : previous(set_audio_platform(this)) {}
    ~installed_loopback_c() override { set_audio_platform(previous); }
    installed_loopback_c(const installed_loopback_c&) = delete;
    installed_loopback_c& operator=(const installed_loopback_c&) = delete;

private:
    audio_platform_i* previous;
};

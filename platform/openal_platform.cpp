/*
 * Opens OpenAL Soft devices, on the default output or as a loopback, and hands them to the caller,
 * who owns them. The loopback platform keeps a bare pointer to the last device it opened and
 * forwards render(), channels() and frequency() to it.
 */
#define AL_ALEXT_PROTOTYPES
#include "platform/openal_platform.h"

#include "platform/mpg123_decoder.h"
#include "platform/openal_device.h"

#include <AL/alext.h>

std::unique_ptr<sound_device_i> openal_platform_c::open_device()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return nullptr;
    return std::make_unique<openal_device_c>(device, nullptr);
}

std::unique_ptr<mp3_decoder_i> openal_platform_c::create_mp3_decoder() { return std::make_unique<mpg123_decoder_c>(); }

openal_loopback_c::~openal_loopback_c()
{
    // The device may outlive the platform; its close() would otherwise call forget() on a
    // destroyed object.
    if (current)
        current->forget_loopback();
}

std::unique_ptr<sound_device_i> openal_loopback_c::open_device()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
        return nullptr;
    auto opened = std::make_unique<openal_device_c>(device, this);
    current = opened.get();
    return opened;
}

bool openal_loopback_c::render(int16_t* out, uint32_t frames) { return current && current->render(out, frames); }

uint16_t openal_loopback_c::channels() const { return current ? current->output_channels() : 0; }
uint32_t openal_loopback_c::frequency() const { return current ? current->output_rate() : 0; }

void openal_loopback_c::forget(const openal_device_c* device)
{
    // Closing an earlier device must not drop a newer one that has since become current.
    if (current == device)
        current = nullptr;
}

/*
 * Turns sound requests into OpenAL Soft calls on one device and one context. The context is made
 * by the first successful set_format(); until then bind() fails, and with it buffer creation,
 * volume, commit and render. Listener setters only fill pending_listener, and commit() applies it
 * together with the 3D voices in one batch. On a loopback device the mix is pulled by render() as
 * floats and rounded to 16 bits.
 */
#define AL_ALEXT_PROTOTYPES
#include "platform/openal_device.h"

#include "platform/openal_platform.h"
#include "platform/openal_static_buffer.h"
#include "platform/openal_stream_buffer.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

class openal_listener_c : public sound_listener_i {
public:
    explicit openal_listener_c(openal_device_c& device_) : device(device_) {}

    bool set_position(const vec3_c& position) override
    {
        device.pending_listener.position = position;
        return true;
    }
    bool set_velocity(const vec3_c& velocity) override
    {
        device.pending_listener.velocity = velocity;
        return true;
    }
    bool set_orientation(const vec3_c& front, const vec3_c& top) override
    {
        device.pending_listener.front = front;
        device.pending_listener.top = top;
        return true;
    }
    bool commit() override { return device.commit(); }

private:
    openal_device_c& device;
};

// The flags given at creation decide what is granted: without buffer_control_volume the volume
// call fails, and without buffer_control_3d there is no listener. The format can be set either
// way.
class openal_primary_c : public sound_primary_i {
public:
    openal_primary_c(openal_device_c& device_, uint32_t flags_) : device(device_), flags(flags_) {}

    bool set_format(const wave_format_s& format) override { return device.set_format(format); }
    bool set_volume(int32_t hundredths_db) override
    {
        return (flags & buffer_control_volume) && device.set_master_volume(hundredths_db);
    }
    std::unique_ptr<sound_listener_i> listener() override
    {
        if (!(flags & buffer_control_3d))
            return nullptr;
        return std::make_unique<openal_listener_c>(device);
    }

private:
    openal_device_c& device;
    const uint32_t flags;
};

// Sizes and formats the device takes for a secondary buffer.
constexpr uint32_t buffer_size_min = 4;
constexpr uint32_t buffer_size_max = 0x0fffffff;
constexpr uint32_t rate_min = 100;
constexpr uint32_t rate_max = 200000;

// block_align must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
bool is_playable(const wave_format_s& format)
{
    return format.format_tag == wave_format_s::pcm && (format.channels == 1 || format.channels == 2) &&
           (format.bits_per_sample == 8 || format.bits_per_sample == 16) &&
           format.block_align == format.channels * format.bits_per_sample / 8 &&
           format.samples_per_second >= rate_min && format.samples_per_second <= rate_max;
}

}  // namespace

// Amplitude falls tenfold per 20 dB: 0 gives 1.0, -600 about 0.5 and -2000 gives 0.1.
float gain_of(int32_t hundredths_db) { return std::pow(10.0f, static_cast<float>(hundredths_db) / 2000.0f); }

namespace {

// The devices not closed yet. A fatal report ends the process through exit(), which unwinds
// nothing: the devices still open are closed as it ends, before OpenAL Soft's own cleanup would
// complain about them after the report.
std::vector<openal_device_c*>& open_devices()
{
    static std::vector<openal_device_c*> devices;
    return devices;
}

// close() takes its device off the list, which moves this loop on; the list is read afresh each
// time because that erase would invalidate an iterator.
void close_open_devices()
{
    while (!open_devices().empty())
        open_devices().back()->close();
}

}  // namespace

openal_device_c::openal_device_c(ALCdevice* device_, openal_loopback_c* loopback_)
    : device(device_), loopback(loopback_ != nullptr), loopback_owner(loopback_)
{
    // The list is made before the handler is registered, so that it is still there when that runs.
    std::vector<openal_device_c*>& devices = open_devices();
    // A static initializer runs once, so the handler is registered with the first device only.
    [[maybe_unused]] static const bool closed_at_exit = std::atexit(close_open_devices) == 0;
    devices.push_back(this);
}

openal_device_c::~openal_device_c() { close(); }

// A second call finds device null and does nothing, so the destructor may follow a close at exit.
// The order matters: the platform forgets the device first, the context stops being current before
// it is destroyed, and the device closes last, once it has no context.
void openal_device_c::close()
{
    if (!device)
        return;
    auto& devices = open_devices();
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
    if (loopback_owner)
        loopback_owner->forget(this);
    loopback_owner = nullptr;
    if (context) {
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    alcCloseDevice(device);
    device = nullptr;
}

bool openal_device_c::bind()
{
    if (!context)
        return false;
    if (alcGetCurrentContext() != context && !alcMakeContextCurrent(context))
        return false;
    // AL keeps the first error until it is read, so clearing it here lets a later alGetError()
    // report only what was called after bind().
    alGetError();
    return true;
}

// The first call creates the context; later ones reset the device under it, so existing sources
// and buffers stay. A failed call returns before channels and rate change, and those keep
// describing the last accepted format.
bool openal_device_c::set_format(const wave_format_s& format)
{
    if (format.format_tag != wave_format_s::pcm || format.samples_per_second == 0 ||
        format.samples_per_second > static_cast<uint32_t>(INT32_MAX))
        return false;
    const ALCint frequency = static_cast<ALCint>(format.samples_per_second);
    // With the limiter off, a mix beyond full scale is not turned down as a whole.
    std::vector<ALCint> attributes = {ALC_FREQUENCY, frequency, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
    if (loopback) {
        // The mix leaves as floats and is rounded by render(), so a sample that goes through at unit
        // gain comes out exactly as it went in.
        const ALCenum layout = format.channels == 1 ? ALC_MONO_SOFT : format.channels == 2 ? ALC_STEREO_SOFT : 0;
        if (!layout || !alcIsRenderFormatSupportedSOFT(device, frequency, layout, ALC_FLOAT_SOFT))
            return false;
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, layout, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                             ALC_HRTF_SOFT, ALC_FALSE});
    }
    attributes.push_back(0);
    if (!context) {
        context = alcCreateContext(device, attributes.data());
        if (!context || !bind())
            return false;
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    } else if (!alcResetDeviceSOFT(device, attributes.data())) {
        return false;
    }
    channels = format.channels;
    rate = format.samples_per_second;
    return true;
}

bool openal_device_c::set_master_volume(int32_t hundredths_db)
{
    if (hundredths_db < volume_min || hundredths_db > volume_max || !bind())
        return false;
    alListenerf(AL_GAIN, gain_of(hundredths_db));
    return alGetError() == AL_NO_ERROR;
}

bool openal_device_c::commit()
{
    if (!bind())
        return false;
    alDeferUpdatesSOFT();
    listener = pending_listener;
    const listener_state_s& l = listener;
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, -l.velocity.z);
    // The default front (0, 0, 1) becomes (0, 0, -1), the way AL's own listener faces by default.
    const ALfloat orientation[6] = {l.front.x, l.front.y, -l.front.z, l.top.x, l.top.y, -l.top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    // Voices get the position as it was set, with z not negated.
    for (openal_voice_c* voice : voices)
        if (voice->is_3d())
            voice->commit(l.position);
    alProcessUpdatesSOFT();
    return alGetError() == AL_NO_ERROR;
}

void openal_device_c::remove_voice(openal_voice_c* voice)
{
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

std::unique_ptr<sound_primary_i> openal_device_c::create_primary(uint32_t flags)
{
    if (!(flags & buffer_primary))
        return nullptr;
    return std::make_unique<openal_primary_c>(*this, flags);
}

std::unique_ptr<sound_buffer_i> openal_device_c::create_buffer(const buffer_description_s& description,
                                                               const wave_format_s& format)
{
    const bool is_static = description.flags & buffer_static;
    const bool is_stream = description.flags & buffer_position_notify;
    // Exactly one of the two kinds must be asked for: both flags or neither is refused. 3D needs
    // one channel, since AL does not position stereo buffers.
    if (is_static == is_stream || (description.flags & buffer_primary) || description.size < buffer_size_min ||
        description.size > buffer_size_max || !is_playable(format) ||
        ((description.flags & buffer_control_3d) && format.channels != 1) || !bind())
        return nullptr;
    if (is_static) {
        auto buffer = std::make_unique<openal_static_buffer_c>(*this, description, format);
        return buffer->valid() ? std::move(buffer) : nullptr;
    }
    auto buffer = std::make_unique<openal_stream_buffer_c>(*this, description, format);
    return buffer->valid() ? std::move(buffer) : nullptr;
}

std::unique_ptr<sound_buffer_i> openal_device_c::duplicate(sound_buffer_i& original)
{
    // Only static buffers can be duplicated; for another kind the cast fails and the result is
    // null. The copy has a source of its own on the same sample, so nothing is uploaded.
    const auto* sample = dynamic_cast<const openal_static_buffer_c*>(&original);
    if (!sample || !bind())
        return nullptr;
    auto copy = std::make_unique<openal_static_buffer_c>(*sample);
    return copy->valid() ? std::move(copy) : nullptr;
}

std::unique_ptr<sound_event_i> openal_device_c::create_event() { return std::make_unique<openal_event_c>(); }

// `out` must hold frames * channels samples: 480 stereo frames write 960.
bool openal_device_c::render(int16_t* out, uint32_t frames)
{
    if (!loopback || !channels || !bind())
        return false;
    mix.resize(static_cast<size_t>(frames) * channels);
    alcRenderSamplesSOFT(device, mix.data(), static_cast<ALCsizei>(frames));
    for (size_t i = 0; i < mix.size(); ++i) {
        // A 16-bit sample s is s / 32768 as a float, so this brings it back; full scale 1.0 would
        // be 32768 and is clamped to 32767.
        const float value = std::nearbyint(mix[i] * 32768.0f);
        out[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
    return true;
}

/*
 * Wraps one AL source as a voice and turns the caller's volume, pan, frequency and 3D settings
 * into source properties. The first three reach AL at once, provided the buffer's description
 * allows them; the 3D settings wait in pending, written through the object buffer_3d() returns,
 * until commit() sends them. Volume and distance muting share the source's single gain, so both go
 * through apply_gain(). The setters bind the device first, while commit() and apply_gain() expect
 * its context to be current already. The two free functions supply frame upload and ring locking
 * for buffers built on a voice.
 */
#define AL_ALEXT_PROTOTYPES
#include "platform/openal_voice.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Where a pan puts the sound, in radians to the right of straight ahead: the angle whose
// equal-power split gives the channels the pan's ratio. The mixer's own panning law does the rest.
float azimuth_of(int32_t pan)
{
    // Pan is in hundredths of a decibel, and 2000 of them are a factor of ten in amplitude. Pan 0
    // gives ratio 1 and angle 0; pan 602 gives about 2 and 0.64 radians to the right; extreme pans
    // approach a quarter turn.
    const double ratio = std::pow(10.0, pan / 2000.0);  // right over left
    return static_cast<float>(2.0 * std::atan(ratio) - std::numbers::pi / 2.0);
}

bool is_distance(float d) { return std::isfinite(d) && d >= 0.0f; }
bool is_finite(const vec3_c& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Writes into the voice's own pending settings by reference, so it must not outlive the voice.
// Nothing is heard until the next commit(), and a refused value leaves the earlier one waiting.
class openal_buffer_3d_c : public sound_buffer_3d_i {
public:
    explicit openal_buffer_3d_c(openal_voice_c::placement_s& pending_) : pending(pending_) {}

    bool set_min_distance(float distance) override
    {
        if (!is_distance(distance))
            return false;
        pending.min_distance = distance;
        return true;
    }
    bool set_max_distance(float distance) override
    {
        if (!is_distance(distance))
            return false;
        pending.max_distance = distance;
        return true;
    }
    bool set_position(const vec3_c& position) override
    {
        if (!is_finite(position))
            return false;
        pending.position = position;
        return true;
    }
    bool set_velocity(const vec3_c& velocity) override
    {
        if (!is_finite(velocity))
            return false;
        pending.velocity = velocity;
        return true;
    }

private:
    openal_voice_c::placement_s& pending;
};

}  // namespace

bool upload_frames(ALuint buffer, const wave_format_s& format, bool widen, const unsigned char* bytes, size_t size)
{
    const size_t frame = format.block_align;
    // A trailing part of a frame is dropped: 10 bytes with frames of 4 upload 8. The frame size
    // must not be zero.
    const size_t whole = size / frame * frame;
    const auto rate = static_cast<ALsizei>(format.samples_per_second);
    const bool is_8_bit = format.bits_per_sample == 8;
    if (!widen) {
        const ALenum layout = format.channels == 1 ? (is_8_bit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                                   : (is_8_bit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        alBufferData(buffer, layout, bytes, static_cast<ALsizei>(whole), rate);
    } else {
        // Each mono frame is written twice, side by side. With frames of 2 bytes, the one at 6
        // lands at 12 and 14.
        std::vector<unsigned char> wide(whole * 2);
        for (size_t at = 0; at < whole; at += frame) {
            std::memcpy(wide.data() + 2 * at, bytes + at, frame);
            std::memcpy(wide.data() + 2 * at + frame, bytes + at, frame);
        }
        alBufferData(buffer, is_8_bit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16, wide.data(),
                     static_cast<ALsizei>(wide.size()), rate);
    }
    return alGetError() == AL_NO_ERROR;
}

sound_result_e lock_region(std::vector<unsigned char>& memory, uint32_t offset, uint32_t count, sound_lock_s* region)
{
    const auto size = static_cast<uint32_t>(memory.size());
    // With the count no larger than the memory, a region wraps at most once and its parts never
    // overlap. On failure the region is left untouched.
    if (offset >= size || count == 0 || count > size)
        return sound_result_e::failed;
    region->part1 = memory.data() + offset;
    // In 100 bytes, a lock of 30 at 80 gives 20 bytes there and 10 from the start. A lock that
    // fits gets a null second part of size 0.
    region->size1 = std::min(count, size - offset);
    region->part2 = region->size1 < count ? memory.data() : nullptr;
    region->size2 = count - region->size1;
    return sound_result_e::ok;
}

openal_voice_c::openal_voice_c(openal_device_c& device_, const buffer_description_s& description_,
                               const wave_format_s& format_)
    : device(device_), description(description_), format(format_)
{
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // A zero source marks a voice that could not be made, and the early return keeps it from
        // being added to the device.
        source = 0;
        return;
    }
    if (is_3d()) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, pending.min_distance);
        alSourcef(source, AL_MAX_DISTANCE, pending.max_distance);
    } else {
        // A sound without 3D control plays where the listener is, straight to the speakers.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    device.add_voice(this);
}

openal_voice_c::~openal_voice_c()
{
    device.remove_voice(this);
    if (source && device.bind())
        alDeleteSources(1, &source);
}

// Muting leaves the stored volume alone, so a volume set while muted takes effect once the voice
// is heard again.
void openal_voice_c::apply_gain() { alSourcef(source, AL_GAIN, muted ? 0.0f : gain_of(volume)); }

bool openal_voice_c::set_volume(int32_t hundredths_db)
{
    // Values out of range are refused, not clamped, and the stored volume changes only after the
    // context is bound.
    if (!(description.flags & buffer_control_volume) || hundredths_db < volume_min || hundredths_db > volume_max ||
        !device.bind())
        return false;
    volume = hundredths_db;
    apply_gain();
    return alGetError() == AL_NO_ERROR;
}

bool openal_voice_c::set_pan(int32_t pan)
{
    if (!(description.flags & buffer_control_pan) || pan < pan_left || pan > pan_right || !device.bind())
        return false;
    // Centred, the sound goes straight to the speakers; panned, through two virtual speakers turned
    // toward the louder side.
    const float azimuth = azimuth_of(pan);
    // Direct output bypasses the virtual speakers, so the angles below matter only while it is
    // off.
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, pan == 0 ? AL_TRUE : AL_FALSE);
    const float spread = static_cast<float>(std::numbers::pi / 6.0);
    // AL wants the left angle, then the right, counter-clockwise from the front, so a turn to the
    // right is subtracted. Centred they are plus and minus 30 degrees; pan 602 puts them near
    // -0.12 and -1.17 radians, both right of centre.
    const ALfloat angles[2] = {spread - azimuth, -spread - azimuth};
    alSourcefv(source, AL_STEREO_ANGLES, angles);
    return alGetError() == AL_NO_ERROR;
}

bool openal_voice_c::set_frequency(uint32_t hz)
{
    // The value for the original frequency bypasses the range check.
    if (!(description.flags & buffer_control_frequency) ||
        (hz != frequency_original && (hz < frequency_min || hz > frequency_max)) || !device.bind())
        return false;
    // Pitch is relative to the sample's own rate: 44100 Hz on a 22050 Hz sample gives 2.0.
    const float pitch = hz == frequency_original ? 1.0f : static_cast<float>(hz) / format.samples_per_second;
    alSourcef(source, AL_PITCH, pitch);
    return alGetError() == AL_NO_ERROR;
}

std::unique_ptr<sound_buffer_3d_i> openal_voice_c::buffer_3d()
{
    // Callers must expect null from a voice made without 3D control.
    if (!is_3d())
        return nullptr;
    return std::make_unique<openal_buffer_3d_c>(pending);
}

void openal_voice_c::commit(const vec3_c& listener)
{
    const placement_s& p = pending;
    alSourcef(source, AL_REFERENCE_DISTANCE, p.min_distance);
    alSourcef(source, AL_MAX_DISTANCE, p.max_distance);
    // AL's z axis points backwards and the caller's forwards, so z changes sign in both position
    // and velocity.
    alSource3f(source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
    alSource3f(source, AL_VELOCITY, p.velocity.x, p.velocity.y, -p.velocity.z);
    const bool was_muted = muted;
    if (description.flags & buffer_mute_3d_at_max_distance) {
        // The distance is taken before the sign change, so the listener must be given in the
        // caller's axes too.
        const double dx = p.position.x - listener.x;
        const double dy = p.position.y - listener.y;
        const double dz = p.position.z - listener.z;
        // A voice exactly at its maximum distance is still heard.
        muted = std::sqrt(dx * dx + dy * dy + dz * dz) > p.max_distance;
    }
    // The gain is sent only when the muting changes.
    if (muted != was_muted)
        apply_gain();
}

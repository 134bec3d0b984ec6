/*
 * The base of the audio systems. A public setter first tests its switch in `flags` and then calls
 * the matching virtual apply_ method, so a derived system overrides the apply_ methods and need
 * not test the switch again. The defaults make no sound objects and report false.
 */
#include "audio/audio_system.h"

audio_system_c::audio_system_c(uint32_t flags_) : wave_cache_c(flags_ & audio_wave_cache), flags(flags_) {}

std::unique_ptr<sound_source_c> audio_system_c::create_source(const char*, uint8_t) { return nullptr; }

std::unique_ptr<sound_stream_c> audio_system_c::create_mp3_stream(const char*, float, int32_t, uint8_t)
{
    return nullptr;
}

bool audio_system_c::compact() { return false; }
void audio_system_c::dump(std::ostream&) const {}

bool audio_system_c::set_volume(float db) { return (flags & audio_control_volume) && apply_volume(db); }

bool audio_system_c::set_listener_position(const vec3_c& position)
{
    return (flags & audio_control_3d) && apply_listener_position(position);
}

bool audio_system_c::set_listener_velocity(const vec3_c& velocity)
{
    return (flags & audio_control_3d) && apply_listener_velocity(velocity);
}

bool audio_system_c::set_listener_orientation(const vec3_c& front, const vec3_c& top)
{
    return (flags & audio_control_3d) && apply_listener_orientation(front, top);
}

bool audio_system_c::commit() { return (flags & audio_control_3d) && apply_commit(); }

bool audio_system_c::apply_volume(float) { return false; }
bool audio_system_c::apply_listener_position(const vec3_c&) { return false; }
bool audio_system_c::apply_listener_velocity(const vec3_c&) { return false; }
bool audio_system_c::apply_listener_orientation(const vec3_c&, const vec3_c&) { return false; }
bool audio_system_c::apply_commit() { return false; }

int32_t hundredths_of_db(float db, int32_t low, int32_t high)
{
    const double value = static_cast<double>(db) * 100.0;
    // The test is negated so that a NaN, which fails every comparison, returns `low` and does not
    // reach the cast below.
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    // In range by now, so the cast cannot overflow: -6.025 dB is -602.5 hundredths and becomes
    // -602.
    return static_cast<int32_t>(value);
}

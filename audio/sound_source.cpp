/*
 * Checks each setting of a sound against its flags and keeps track of whether it plays. The public
 * setters test a flag and then call the matching virtual method, while play(), stop() and
 * stop_and_rewind() change the playing bit only when start() or halt() reports success. That bit
 * is private, so a sound that runs out by itself still counts as playing until one of the two stop
 * methods is called.
 */
#include "audio/sound_source.h"

// 3D wins over pan: a request for both, 0x04 | 0x08 = 0x0C, is kept as 0x08, and set_pan() then
// answers false.
sound_source_c::sound_source_c(uint8_t requested)
    : flags(requested & source_control_3d ? static_cast<uint8_t>(requested & ~source_control_pan) : requested)
{
}

void sound_source_c::dump(std::ostream& out) const
{
    // Indexed by bit number, so the order must match source_flags_e; flags of 0x21 print the first
    // and the last line.
    static constexpr const char* lines[] = {"Control: Frequency\n",     "Control: Volume\n",          "Control: Pan\n",
                                            "Control: 3D Parameters\n", "Mute At Maximum Distance\n", "Looping\n"};
    for (unsigned bit = 0; bit < 6; ++bit)
        if (flags & 1u << bit)
            out << lines[bit];
    if (is_playing())
        out << "Playing\n";
}

bool sound_source_c::set_frequency(int32_t hz) { return (flags & source_control_frequency) && apply_frequency(hz); }
bool sound_source_c::set_volume(float db) { return (flags & source_control_volume) && apply_volume(db); }
bool sound_source_c::set_pan(float db) { return (flags & source_control_pan) && apply_pan(db); }
bool sound_source_c::set_min_distance(float d) { return (flags & source_control_3d) && apply_min_distance(d); }
bool sound_source_c::set_max_distance(float d) { return (flags & source_control_3d) && apply_max_distance(d); }
bool sound_source_c::set_position(const vec3_c& v) { return (flags & source_control_3d) && apply_position(v); }
bool sound_source_c::set_velocity(const vec3_c& v) { return (flags & source_control_3d) && apply_velocity(v); }

bool sound_source_c::play()
{
    // A playing source is only rewound, and a failed rewind still answers true because the playing
    // bit is untouched.
    if (is_playing())
        rewind();
    else if (start())
        state |= state_playing;
    return is_playing();
}

bool sound_source_c::stop()
{
    // When halt() fails the bit stays set and the answer is false, so the call can be repeated.
    if (is_playing() && halt())
        state &= static_cast<uint8_t>(~state_playing);
    return !is_playing();
}

bool sound_source_c::stop_and_rewind()
{
    if (is_playing() && halt())
        state &= static_cast<uint8_t>(~state_playing);
    rewind();
    return !is_playing();
}

bool sound_source_c::apply_frequency(int32_t) { return false; }
bool sound_source_c::apply_volume(float) { return false; }
bool sound_source_c::apply_pan(float) { return false; }
bool sound_source_c::apply_min_distance(float) { return false; }
bool sound_source_c::apply_max_distance(float) { return false; }
bool sound_source_c::apply_position(const vec3_c&) { return false; }
bool sound_source_c::apply_velocity(const vec3_c&) { return false; }
bool sound_source_c::rewind() { return false; }
bool sound_source_c::start() { return false; }
bool sound_source_c::halt() { return false; }

// One playable sound: a static sample or a stream. Callers drive it only through the public
// operations, which check the capability flags the source was made with before touching the device:
// asking a source for something it was not made for does nothing and answers false.
#pragma once

#include "math/vec3.h"

#include <cstdint>
#include <ostream>

enum source_flags_e : uint8_t {
    source_control_frequency = 1u << 0,
    source_control_volume = 1u << 1,
    source_control_pan = 1u << 2,
    source_control_3d = 1u << 3,  // a 3D source never has pan control
    source_mute_at_max_distance = 1u << 4,
    source_looping = 1u << 5,
};

class sound_source_c {
public:
    explicit sound_source_c(uint8_t flags);
    virtual ~sound_source_c() = default;
    sound_source_c(const sound_source_c&) = delete;
    sound_source_c& operator=(const sound_source_c&) = delete;

    virtual int32_t channels() const = 0;
    virtual int32_t frequency() const = 0;
    virtual int32_t bits() const = 0;
    // One line per flag that is set, then "Playing" when playing.
    virtual void dump(std::ostream& out) const;

    bool set_frequency(int32_t hz);
    bool set_volume(float db);
    bool set_pan(float db);
    bool set_min_distance(float distance);
    bool set_max_distance(float distance);
    bool set_position(const vec3_c& position);
    bool set_velocity(const vec3_c& velocity);

    bool is_looping() const { return flags & source_looping; }
    bool is_playing() const { return state & state_playing; }
    uint8_t source_flags() const { return flags; }

    // Starts the sound; a playing sound starts again from the beginning and keeps playing. True
    // while it plays.
    bool play();
    // True once stopped.
    bool stop();
    // Stops (when playing) and goes back to the beginning in every case; true once stopped.
    bool stop_and_rewind();

protected:
    // The device side. The defaults do nothing and answer false.
    virtual bool apply_frequency(int32_t hz);
    virtual bool apply_volume(float db);
    virtual bool apply_pan(float db);
    virtual bool apply_min_distance(float distance);
    virtual bool apply_max_distance(float distance);
    virtual bool apply_position(const vec3_c& position);
    virtual bool apply_velocity(const vec3_c& velocity);
    virtual bool rewind();
    virtual bool start();
    virtual bool halt();

    uint8_t flags;

private:
    static constexpr uint8_t state_playing = 1u << 0;
    uint8_t state = 0;
};

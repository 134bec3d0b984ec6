// The audio system as the sound objects see it: where sources and streams come from, the master
// volume and the listener. Every audio system is also its own wave cache.
#pragma once

#include "audio/sound_source.h"
#include "audio/sound_stream.h"
#include "audio/wave_cache.h"
#include "math/vec3.h"

#include <cstdint>
#include <memory>
#include <ostream>

enum audio_system_flags_e : uint32_t {
    audio_wave_cache = 1u << 0,      // keep sample data in memory
    audio_control_volume = 1u << 1,  // the master volume can be set
    audio_control_3d = 1u << 2,      // a 3D listener exists
};

class audio_system_c : public wave_cache_c {
public:
    explicit audio_system_c(uint32_t flags);
    ~audio_system_c() override = default;

    // A source playing the wave file `name`; failure is fatal, so a system that can make sources
    // never gives none. The defaults of this interface make nothing.
    virtual std::unique_ptr<sound_source_c> create_source(const char* name, uint8_t source_flags);
    // The streamed music of the MP3 file `name` through a ring of `buffer_length` seconds in `blocks`.
    virtual std::unique_ptr<sound_stream_c> create_mp3_stream(const char* name, float buffer_length, int32_t blocks,
                                                              uint8_t source_flags);
    virtual bool compact();
    virtual void dump(std::ostream& out) const;

    // Master volume in decibels; needs the control-volume switch.
    bool set_volume(float db);
    // The listener's settings wait for commit(); all four need the control-3D switch.
    bool set_listener_position(const vec3_c& position);
    bool set_listener_velocity(const vec3_c& velocity);
    bool set_listener_orientation(const vec3_c& front, const vec3_c& top);
    // Applies the waiting settings of the listener and of every 3D source at once.
    bool commit();

protected:
    virtual bool apply_volume(float db);
    virtual bool apply_listener_position(const vec3_c& position);
    virtual bool apply_listener_velocity(const vec3_c& velocity);
    virtual bool apply_listener_orientation(const vec3_c& front, const vec3_c& top);
    virtual bool apply_commit();

    const uint32_t flags;
};

// Decibels to the device's hundredths, truncated toward zero and clamped (a value that is not a
// number counts as the low end).
int32_t hundredths_of_db(float db, int32_t low, int32_t high);

// The sound device as the audio system drives it: a mixer with static and streaming buffers, 3D
// placement with one deferred commit, and play-position signals. The engine owns these interfaces;
// the platform layer implements them. Units are the device's own: hundredths of a decibel, hertz,
// bytes, and left-handed coordinates (x right, y up, z forward).
#pragma once

#include "audio/wave_format.h"
#include "demo/window_handle.h"
#include "math/vec3.h"

#include <cstdint>
#include <memory>

// What a buffer is made for. The buffer cache compares descriptions field by field.
enum buffer_caps_e : uint32_t {
    buffer_primary = 1u << 0,
    buffer_static = 1u << 1,
    buffer_position_notify = 1u << 2,
    buffer_current_position2 = 1u << 3,
    buffer_control_3d = 1u << 4,
    buffer_control_volume = 1u << 5,
    buffer_control_frequency = 1u << 6,
    buffer_control_pan = 1u << 7,
    buffer_mute_3d_at_max_distance = 1u << 8,
};

struct buffer_description_s {
    uint32_t flags = 0;  // buffer_caps_e bits
    uint32_t size = 0;   // bytes
    bool operator==(const buffer_description_s&) const = default;
};

constexpr int32_t volume_min = -10000;  // hundredths of a decibel of attenuation
constexpr int32_t volume_max = 0;
constexpr int32_t pan_left = -10000;  // the right channel attenuated by 100 dB
constexpr int32_t pan_right = 10000;
constexpr uint32_t frequency_original = 0;  // the sample's own rate
constexpr uint32_t frequency_min = 100;
constexpr uint32_t frequency_max = 100000;

enum class sound_result_e { ok, lost, failed };

// A locked region: the program needs it in one piece, so a second part means it wrapped around.
struct sound_lock_s {
    void* part1 = nullptr;
    uint32_t size1 = 0;
    void* part2 = nullptr;
    uint32_t size2 = 0;
};

// An auto-reset signal the device raises; it starts lowered.
class sound_event_i {
public:
    virtual ~sound_event_i() = default;
    // Tests without waiting; finding the event raised also lowers it.
    virtual bool test() = 0;
};

// The play-position signals of a streaming buffer.
class sound_notify_i {
public:
    struct position_s {
        uint32_t offset;       // bytes from the start of the buffer
        sound_event_i* event;  // raised when the play position reaches the offset
    };
    virtual ~sound_notify_i() = default;
    // Registers the positions, replacing any earlier ones; the buffer must be stopped.
    virtual bool set_positions(const position_s* positions, uint32_t count) = 0;
};

// The 3D side of a buffer. Every setting waits for the listener's commit.
class sound_buffer_3d_i {
public:
    virtual ~sound_buffer_3d_i() = default;
    virtual bool set_min_distance(float distance) = 0;
    virtual bool set_max_distance(float distance) = 0;
    virtual bool set_position(const vec3_c& position) = 0;
    virtual bool set_velocity(const vec3_c& velocity) = 0;
};

// A secondary buffer: memory to fill and a voice that plays it.
class sound_buffer_i {
public:
    virtual ~sound_buffer_i() = default;
    // Writable memory for `count` bytes at `offset`; lost when the device dropped the memory.
    virtual sound_result_e lock(uint32_t offset, uint32_t count, sound_lock_s* region) = 0;
    // Ends a lock; `written` bytes from the start of the region now hold sound (0: none).
    virtual bool unlock(const sound_lock_s& region, uint32_t written) = 0;
    // Gets lost memory back, to be filled again; lost while the device cannot give it yet.
    virtual sound_result_e restore() = 0;
    // Plays from the current position, once or in a loop.
    virtual sound_result_e play(bool looping) = 0;
    virtual bool stop() = 0;
    virtual bool set_position(uint32_t offset) = 0;
    virtual bool set_volume(int32_t hundredths_db) = 0;
    virtual bool set_pan(int32_t hundredths_db) = 0;
    virtual bool set_frequency(uint32_t hz) = 0;
    // The 3D side, for a buffer made with 3D control; none otherwise.
    virtual std::unique_ptr<sound_buffer_3d_i> buffer_3d() = 0;
    // The notification side, for a buffer made with position notification; none otherwise.
    virtual std::unique_ptr<sound_notify_i> notify() = 0;
};

// The listener: its settings wait for commit(), which applies every waiting setting of the listener
// and of every 3D buffer at once.
class sound_listener_i {
public:
    virtual ~sound_listener_i() = default;
    virtual bool set_position(const vec3_c& position) = 0;
    virtual bool set_velocity(const vec3_c& velocity) = 0;
    virtual bool set_orientation(const vec3_c& front, const vec3_c& top) = 0;
    virtual bool commit() = 0;
};

// The mix output.
class sound_primary_i {
public:
    virtual ~sound_primary_i() = default;
    virtual bool set_format(const wave_format_s& format) = 0;
    virtual bool set_volume(int32_t hundredths_db) = 0;
    // The listener, for a primary buffer made with 3D control; none otherwise.
    virtual std::unique_ptr<sound_listener_i> listener() = 0;
};

// The device. Buffers, events and the primary buffer must go before the device does.
class sound_device_i {
public:
    virtual ~sound_device_i() = default;
    // Takes the device for the main window alone (none when the demo runs headless), so that the
    // primary format may be set.
    virtual bool set_cooperative_level(window_handle_t window) = 0;
    // `flags`: buffer_primary with buffer_control_volume and buffer_control_3d as asked.
    virtual std::unique_ptr<sound_primary_i> create_primary(uint32_t flags) = 0;
    virtual std::unique_ptr<sound_buffer_i> create_buffer(const buffer_description_s& description,
                                                          const wave_format_s& format) = 0;
    // A second buffer sharing the sample memory of a static buffer.
    virtual std::unique_ptr<sound_buffer_i> duplicate(sound_buffer_i& original) = 0;
    virtual std::unique_ptr<sound_event_i> create_event() = 0;
    // Asks the device to compact its sound memory; false where it has no such thing.
    virtual bool compact() = 0;
};

/*
 * Plays the part of the sound system in tests without making a sound. The platform opens a device,
 * the device creates the primary, buffers and events, and the sound objects share one state with
 * the test. Through that state the test sets switches and counters that make calls fail or report
 * lost memory, and reads back the log and the recorded settings. Constructing the platform
 * installs it in place of the current one, and destroying it puts the former one back.
 */
#include "tests/audio/fake_audio.h"

#include <algorithm>
#include <cstring>

namespace {

class fake_buffer_3d_c : public sound_buffer_3d_i {
public:
    fake_buffer_3d_c(std::shared_ptr<fake_state_s> state_, int id_) : state(std::move(state_)), id(id_) {}
    bool set_min_distance(float d) override { return note("min_distance", d); }
    bool set_max_distance(float d) override { return note("max_distance", d); }
    bool set_position(const vec3_c& v) override { return note("position", v.x, v.y, v.z); }
    bool set_velocity(const vec3_c& v) override { return note("velocity", v.x, v.y, v.z); }

private:
    // Writes three numbers whatever the setting, with zeros for the unused ones, so a minimum
    // distance of 2 on buffer 1 reads "1 min_distance 2.000000 0.000000 0.000000". The id is that
    // of the buffer this interface came from.
    bool note(const char* what, float a, float b = 0, float c = 0)
    {
        state->log.push_back(std::to_string(id) + " " + what + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                             std::to_string(c));
        return true;
    }
    std::shared_ptr<fake_state_s> state;
    int id;
};

// Refers to the buffer without owning it, so it must not be used after the buffer is gone.
class fake_notify_c : public sound_notify_i {
public:
    fake_notify_c(std::shared_ptr<fake_state_s> state_, fake_buffer_c& buffer_)
        : state(std::move(state_)), buffer(buffer_)
    {
    }
    bool set_positions(const position_s* positions, uint32_t count) override
    {
        if (state->refuse_positions)
            return false;
        // Replaces the earlier positions with a copy. A refusal returns before this and leaves the
        // old ones in place.
        buffer.positions.assign(positions, positions + count);
        return true;
    }

private:
    std::shared_ptr<fake_state_s> state;
    fake_buffer_c& buffer;
};

class fake_listener_c : public sound_listener_i {
public:
    explicit fake_listener_c(std::shared_ptr<fake_state_s> state_) : state(std::move(state_)) {}
    // The listener's settings reach the state at once and do not wait for commit, which only
    // counts its calls.
    bool set_position(const vec3_c& v) override { return (state->listener_position = v, true); }
    bool set_velocity(const vec3_c& v) override { return (state->listener_velocity = v, true); }
    bool set_orientation(const vec3_c& front, const vec3_c& top) override
    {
        state->listener_front = front;
        state->listener_top = top;
        return true;
    }
    bool commit() override { return ++state->commits, true; }

private:
    std::shared_ptr<fake_state_s> state;
};

class fake_primary_c : public sound_primary_i {
public:
    explicit fake_primary_c(std::shared_ptr<fake_state_s> state_) : state(std::move(state_)) {}
    bool set_format(const wave_format_s& format) override
    {
        // Recorded before the answer is given, so a test can see which format was asked for even
        // when it is refused.
        state->primary_format = format;
        return !state->refuse_format;
    }
    bool set_volume(int32_t hundredths_db) override
    {
        // Kept as a history, so a test can check each step of a volume change and not just the
        // last.
        state->master_volumes.push_back(hundredths_db);
        return true;
    }
    std::unique_ptr<sound_listener_i> listener() override
    {
        if (state->refuse_listener)
            return nullptr;
        state->has_listener = true;
        return std::make_unique<fake_listener_c>(state);
    }

private:
    std::shared_ptr<fake_state_s> state;
};

class fake_device_c : public sound_device_i {
public:
    explicit fake_device_c(std::shared_ptr<fake_state_s> state_) : state(std::move(state_)) {}
    bool set_cooperative_level(window_handle_t) override { return !state->refuse_cooperative; }
    std::unique_ptr<sound_primary_i> create_primary(uint32_t flags) override
    {
        state->primary_flags = flags;
        if (state->refuse_primary)
            return nullptr;
        return std::make_unique<fake_primary_c>(state);
    }
    std::unique_ptr<sound_buffer_i> create_buffer(const buffer_description_s& description,
                                                  const wave_format_s& format) override
    {
        // Like the real device, no buffer is empty.
        if (state->refuse_create || description.size == 0)
            return nullptr;
        ++state->created;
        // Filled with a value other than zero, so that memory nobody has written can be told from
        // written silence.
        auto memory = std::make_shared<std::vector<unsigned char>>(description.size, 0xee);
        // Created and duplicated buffers share one numbering: two created and then one duplicated
        // get 1, 2 and 3. A refused request uses up no number.
        return std::make_unique<fake_buffer_c>(state, state->created + state->duplicated, description, format, memory);
    }
    std::unique_ptr<sound_buffer_i> duplicate(sound_buffer_i& original) override
    {
        if (state->refuse_duplicate)
            return nullptr;
        ++state->duplicated;
        // The original must be one of these fakes. The duplicate shares its sample memory, so a
        // write through either is seen by both, and the memory lasts until the last of them is
        // gone. The playing state is not carried over.
        auto& from = static_cast<fake_buffer_c&>(original);
        return std::make_unique<fake_buffer_c>(state, state->created + state->duplicated, from.description, from.format,
                                               from.memory);
    }
    std::unique_ptr<sound_event_i> create_event() override
    {
        if (state->refuse_event)
            return nullptr;
        return std::make_unique<fake_event_c>();
    }
    bool compact() override { return true; }

private:
    std::shared_ptr<fake_state_s> state;
};

}  // namespace

// The body must use the member, because the parameter has been moved from by then. The list holds
// plain pointers in the order of creation.
fake_buffer_c::fake_buffer_c(std::shared_ptr<fake_state_s> state_, int id_, const buffer_description_s& description_,
                             const wave_format_s& format_, std::shared_ptr<std::vector<unsigned char>> memory_)
    : id(id_), description(description_), format(format_), memory(std::move(memory_)), state(std::move(state_))
{
    state->buffers.push_back(this);
}

// Takes the buffer off the list so that the state, which may outlive it, keeps no pointer to a
// destroyed object.
fake_buffer_c::~fake_buffer_c()
{
    auto& alive = state->buffers;
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

void fake_buffer_c::note(const std::string& what, int64_t value) const
{
    state->log.push_back(std::to_string(id) + " " + what + " " + std::to_string(value));
}

// Treats the memory as a ring. With 100 bytes, locking 50 at offset 80 gives 20 bytes from 80 and
// then 30 from the start; without a wrap the second part is null with size 0. The call is logged
// even if it fails, and the region is filled in only on success.
sound_result_e fake_buffer_c::lock(uint32_t offset, uint32_t count, sound_lock_s* region)
{
    note("lock", offset);
    // A counter of 2 makes the next two locks report lost memory and the third go through.
    // Restoring and playing have counters of their own.
    if (state->lost_locks > 0) {
        --state->lost_locks;
        return sound_result_e::lost;
    }
    const auto size = static_cast<uint32_t>(memory->size());
    // Since the count is at most the whole size, the wrapped part can never run past the offset
    // where the first part began.
    if (offset >= size || count > size)
        return sound_result_e::failed;
    region->part1 = memory->data() + offset;
    region->size1 = std::min(count, size - offset);
    region->part2 = region->size1 < count ? memory->data() : nullptr;
    region->size2 = count - region->size1;
    return sound_result_e::ok;
}

bool fake_buffer_c::unlock(const sound_lock_s&, uint32_t written)
{
    note("unlock", written);
    return true;
}

sound_result_e fake_buffer_c::restore()
{
    // Counts each attempt, including those that fail. Losses are used up first, and only then does
    // the switch for lasting failure decide.
    ++state->restores;
    if (state->lost_restores > 0) {
        --state->lost_restores;
        return sound_result_e::lost;
    }
    return state->restore_fails ? sound_result_e::failed : sound_result_e::ok;
}

sound_result_e fake_buffer_c::play(bool loop)
{
    note("play", loop);
    // A lost play leaves both flags as they were, so a buffer counts as playing only after a play
    // that succeeded.
    if (state->lost_plays > 0) {
        --state->lost_plays;
        return sound_result_e::lost;
    }
    playing = true;
    looping = loop;
    return sound_result_e::ok;
}

bool fake_buffer_c::stop()
{
    note("stop", 0);
    playing = false;
    return true;
}

bool fake_buffer_c::set_position(uint32_t offset)
{
    note("position", offset);
    return true;
}

bool fake_buffer_c::set_volume(int32_t hundredths_db)
{
    note("volume", hundredths_db);
    // The request is already in the log when it is refused, so a test can check what was
    // attempted.
    return !state->refuse_settings;
}

bool fake_buffer_c::set_pan(int32_t hundredths_db)
{
    note("pan", hundredths_db);
    return !state->refuse_settings;
}

bool fake_buffer_c::set_frequency(uint32_t hz)
{
    note("frequency", hz);
    return !state->refuse_settings;
}

std::unique_ptr<sound_buffer_3d_i> fake_buffer_c::buffer_3d()
{
    // As with notifications below, the interface is given only if the buffer was created with the
    // matching flag.
    if (state->refuse_3d || !(description.flags & buffer_control_3d))
        return nullptr;
    return std::make_unique<fake_buffer_3d_c>(state, id);
}

std::unique_ptr<sound_notify_i> fake_buffer_c::notify()
{
    if (state->refuse_notify || !(description.flags & buffer_position_notify))
        return nullptr;
    return std::make_unique<fake_notify_c>(state, *this);
}

// Reading the event also clears it: once raised it gives true a single time, then false until it
// is raised again.
bool fake_event_c::test()
{
    const bool was = raised;
    raised = false;
    return was;
}

// The bytes form 16-bit samples that count upwards, low byte first: 00 00, 01 00, 02 00. Byte 513
// is the high byte of sample 256 and so is 1. A test can tell from a value where in the stream it
// belongs, until the count wraps at 65536 samples.
unsigned char counting_decoder_c::byte_at(size_t index)
{
    const size_t sample = index / 2;
    return static_cast<unsigned char>(index % 2 ? sample >> 8 : sample);
}

// The pattern follows the total given so far, so it runs on unbroken however the reads are split.
// The last read may be short, and after it each read returns 0.
size_t counting_decoder_c::read(void* destination, size_t count)
{
    const size_t n = std::min(count, total_bytes - given);
    auto* out = static_cast<unsigned char*>(destination);
    for (size_t i = 0; i < n; ++i)
        out[i] = byte_at(given + i);
    given += n;
    return n;
}

// Installing returns the platform that was there before. Nested fakes must therefore be destroyed
// in reverse order.
fake_audio_platform_c::fake_audio_platform_c() : previous(set_audio_platform(this)) {}

fake_audio_platform_c::~fake_audio_platform_c() { set_audio_platform(previous); }

std::unique_ptr<sound_device_i> fake_audio_platform_c::open_device()
{
    if (state->refuse_open)
        return nullptr;
    return std::make_unique<fake_device_c>(state);
}

std::unique_ptr<mp3_decoder_i> fake_audio_platform_c::create_mp3_decoder()
{
    auto decoder = std::make_unique<counting_decoder_c>(music_bytes, music_stereo, music_rate);
    // The caller owns the decoder, so this pointer is good only for as long as the caller keeps
    // it.
    last_decoder = decoder.get();
    return decoder;
}

/*
 * Binds a sound source to one device buffer. create_buffer() turns the source's flags into a
 * buffer description, takes a buffer from the system and fills it; the apply_ methods, start() and
 * halt() then act on that buffer and give false while there is none. The bytes come from the
 * derived class through read_data(), so create_buffer() may run only once that class can supply
 * them. When the device has lost the memory, fill() and start() restore it and try once more.
 */
#include "audio/dsound_buffer.h"

#include "audio/audio_system.h"
#include "audio/dsound_system.h"
#include "core/error.h"
#include "core/module_tags.h"

#include <chrono>
#include <cstring>
#include <thread>

dsound_buffer_c::dsound_buffer_c(dsound_system_c& system_) : sound_source_c(0), system(system_) {}

dsound_buffer_c::~dsound_buffer_c() { release(); }

void dsound_buffer_c::release()
{
    // The 3D interface was obtained from the buffer, so it goes first. A second call finds both
    // pointers empty and does nothing.
    buffer_3d.reset();
    if (buffer)
        system.release_buffer(std::move(buffer));
}

void dsound_buffer_c::create_buffer(const char* name, const wave_format_s& format, uint32_t size, bool streaming)
{
    release();
    // A 3D source gives up pan control. The bit is cleared in `flags` itself, before the
    // description is built from it.
    if (flags & source_control_3d)
        flags = static_cast<uint8_t>(flags & ~source_control_pan);

    buffer_description_s description;
    description.flags = (streaming ? buffer_position_notify : buffer_static) | buffer_current_position2;
    if (flags & source_control_3d)
        description.flags |= buffer_control_3d;
    if (flags & source_control_volume)
        description.flags |= buffer_control_volume;
    if (flags & source_control_frequency)
        description.flags |= buffer_control_frequency;
    if (flags & source_control_pan)
        description.flags |= buffer_control_pan;
    if (flags & source_mute_at_max_distance)
        description.flags |= buffer_mute_3d_at_max_distance;
    description.size = size;

    buffer = system.get_buffer(name, format, description);
    if (flags & source_control_3d) {
        buffer_3d = buffer->buffer_3d();
        if (!buffer_3d) {
            release();
            fatal(module_audio_ds, name, "Could not set 3D parameters of the sound!");
        }
    }
    buffer_size = size;
    // A stream loops whatever its flags say, because its ring is refilled while it plays.
    play_looping = (flags & source_looping) || streaming;
    // 8-bit PCM samples are unsigned with their midpoint at 128; wider ones are signed around 0.
    silence = format.bits_per_sample == 8 ? 128 : 0;
    if (!fill(0, 0)) {
        release();
        fatal(module_audio_ds, name, "Could not write to the sound buffer!");
    }
}

bool dsound_buffer_c::restore()
{
    for (;;) {
        switch (buffer->restore()) {
        case sound_result_e::ok: return true;
        // This break leaves only the switch, so the loop asks again after the wait.
        case sound_result_e::lost: std::this_thread::sleep_for(std::chrono::milliseconds(10)); break;
        case sound_result_e::failed: return false;
        }
    }
}

bool dsound_buffer_c::fill(uint32_t offset, uint32_t count, uint32_t* got)
{
    if (got)
        *got = 0;
    if (!buffer)
        return false;
    // An empty range at offset 0 means everything, so a caller with nothing to write there must
    // skip the call, as dsound_stream_c::update() does for its wrapped part.
    if (offset == 0 && count == 0)
        count = buffer_size;
    sound_lock_s region;
    sound_result_e locked = buffer->lock(offset, count, &region);
    if (locked == sound_result_e::lost) {
        if (!restore())
            return false;
        locked = buffer->lock(offset, count, &region);
    }
    if (locked != sound_result_e::ok)
        return false;
    // The range has to come back in one piece; callers split ranges that run past the end of the
    // buffer.
    if (region.size1 < count) {
        buffer->unlock(region, 0);
        return false;
    }
    const uint32_t given = read_data(region.part1, count);
    // Clamped so that count - n below cannot wrap. With count 4096 and 1000 bytes given, 3096
    // bytes of silence follow and `got` is 1000.
    const uint32_t n = given < count ? given : count;
    std::memset(static_cast<unsigned char*>(region.part1) + n, silence, count - n);
    buffer->unlock(region, count);
    if (got)
        *got = n;
    return true;
}

bool dsound_buffer_c::apply_frequency(int32_t hz)
{
    if (!buffer)
        return false;
    uint32_t value = frequency_original;
    // The limits are compared as signed numbers, so a negative hz gives frequency_min; as unsigned
    // it would look huge and give frequency_max.
    if (hz != 0)
        value = hz < static_cast<int32_t>(frequency_min)   ? frequency_min
                : hz > static_cast<int32_t>(frequency_max) ? frequency_max
                                                           : static_cast<uint32_t>(hz);
    return buffer->set_frequency(value);
}

bool dsound_buffer_c::apply_volume(float db)
{
    return buffer && buffer->set_volume(hundredths_of_db(db, volume_min, volume_max));
}

bool dsound_buffer_c::apply_pan(float db)
{
    return buffer && buffer->set_pan(hundredths_of_db(db, pan_left, pan_right));
}

bool dsound_buffer_c::apply_min_distance(float distance) { return buffer_3d && buffer_3d->set_min_distance(distance); }
bool dsound_buffer_c::apply_max_distance(float distance) { return buffer_3d && buffer_3d->set_max_distance(distance); }
bool dsound_buffer_c::apply_position(const vec3_c& position) { return buffer_3d && buffer_3d->set_position(position); }
bool dsound_buffer_c::apply_velocity(const vec3_c& velocity) { return buffer_3d && buffer_3d->set_velocity(velocity); }

bool dsound_buffer_c::rewind() { return buffer && buffer->set_position(0); }

bool dsound_buffer_c::start()
{
    if (!buffer)
        return false;
    sound_result_e played = buffer->play(play_looping);
    if (played == sound_result_e::lost) {
        // Restoring brings back the memory but not its contents, so the buffer is filled again
        // before the second play().
        if (!restore() || !fill(0, 0))
            return false;
        played = buffer->play(play_looping);
    }
    return played == sound_result_e::ok;
}

bool dsound_buffer_c::halt() { return buffer && buffer->stop(); }

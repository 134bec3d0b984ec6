/*
 * Opens the sound device and makes sources and their buffers on it. The constructor goes from
 * device to cooperative level, primary buffer, format and listener, each step needing the earlier
 * ones. A source gets its memory from get_buffer() and hands it back through release_buffer().
 * Meanwhile `buffers` remembers the buffers that were made anew, without owning them, so that a
 * later request for the same static sample can be met by a duplicate.
 */
#include "audio/dsound_system.h"

#include "audio/audio_platform.h"
#include "audio/dsound_mp3_stream.h"
#include "audio/dsound_source.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "demo/demo_object.h"

dsound_system_c::dsound_system_c(window_handle_t window, int32_t channels, int32_t frequency, int32_t bits,
                                 uint32_t flags_)
    : audio_system_c(flags_)
{
    audio_platform_i* platform = current_audio_platform();
    device = platform ? platform->open_device() : nullptr;
    if (!device)
        fatal(module_audio_ds, "Couldn't initialize the sound device!");
    // DirectSound wants the cooperative level set before the primary buffer's format is changed.
    if (!device->set_cooperative_level(window))
        fatal(module_audio_ds, "Couldn't set cooperative level for a DirectSound object!");

    uint32_t primary_flags = buffer_primary;
    if (flags & audio_control_volume)
        primary_flags |= buffer_control_volume;
    if (flags & audio_control_3d)
        primary_flags |= buffer_control_3d;
    primary = device->create_primary(primary_flags);
    if (!primary)
        fatal(module_audio_ds, "Couldn't create primary sound buffer!");

    const auto field = [](int64_t value) { return static_cast<uint16_t>(value); };
    wave_format_s format;
    format.format_tag = wave_format_s::pcm;
    format.channels = field(channels);
    format.samples_per_second = static_cast<uint32_t>(frequency);
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes per block, and at 44100 Hz 176400 bytes per second.
    // Both products are formed in 64 bits so that large arguments do not overflow an int.
    format.block_align = field(int64_t{channels} * bits / 8);
    format.bytes_per_second = static_cast<uint32_t>(int64_t{frequency} * format.block_align);
    format.bits_per_sample = field(bits);
    if (!primary->set_format(format))
        fatal(module_audio_ds, "Couldn't set primary sound buffer format!");

    if (flags & audio_control_3d) {
        listener = primary->listener();
        if (!listener)
            fatal(module_audio_ds, "Couldn't set 3D parameters of listener!");
    }
}

dsound_system_c::~dsound_system_c()
{
    // Sources return their buffers through a reference to this system, so they have to be
    // destroyed before it. Duplicates have no entry and are not noticed here.
    if (buffers.count() > 0)
        warning(module_audio_ds, "Sound buffer cache is not empty!");
    buffers.destroy_all();
}

std::unique_ptr<sound_source_c> dsound_system_c::create_source(const char* name, uint8_t source_flags)
{
    const error_c context(module_audio_ds, name, error_oom_context);
    return std::make_unique<dsound_source_c>(*this, name, source_flags);
}

std::unique_ptr<sound_stream_c> dsound_system_c::create_mp3_stream(const char* name, float buffer_length,
                                                                   int32_t blocks, uint8_t source_flags)
{
    const error_c context(module_audio_ds, name, error_oom_context);
    return std::make_unique<dsound_mp3_stream_c>(*this, name, buffer_length, blocks, source_flags);
}

bool dsound_system_c::compact() { return device->compact(); }

std::unique_ptr<sound_buffer_i> dsound_system_c::find_duplicate(const char* name, const wave_format_s& format,
                                                                const buffer_description_s& description)
{
    for (const cache_entry_c& entry : buffers) {
        // Format and description must be equal as well, so a sample asked for with other control
        // flags cannot share this entry's buffer.
        if (!equal_nocase(entry.name.c_str(), name) || !(entry.format == format) || !(entry.description == description))
            continue;
        std::unique_ptr<sound_buffer_i> copy = device->duplicate(*entry.buffer);
        // Null is no error here: get_buffer() then makes a new buffer.
        if (!copy)
            return nullptr;
        // A duplicate plays at the sample's own settings, whatever the original was set to.
        if ((description.flags & buffer_control_frequency) && !copy->set_frequency(frequency_original))
            return nullptr;
        // A setting is reset only where the buffer has that control. DirectSound refuses to set a
        // control that was not asked for, and a refusal here would throw the copy away.
        if ((description.flags & buffer_control_volume) && !copy->set_volume(volume_max))
            return nullptr;
        if ((description.flags & buffer_control_pan) && !copy->set_pan(0))
            return nullptr;
        return copy;
    }
    return nullptr;
}

std::unique_ptr<sound_buffer_i> dsound_system_c::get_buffer(const char* name, const wave_format_s& format,
                                                            const buffer_description_s& description)
{
    // Only static buffers are shared. A stream rewrites its buffer while it plays, so it needs
    // memory of its own.
    if (description.flags & buffer_static)
        if (std::unique_ptr<sound_buffer_i> copy = find_duplicate(name, format, description))
            return copy;
    std::unique_ptr<sound_buffer_i> buffer = device->create_buffer(description, format);
    if (!buffer)
        fatal(module_audio_ds, name, "Could not create sound buffer!");
    // The caller owns the buffer and the entry keeps a plain pointer, so the buffer must come back
    // through release_buffer(); otherwise the entry would be left pointing at a deleted buffer.
    buffers.append(new cache_entry_c(name, format, description, buffer.get()));
    return buffer;
}

void dsound_system_c::release_buffer(std::unique_ptr<sound_buffer_i> buffer)
{
    // Entries are matched by the buffer's address. A duplicate matches none and is simply
    // destroyed with the parameter. When the original goes first, its duplicates live on, but the
    // next request for the sample makes a new buffer.
    for (cache_entry_c& entry : buffers)
        if (entry.buffer == buffer.get()) {
            buffers.unlink(&entry);
            delete &entry;
            // The loop must end here, as its iterator stands on the deleted entry.
            break;
        }
}

bool dsound_system_c::apply_volume(float db)
{
    // The master volume is the primary buffer's volume, a control it was given under the same
    // switch that set_volume() tests.
    return primary->set_volume(hundredths_of_db(db, volume_min, volume_max));
}

// The listener exists only with the control-3D switch. These methods use it without a null test
// and rely on the public setters and commit() having tested that switch, so they must not be
// called directly.
bool dsound_system_c::apply_listener_position(const vec3_c& position) { return listener->set_position(position); }
bool dsound_system_c::apply_listener_velocity(const vec3_c& velocity) { return listener->set_velocity(velocity); }

bool dsound_system_c::apply_listener_orientation(const vec3_c& front, const vec3_c& top)
{
    return listener->set_orientation(front, top);
}

bool dsound_system_c::apply_commit() { return listener->commit(); }

void dsound_system_c::dump(std::ostream& out) const
{
    out << "DIRECTSOUND AUDIO\n";
    if (flags & audio_control_volume)
        out << "Control: Volume\n";
    if (flags & audio_control_3d)
        out << "Control: 3D Parameters\n";
    out << '\n';
    dump_cache(out);
    // Sums the sizes of the remembered buffers; duplicates add nothing, as they share that memory.
    size_t bytes = 0;
    for (const cache_entry_c& entry : buffers)
        bytes += entry.description.size;
    out << "\nDirectSound Buffer Cache: " << kilobytes(bytes) << " kB, " << buffers.count() << " buffer(s)\n";
    for (const cache_entry_c& entry : buffers)
        out << '"' << entry.name.c_str() << "\", " << entry.format.channels << '/' << entry.format.samples_per_second
            << '/' << entry.format.bits_per_sample << ", " << kilobytes(entry.description.size) << " kB\n";
}

/*
 * Ties the playback of one music stream to the lifetime of an event. The object opens the stream
 * and owns it; a PLAY event borrows it by reference, starts it when constructed, refills it
 * through update() and stops and rewinds it when destroyed. Events of one object share that
 * stream, so adding a second PLAY event rewinds the music already playing, and the end of either
 * event stops it for both.
 */
#include "audio/mp3_stream_object.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "demo/demo.h"

using mp3_stream_object_c = sound_sys_object_c::mp3_stream_object_c;

mp3_stream_object_c::mp3_stream_object_c(const char* given_name, const char* file, audio_system_c& system,
                                         float buffer_length, int32_t blocks)
    : event_owner_c(given_name), stream(system.create_mp3_stream(file, buffer_length, blocks, 0))
{
    // The methods below dereference the stream without a test, so construction must not complete
    // with a null one.
    if (!stream)
        fatal(module_demo, file, "Out of memory!");
}

// The stream is a member of this class and would be destroyed before the inherited event list,
// leaving the event destructors to stop a dead stream.
mp3_stream_object_c::~mp3_stream_object_c() { events.destroy_all(); }

std::unique_ptr<demo_object_c::demo_event_c> mp3_stream_object_c::create_event(demo_c& demo, const char* event_name,
                                                                               const char* type, const getcommand_c&)
{
    if (equal_nocase(type, "PLAY"))
        return std::make_unique<play_event_c>(event_name, demo.now(), *stream);
    return nullptr;
}

size_t mp3_stream_object_c::memory_used() const { return event_owner_c::memory_used() + stream->memory_used(); }

void mp3_stream_object_c::dump(std::ostream& out) const
{
    out << "SOUND_SYS.MP3_STREAM Object \"" << name.c_str() << "\"\nEvents: " << events.count() << "\n\n";
    stream->dump(out);
    events.dump_each(out);
}

mp3_stream_object_c::play_event_c::play_event_c(const char* event_name, float created, sound_stream_c& stream_)
    : demo_event_c(event_name, created), stream(stream_)
{
    stream.play();
}

mp3_stream_object_c::play_event_c::~play_event_c() { stream.stop_and_rewind(); }

bool mp3_stream_object_c::play_event_c::update(float) { return stream.update(); }

void mp3_stream_object_c::play_event_c::dump(std::ostream& out) const
{
    out << "SOUND_SYS.MP3_STREAM.PLAY Event \"" << name.c_str() << "\"\n";
}

std::unique_ptr<demo_object_c> make_mp3_stream_object(sound_sys_object_c& owner, demo_c&, const char* name,
                                                      const getcommand_c& params)
{
    // With the defaults, a ring of 0.5 seconds in 32 blocks makes each block about 15.6 ms long.
    return std::make_unique<sound_sys_object_c::mp3_stream_object_c>(name, params.get_string(3), owner.audio(),
                                                                     params.get_float("BUFFER_LENGTH", "BUFLEN", 0.5f),
                                                                     params.get_int("BLOCKS", "BLKS", 32));
}

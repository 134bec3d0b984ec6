// The music: an "MP3_STREAM" object of the sound object, and its "PLAY" event, which starts the music
// when it is added and lives exactly as long as the music plays.
#pragma once

#include "audio/sound_stream.h"
#include "audio/sound_sys_object.h"
#include "demo/event_owner.h"

#include <memory>

class sound_sys_object_c::mp3_stream_object_c : public event_owner_c<demo_object_c> {
public:
    class play_event_c;

    // Opens the music `file` through `system` in a ring of `buffer_length` seconds in `blocks`.
    mp3_stream_object_c(const char* name, const char* file, audio_system_c& system, float buffer_length,
                        int32_t blocks);
    // The events go first: destroying one stops the stream.
    ~mp3_stream_object_c() override;

    size_t memory_used() const override;
    void dump(std::ostream& out) const override;

protected:
    std::unique_ptr<demo_object_c::demo_event_c> create_event(demo_c& demo, const char* name, const char* type,
                                                              const getcommand_c& params) override;

private:
    std::unique_ptr<sound_stream_c> stream;
};

class sound_sys_object_c::mp3_stream_object_c::play_event_c : public demo_object_c::demo_event_c {
public:
    // Starts the music.
    play_event_c(const char* name, float created, sound_stream_c& stream);
    // Stops the music and goes back to the start of its ring.
    ~play_event_c() override;

    // Refills the ring; false once the music has played out.
    bool update(float time) override;
    void dump(std::ostream& out) const override;

private:
    sound_stream_c& stream;
};

// "AddObject NAME MP3_STREAM FILE [BUFFER_LENGTH|BUFLEN=0.5] [BLOCKS|BLKS=32]" on a sound object: the row
// of a sound object's child table.
std::unique_ptr<demo_object_c> make_mp3_stream_object(sound_sys_object_c& owner, demo_c& demo, const char* name,
                                                      const getcommand_c& params);

// The sound object and the music object as demo scripts drive them.
#include "audio/mp3_stream_object.h"
#include "audio/sound_sys_object.h"
#include "demo/demo.h"
#include "platform/installed_loopback.h"
#include "tests/audio/fake_audio.h"
#include "tests/audio/music_reference.h"
#include "tests/support/demo_test_types.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// Runs short demo scripts that create a sound object, hang music objects and play events below it,
// and checks what reaches the device, what the demo dumps and which mistakes are fatal. The two
// tables are all the demo knows of: one root type, which accepts one child type. Starting a demo
// runs its script up to the first wait, and each later frame call carries it on until it answers
// false. The fixture's tests use a fake device and a counting decoder, while the last test plays a
// real MP3 file through the loopback mixer.
const sound_child_type_s sound_children[] = {{"MP3_STREAM", make_mp3_stream_object}};
const object_type_s sound_types[] = {dsound_audio_type(sound_children)};

class sound_object_test : public ::testing::Test {
protected:
    // The content is no MP3. The counting decoder opens any file that is not empty, so the bytes
    // only have to exist.
    sound_object_test() { scratch.write("music.mp3", std::string(3000, 'm')); }
    // The demo goes before the platform, clock and directory it was started with. Being the last
    // member it would go first in any case, an order to keep when members are added.
    ~sound_object_test() override { demo.reset(); }

    void start(const std::string& script)
    {
        scratch.write("test.dem", "DEMO\n" + script);
        // Without this the new demo would be built while the old one still held its device and
        // buffers, because the assignment destroys the old demo only after the new one is
        // complete.
        demo.reset();
        demo = std::make_unique<demo_c>(nullptr, "test.dem", clock, sound_types);
    }
    std::string dump() const
    {
        std::ostringstream out;
        demo->dump(out);
        return out.str();
    }
    fake_state_s& device() { return *platform.state; }

    scratch_dir_c scratch;
    working_dir_c inside{scratch.path()};
    fake_clock_c clock;
    fake_audio_platform_c platform;
    std::unique_ptr<demo_c> demo;
};

}  // namespace

TEST_F(sound_object_test, the_sound_object_opens_the_device_as_the_script_says)
{
    struct case_s {
        const char* parameters;
        wave_format_s format;
        uint32_t primary_flags;
    };
    // The empty case pins the defaults: stereo, 22050 Hz, 16 bits and no controls. The others show
    // that short and long parameter names both work, that any non-zero value such as 2 or -1
    // switches a control on, and that the wave cache leaves the primary buffer's flags alone.
    const case_s cases[] = {
        {"", wave_format_s::make_pcm(2, 22050, 16), buffer_primary},
        {"CH=1 FREQ=44100 BITS=8 CACHE=1 CTRLVOL=1 CTRL3D=1", wave_format_s::make_pcm(1, 44100, 8),
         buffer_primary | buffer_control_volume | buffer_control_3d},
        {"CHANNELS=1 FREQUENCY=11025 CONTROL_VOLUME=2 CONTROL_3D_PARAMETERS=0", wave_format_s::make_pcm(1, 11025, 16),
         buffer_primary | buffer_control_volume},
        {"WAVE_CACHE=1 CTRL3D=-1", wave_format_s::make_pcm(2, 22050, 16), buffer_primary | buffer_control_3d},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.parameters);
        // The old demo must release its buffers while the state still lists them, before the next
        // statement replaces that state with a fresh one.
        demo.reset();
        *platform.state = fake_state_s{};
        start(std::string("AddObject Snd DSOUND_AUDIO ") + c.parameters + "\n");
        EXPECT_EQ(device().primary_format, c.format);
        EXPECT_EQ(device().primary_flags, c.primary_flags);
        EXPECT_EQ(device().has_listener, (c.primary_flags & buffer_control_3d) != 0);
        EXPECT_FALSE(demo->frame());  // nothing plays
    }
}

TEST_F(sound_object_test, music_objects_get_their_ring_and_the_demo_dumps_it_all)
{
    start("AddObject Snd DSOUND_AUDIO CTRLVOL=1\n"
          "Snd.AddObject Short MP3_STREAM music.mp3 BUFLEN=0.25 BLKS=8\n"
          "Snd.RemoveObject Short\n"
          "Snd.AddObject Music MP3_STREAM music.mp3\n"
          "Snd.Music.AddEvent Play PLAY\n");
    // The removed Short has given its buffer back, so the only one left belongs to Music.
    ASSERT_EQ(device().buffers.size(), 1u);
    // Half a second of 44100 Hz 16-bit stereo is 88200 bytes. A 32nd of that, cut to whole 4-byte
    // frames, is 2756, and 32 such blocks make 88192.
    EXPECT_EQ(device().buffers[0]->description.size, 88192u);
    // The log outlives the buffer. For Short, 0.25 s is 44100 bytes, an eighth of it cut to whole
    // frames is 5512, and eight blocks make 44096.
    EXPECT_NE(std::find(device().log.begin(), device().log.end(), "1 unlock 44096"), device().log.end());
    // The system's and the stream's own texts are pinned in their suites; here, how the objects
    // frame them.
    std::ostringstream system;
    dynamic_cast<sound_sys_object_c&>(*demo->find_object("Snd")).audio().dump(system);
    std::ostringstream stream;
    demo->find_object("Snd.Music")->dump(stream);
    const std::string music_header = "SOUND_SYS.MP3_STREAM Object \"Music\"\nEvents: 1\n\n";
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    ASSERT_EQ(stream.str().rfind(music_header, 0), 0u) << stream.str();
    EXPECT_NE(stream.str().find("\nBlocks: 32\n\nSOUND_SYS.MP3_STREAM.PLAY Event \"Play\"\n"), std::string::npos)
        << stream.str();
    EXPECT_EQ(system.str().rfind("DIRECTSOUND AUDIO\nControl: Volume\n", 0), 0u) << system.str();
    EXPECT_EQ(dump(), "DEMO \"test.dem\" (89 kb)\nObjects: 1 (89 kb)\n\nSOUND_SYS Object \"Snd\"\nObjects: 1\n\n" +
                          system.str() + "\n" + stream.str());
}

TEST_F(sound_object_test, the_play_event_starts_the_music_and_removing_it_stops_it_at_once)
{
    // A million bytes last over five seconds at 176400 bytes a second, so the music cannot end by
    // itself within the one second waited. Removing an event that does not exist is no error,
    // unlike removing an unknown object.
    platform.music_bytes = 1000000;
    start("AddObject Snd DSOUND_AUDIO\n"
          "Snd.AddObject Music MP3_STREAM music.mp3\n"
          "Snd.Music.AddEvent Play PLAY\n"
          "Snd.Music.RemoveEvent NotThere\n"
          "WaitFor 1\n"
          "Snd.Music.RemoveEvent Play\n");
    fake_buffer_c& ring = *device().buffers[0];
    EXPECT_TRUE(ring.playing);
    EXPECT_TRUE(demo->frame());
    // Only the frame that removes the event is left in the log: a stop and a rewind, with no lock
    // that would mean another refill.
    device().log.clear();
    clock.ms += 1000;
    EXPECT_FALSE(demo->frame());
    EXPECT_FALSE(ring.playing);
    EXPECT_EQ(device().log, (std::vector<std::string>{"1 stop 0", "1 position 0"}));
}

TEST_F(sound_object_test, script_mistakes_are_fatal)
{
    struct case_s {
        const char* line;
        const char* module;
        const char* object;
        const char* message;
    };
    // Each line follows two valid ones that create Snd and Music. Type names must match in full,
    // so MP3_STREAMS is unknown, and a missing file is reported by the file module instead of the
    // demo.
    const case_s cases[] = {
        {"Snd.AddObject Env AUDIO_ENV ambience SCENE=Renderer.Scene", "DEMO", "AUDIO_ENV", "Unknown object type!"},
        {"Snd.AddObject X MP3_STREAMS music.mp3", "DEMO", "MP3_STREAMS", "Unknown object type!"},
        {"Snd.Music.AddEvent P STOP", "DEMO", "STOP", "Unknown event type!"},
        {"Snd.Music.Pause", "DEMO", "Pause", "Unknown command!"},
        {"Snd.Louder", "DEMO", "Louder", "Unknown command!"},
        {"Snd.RemoveObject Nope", "DEMO", "Nope", "Object not found!"},
        {"Snd.Nope.AddEvent P PLAY", "DEMO", "Nope", "Object not found!"},
        {"Snd.AddObject M MP3_STREAM missing.mp3", "FSHELL", "missing.mp3", "File does not exist!"},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FATAL(start(std::string("AddObject Snd DSOUND_AUDIO\nSnd.AddObject Music MP3_STREAM music.mp3\n") +
                           c.line + "\n"),
                     c.module, c.object, c.message);
    }
}

TEST(sound_demo_test, the_end_of_the_music_ends_the_play_event_and_the_demo)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    const char* const name = "l3-he_44khz.mp3";
    const std::string file = read_whole_file(shared_test_data(std::string("mp3/") + name));
    const decoded_s music = decode(file);
    // The script opens the device at 44100 Hz and the loop renders 1764 frames for 40 ms, so both
    // rely on this rate.
    ASSERT_EQ(music.rate, 44100u);
    const double music_seconds = static_cast<double>(music.samples.size()) / music.channels / music.rate;

    scratch_dir_c scratch;
    working_dir_c inside(scratch.path());
    scratch.write(name, file);
    scratch.write("music.dem", std::string("DEMO\n"
                                           "AddObject Snd DSOUND_AUDIO FREQ=44100\n"
                                           "Snd.AddObject Music MP3_STREAM ") +
                                   name + "\nSnd.Music.AddEvent Play PLAY\n");
    installed_loopback_c loopback;
    fake_clock_c clock;
    {
        demo_c demo(nullptr, "music.dem", clock, sound_types);
        // 25 frames per second: each frame mixes its 40 ms, then the demo runs the frame.
        std::vector<int16_t> mix(1764 * 2);
        double ended = 0;
        // The limit stands for 40 seconds. If the demo never finishes, ended stays 0 and the check
        // against the music's length fails.
        for (int frame = 1; frame < 1000; ++frame) {
            // Mixing comes before the demo's frame, so the stream finds the play position already
            // moved on when it refills.
            ASSERT_TRUE(loopback.render(mix.data(), 1764));
            clock.ms += 40;
            if (!demo.frame()) {
                ended = frame * 0.04;
                break;
            }
        }
        EXPECT_GE(ended, music_seconds);
        // The end may come late by one of the ring's 32 blocks, 0.5 / 32 s, and by one 40 ms
        // frame, with a millisecond for rounding.
        EXPECT_LE(ended, music_seconds + 0.5 / 32 + 0.04 + 0.001);
        std::ostringstream out;
        demo.dump(out);
        // The play event has removed itself at the end of the music, while the music object stays.
        EXPECT_NE(out.str().find("SOUND_SYS.MP3_STREAM Object \"Music\"\nEvents: 0\n"), std::string::npos);
        EXPECT_EQ(out.str().find("Playing"), std::string::npos);
    }
}

// The sound system and its sources against a device that remembers what it was asked.
#include "audio/dsound_system.h"
#include "tests/audio/fake_audio.h"
#include "tests/audio/wav_bytes.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace {

// Checks the sound system by the calls that reach a fake device. A test sets refusals or lost
// memory in the shared state, drives a system and its sources, then compares counters, buffer
// contents or the log, whose lines begin with the buffer's number in order of creation. The
// fixture supplies two files: 4096 bytes of 16-bit mono and 1024 bytes of 8-bit stereo. The
// scratch directory is the working directory, so sources are made by bare file name.
class sound_system_test : public ::testing::Test {
protected:
    sound_system_test()
    {
        scratch.write("boom.wav", pcm_wav(1, 22050, 16, std::string(4096, '\x11')));
        scratch.write("hiss.wav", pcm_wav(2, 11025, 8, std::string(1024, '\x22')));
    }

    fake_state_s& device() { return *platform.state; }
    // Needs at least one living buffer, since back() on an empty vector is undefined.
    fake_buffer_c& last_buffer() { return *device().buffers.back(); }
    // Hands over the log and leaves it empty, so each comparison sees only the calls made since
    // the previous one. Tests also call it just to drop what creating a source has logged.
    std::vector<std::string> take_log() { return std::exchange(device().log, {}); }

    scratch_dir_c scratch;
    working_dir_c inside{scratch.path()};
    fake_audio_platform_c platform;
};

constexpr uint8_t all_controls = source_control_frequency | source_control_volume | source_control_pan;

}  // namespace

TEST_F(sound_system_test, opens_the_device_with_the_asked_format_and_controls)
{
    {
        dsound_system_c plain(nullptr, 2, 22050, 16, 0);
        EXPECT_EQ(device().primary_flags, buffer_primary);
        EXPECT_EQ(device().primary_format, wave_format_s::make_pcm(2, 22050, 16));
        EXPECT_FALSE(device().has_listener);
        // Without the matching control flags the setters answer false and do not bother the
        // device, as the empty list of master volumes shows.
        EXPECT_FALSE(plain.set_volume(-6));
        EXPECT_FALSE(plain.set_listener_position({1, 2, 3}));
        EXPECT_FALSE(plain.commit());
        EXPECT_TRUE(device().master_volumes.empty());
    }
    dsound_system_c full(nullptr, 1, 44100, 8, audio_wave_cache | audio_control_volume | audio_control_3d);
    EXPECT_EQ(device().primary_flags, buffer_primary | buffer_control_volume | buffer_control_3d);
    EXPECT_EQ(device().primary_format, wave_format_s::make_pcm(1, 44100, 8));
    EXPECT_TRUE(device().has_listener);
    EXPECT_TRUE(full.set_listener_position({1, 2, 3}));
    EXPECT_TRUE(full.set_listener_velocity({4, 5, 6}));
    EXPECT_TRUE(full.set_listener_orientation({0, 0, 1}, {0, 1, 0}));
    EXPECT_TRUE(full.commit());
    EXPECT_EQ(device().listener_position.z, 3.0f);
    EXPECT_EQ(device().listener_velocity.x, 4.0f);
    EXPECT_EQ(device().listener_top.y, 1.0f);
    // The count runs over both systems, so a total of one also shows that the plain system's
    // commit never reached the device.
    EXPECT_EQ(device().commits, 1);
}

TEST_F(sound_system_test, every_opening_failure_is_fatal)
{
    const std::vector<std::pair<std::function<void(fake_state_s&)>, const char*>> cases = {
        {[](fake_state_s& s) { s.refuse_open = true; }, "Couldn't initialize the sound device!"},
        {[](fake_state_s& s) { s.refuse_cooperative = true; },
         "Couldn't set cooperative level for a DirectSound object!"},
        {[](fake_state_s& s) { s.refuse_primary = true; }, "Couldn't create primary sound buffer!"},
        {[](fake_state_s& s) { s.refuse_format = true; }, "Couldn't set primary sound buffer format!"},
        {[](fake_state_s& s) { s.refuse_listener = true; }, "Couldn't set 3D parameters of listener!"},
    };
    // The system is opened with 3D control in every case, because the listener is wanted only then
    // and its refusal could not show otherwise. A new platform for each case keeps one refusal
    // from leaking into the next.
    for (const auto& [refuse, message] : cases) {
        SCOPED_TRACE(message);
        fake_audio_platform_c fresh;
        refuse(*fresh.state);
        EXPECT_FATAL(dsound_system_c(nullptr, 2, 22050, 16, audio_control_3d), "AUDIO_DS", "", message);
    }
    // Having no platform at all must end in the same message as a device that refuses to open. The
    // installed platform is put back afterwards for the fixture.
    audio_platform_i* installed = set_audio_platform(nullptr);
    EXPECT_FATAL(dsound_system_c(nullptr, 2, 22050, 16, 0), "AUDIO_DS", "", "Couldn't initialize the sound device!");
    set_audio_platform(installed);
}

TEST_F(sound_system_test, master_volume_in_hundredths_of_a_decibel)
{
    dsound_system_c system(nullptr, 2, 22050, 16, audio_control_volume);
    // Decibels are multiplied by 100 and held between -10000 and 0, so -150 becomes -10000 and 3
    // becomes 0. The fraction of -1234.5 is dropped, and a value that is not a number counts as
    // silence.
    for (float db : {-6.0f, -150.0f, 3.0f, -12.345f, -0.0f, std::nanf("")})
        EXPECT_TRUE(system.set_volume(db));
    EXPECT_EQ(device().master_volumes, (std::vector<int32_t>{-600, -10000, 0, -1234, 0, -10000}));
}

TEST_F(sound_system_test, sources_of_one_sample_share_its_buffer)
{
    dsound_system_c system(nullptr, 2, 22050, 16, 0);
    auto first = system.create_source("boom.wav", source_control_volume | source_control_frequency);
    take_log();
    // The name matches whatever its case. With equal flags too, the system duplicates the first
    // buffer instead of creating one.
    auto second = system.create_source("BOOM.wav", source_control_volume | source_control_frequency);
    EXPECT_EQ(device().created, 1);
    EXPECT_EQ(device().duplicated, 1);
    // The duplicate starts at the sample's own settings, then is filled like any new buffer.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"2 frequency 0", "2 volume 0", "2 lock 0", "2 unlock 4096"}));

    // Sharing needs the same flags as well as the same file, so this source gets a buffer of its
    // own, as does the other file.
    auto other_flags = system.create_source("boom.wav", source_control_volume);
    auto other_file = system.create_source("hiss.wav", source_looping);
    EXPECT_EQ(device().created, 3);
    std::ostringstream dump;
    system.dump(dump);
    // The wave cache counts requests, three for boom.wav, and holds 0 kB because caching was not
    // asked for. The buffer cache lists only created buffers: 4 + 4 + 1 kB in three entries,
    // although the duplicate makes a fourth living one.
    EXPECT_EQ(dump.str(), "DIRECTSOUND AUDIO\n"
                          "\n"
                          "Wave Cache: 0 kB, 2 sample(s)\n"
                          "\"boom.wav\", 1/22050/16, 0 kB, 3 hit(s)\n"
                          "\"hiss.wav\", 2/11025/8, 0 kB, 1 hit(s)\n"
                          "\n"
                          "DirectSound Buffer Cache: 9 kB, 3 buffer(s)\n"
                          "\"boom.wav\", 1/22050/16, 4 kB\n"
                          "\"boom.wav\", 1/22050/16, 4 kB\n"
                          "\"hiss.wav\", 2/11025/8, 1 kB\n");

    // Releasing the first buffer made for a sample makes the cache forget it, even while its
    // duplicate plays on: the next source of that sample gets a buffer of its own.
    first.reset();
    auto third = system.create_source("boom.wav", source_control_volume | source_control_frequency);
    EXPECT_EQ(device().created, 4);
    EXPECT_EQ(device().duplicated, 1);
}

TEST_F(sound_system_test, a_duplicate_that_cannot_be_set_up_gives_way_to_a_new_buffer)
{
    dsound_system_c system(nullptr, 2, 22050, 16, 0);
    auto first = system.create_source("boom.wav", source_control_pan);
    // The duplicate is made but its pan cannot be set, so it is dropped and a second buffer is
    // created. That new buffer succeeds under the same refusal.
    device().refuse_settings = true;
    auto second = system.create_source("boom.wav", source_control_pan);
    device().refuse_settings = false;
    // Now the duplication itself is refused, which raises the created count to 3 and leaves the
    // duplicated count at 1.
    device().refuse_duplicate = true;
    auto third = system.create_source("boom.wav", source_control_pan);
    EXPECT_EQ(device().created, 3);
    EXPECT_EQ(device().duplicated, 1);
    // Three sources and three buffers: the duplicate that could not be set up has been released.
    EXPECT_EQ(device().buffers.size(), 3u);
}

TEST_F(sound_system_test, buffer_creation_failures_are_fatal_and_give_everything_back)
{
    dsound_system_c system(nullptr, 2, 22050, 16, 0);
    // The three refusals hit successive stages: creating the buffer, getting its 3D part, and
    // filling it. Each one is lifted before the next, so the message belongs to a single stage.
    device().refuse_create = true;
    EXPECT_FATAL(system.create_source("boom.wav", 0), "AUDIO_DS", "boom.wav", "Could not create sound buffer!");
    device().refuse_create = false;
    device().refuse_3d = true;
    EXPECT_FATAL(system.create_source("boom.wav", source_control_3d), "AUDIO_DS", "boom.wav",
                 "Could not set 3D parameters of the sound!");
    device().refuse_3d = false;
    // The lock reports lost memory and the restore then fails outright, so there is nothing left
    // to retry and the write error is fatal.
    device().lost_locks = 1;
    device().restore_fails = true;
    EXPECT_FATAL(system.create_source("boom.wav", 0), "AUDIO_DS", "boom.wav", "Could not write to the sound buffer!");
    // The second and third attempts had already made a buffer, which must be gone from the device
    // as well as from the cache.
    EXPECT_TRUE(device().buffers.empty());
    std::ostringstream dump;
    system.dump(dump);
    EXPECT_NE(dump.str().find("DirectSound Buffer Cache: 0 kB, 0 buffer(s)\n"), std::string::npos);
}

TEST_F(sound_system_test, operations_a_source_was_not_made_for_never_reach_the_device)
{
    dsound_system_c system(nullptr, 2, 22050, 16, 0);
    auto plain = system.create_source("boom.wav", 0);
    auto spatial = system.create_source("boom.wav", source_control_3d | source_control_pan);
    // 3D control wins over pan: the pan flag is dropped at creation, which is why set_pan is
    // refused further down. The system itself was opened without 3D control, yet the source's own
    // 3D settings work.
    EXPECT_EQ(spatial->source_flags(), source_control_3d);
    take_log();
    EXPECT_FALSE(plain->set_frequency(22050));
    EXPECT_FALSE(plain->set_volume(-3));
    EXPECT_FALSE(plain->set_pan(-3));
    EXPECT_FALSE(plain->set_min_distance(1));
    EXPECT_FALSE(plain->set_max_distance(10));
    EXPECT_FALSE(plain->set_position({1, 2, 3}));
    EXPECT_FALSE(plain->set_velocity({1, 2, 3}));
    EXPECT_FALSE(spatial->set_pan(-3));
    EXPECT_TRUE(take_log().empty());

    EXPECT_TRUE(spatial->set_min_distance(2));
    EXPECT_TRUE(spatial->set_position({1, 2, 3}));
    // The fake logs 3D values as three numbers, so a single distance is followed by two zeros.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"2 min_distance 2.000000 0.000000 0.000000",
                                                    "2 position 1.000000 2.000000 3.000000"}));
}

TEST_F(sound_system_test, settings_in_the_device_units)
{
    dsound_system_c system(nullptr, 2, 22050, 16, 0);
    auto source = system.create_source("boom.wav", all_controls);
    take_log();
    // Rates are held between 100 and 100000 Hz, so 50 and -5 both become 100. Zero is let through
    // unchanged, as it selects the sample's own rate.
    for (int32_t hz : {50, 200000, 0, 22050, -5})
        EXPECT_TRUE(source->set_frequency(hz));
    for (float db : {-12.5f, 1.0f, -200.0f})
        EXPECT_TRUE(source->set_volume(db));
    // Pan is clamped on both sides, to -10000 and 10000, while volume has 0 as its upper end.
    for (float db : {-200.0f, 200.0f, 0.5f, -0.07f})
        EXPECT_TRUE(source->set_pan(db));
    EXPECT_EQ(take_log(),
              (std::vector<std::string>{"1 frequency 100", "1 frequency 100000", "1 frequency 0", "1 frequency 22050",
                                        "1 frequency 100", "1 volume -1250", "1 volume 0", "1 volume -10000",
                                        "1 pan -10000", "1 pan 10000", "1 pan 50", "1 pan -7"}));
}

TEST_F(sound_system_test, play_stop_and_rewind)
{
    dsound_system_c system(nullptr, 2, 22050, 16, 0);
    auto once = system.create_source("boom.wav", 0);
    auto loop = system.create_source("hiss.wav", source_looping);
    take_log();
    // The sound is not playing yet, so only the position is set and no stop is sent.
    EXPECT_TRUE(once->stop_and_rewind());
    EXPECT_TRUE(once->play());
    EXPECT_TRUE(once->play());  // a playing sound starts again from the beginning
    EXPECT_TRUE(once->is_playing());
    EXPECT_TRUE(once->stop());
    // A second stop succeeds without a call to the device, hence the single stop in the log.
    EXPECT_TRUE(once->stop());
    EXPECT_FALSE(once->is_playing());
    EXPECT_TRUE(loop->play());
    EXPECT_TRUE(loop->stop_and_rewind());
    // The repeated play appears only as a move to position 0, because the buffer is already
    // running. The looping source passes 1 to play.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"1 position 0", "1 play 0", "1 position 0", "1 stop 0", "2 play 1",
                                                    "2 stop 0", "2 position 0"}));
}

TEST_F(sound_system_test, short_data_is_padded_with_silence)
{
    // The on-disk wave remembers the size of the file it first read; the file then shrinks, so the
    // buffer gets fewer bytes than it holds.
    for (const uint16_t bits : {8, 16}) {
        SCOPED_TRACE(bits);
        scratch.write("short.wav", pcm_wav(1, 8000, bits, "abcdefgh"));
        dsound_system_c system(nullptr, 2, 22050, 16, 0);
        // Holding this reference keeps the wave and its remembered size of 8 bytes alive while the
        // file is rewritten with 4.
        wave_ref keep(system, "short.wav");
        scratch.write("short.wav", pcm_wav(1, 8000, bits, "xyz!"));
        auto source = system.create_source("short.wav", 0);
        // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed and silent at
        // zero.
        const char silence = bits == 8 ? '\x80' : '\0';
        EXPECT_EQ(std::string(last_buffer().memory->begin(), last_buffer().memory->end()),
                  "xyz!" + std::string(4, silence));
    }
}

TEST_F(sound_system_test, lost_memory_is_restored_and_filled_again)
{
    dsound_system_c system(nullptr, 2, 22050, 16, audio_wave_cache);
    // The first lock finds the memory lost. Two restores answer lost and the third succeeds, which
    // makes the count of 3, and only then is the buffer locked again and filled.
    device().lost_locks = 1;
    device().lost_restores = 2;
    auto source = system.create_source("boom.wav", 0);
    EXPECT_EQ(device().restores, 3);
    EXPECT_EQ(last_buffer().memory->at(100), '\x11');

    // Wiping the memory by hand shows that the retry really writes the sample again: the log has a
    // lock and an unlock between the two plays.
    std::fill(last_buffer().memory->begin(), last_buffer().memory->end(), 0);
    take_log();
    device().lost_plays = 1;
    EXPECT_TRUE(source->play());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"1 play 0", "1 lock 0", "1 unlock 4096", "1 play 0"}));
    EXPECT_EQ(last_buffer().memory->at(100), '\x11');

    // Playing a sound that is already running only rewinds it, so without this stop the lost play
    // would never be met.
    source->stop();
    device().lost_plays = 1;
    // When the memory cannot be restored, play answers false instead of ending the program, and
    // the source does not count as playing.
    device().restore_fails = true;
    EXPECT_FALSE(source->play());
    EXPECT_FALSE(source->is_playing());
}

TEST_F(sound_system_test, source_dump)
{
    dsound_system_c system(nullptr, 2, 22050, 16, 0);
    auto source = system.create_source("boom.wav", source_control_3d | source_mute_at_max_distance | source_looping |
                                                       source_control_volume);
    // Starting the source first makes the Playing line appear in the dump.
    source->play();
    std::ostringstream dump;
    source->dump(dump);
    // The time is the length of one pass: 4096 bytes are 2048 frames of 16-bit mono, and 2048 /
    // 22050 is 0.0928798 s.
    EXPECT_EQ(dump.str(), "DIRECTSOUND SOURCE\n"
                          "Control: Volume\n"
                          "Control: 3D Parameters\n"
                          "Mute At Maximum Distance\n"
                          "Looping\n"
                          "Playing\n"
                          "Channels: 1\n"
                          "Frequency: 22050\n"
                          "Bits: 16\n"
                          "Size: 4 kB\n"
                          "Time: 0.0928798 s\n");
}

TEST_F(sound_system_test, buffers_still_out_when_the_system_goes_are_reported)
{
    std::string warnings;
    set_warning_output(&warnings, nullptr, nullptr);
    // Declared outside the block so that the buffer outlives the system, whose cache is then not
    // empty when it goes.
    std::unique_ptr<sound_buffer_i> kept;
    {
        dsound_system_c system(nullptr, 2, 22050, 16, 0);
        // The buffer is asked for directly by name, format and size, so no file called x.wav has
        // to exist.
        kept = system.get_buffer("x.wav", wave_format_s::make_pcm(1, 8000, 8), {buffer_static, 16});
    }
    // The warning output points at a local string, so it must be reset before that string goes out
    // of scope.
    set_warning_output(nullptr, nullptr, nullptr);
    EXPECT_EQ(warnings, format_report_line(false, "AUDIO_DS", nullptr, "Sound buffer cache is not empty!"));
}

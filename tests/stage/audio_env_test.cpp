// The audio environment: its script's commands and reports against a device that remembers every
// call, and what the mix sounds like on OpenAL Soft's loopback mixer.
#include "audio/dsound_system.h"
#include "stage/audio_env.h"
#include "tests/audio/fake_audio.h"
#include "tests/audio/loopback_fixture.h"
#include "tests/stage/sine_wav.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A scene built in place: the camera Cam at the origin looking along +z, and the objects the tests name.
struct test_scene_s {
    explicit test_scene_s(bool with_camera = true)
    {
        if (with_camera) {
            camera = new camera_c("Cam");
            scene.cameras.append(camera);
        }
        // Two objects share the name Ship on purpose, so that a sound can be attached to a name
        // that is not unique. Rock, at index 1, is the unambiguous one.
        for (const char* name : {"Ship", "Rock", "Ship"})
            scene.objects.append(new object_c(name));
    }
    // Goes by position in the list, since a name could not tell the two Ships apart. The index
    // must be from 0 to 2.
    object_c& object(int index) const
    {
        object_c* at = scene.objects.first();
        while (index-- > 0)
            at = at->next();
        return *at;
    }

    scene_c scene{"test"};
    // Stays null in a scene built without a camera.
    camera_c* camera = nullptr;
};

class audio_env_commands : public ::testing::Test {
protected:
    // 2205 samples at 22050 Hz last a tenth of a second, the length the dump test expects.
    audio_env_commands() { scratch.write("hum.wav", sine_wav(22050, 2205)); }

    // Puts the header in front of the script and builds a new scene and environment from it. The
    // returned reference, like the scene's objects, holds only until the next call, while the
    // device and its records carry on from one call to the next.
    audio_env_c& read(const std::string& script, bool with_camera = true)
    {
        scratch.write("env.aud", "AUDIOENV\n" + script);
        scene = std::make_unique<test_scene_s>(with_camera);
        env.reset();
        env = std::make_unique<audio_env_c>("env.aud", system, scene->scene);
        return *env;
    }
    fake_state_s& device() { return *platform.state; }
    std::vector<std::string> log_of(int buffer, const char* what) const
    {
        std::vector<std::string> lines;
        // The space after the number keeps buffer 1 from matching the lines of buffer 12. An empty
        // `what` picks every line of the buffer.
        const std::string prefix = std::to_string(buffer) + " " + what;
        for (const std::string& line : platform.state->log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    scratch_dir_c scratch;
    working_dir_c inside{scratch.path()};
    fake_audio_platform_c platform;
    // Declared after the fake platform, which has to be in place when the system is made, for its
    // calls to end up in the platform's records.
    dsound_system_c system{nullptr, 2, 22050, 16, audio_control_volume | audio_control_3d};
    std::unique_ptr<test_scene_s> scene;
    // Declared last and so destroyed first, while the scene and the sound system it was made with
    // still exist.
    std::unique_ptr<audio_env_c> env;
};

}  // namespace

TEST_F(audio_env_commands, fades_set_the_master_volume_only_inside_their_span)
{
    struct case_s {
        const char* line;
        std::vector<float> times;
        std::vector<int32_t> volumes;
    };
    // Volumes are in hundredths of a decibel and run evenly from start to end, both ends included.
    // In the first case the fade runs from 1 to 3 seconds and from -100 to -6 dB, so time 2 gives
    // -53 dB, or -5300, while times 0 and 4 set nothing. A plain FADE without volumes stays at
    // -100 dB throughout, and one that lasts 0 seconds sets nothing even at its own moment.
    const case_s cases[] = {
        {"AddProcess F1 FADE_IN TIME=2 DELAY=1 VOL=-6", {0, 1, 2, 3, 4}, {-10000, -5300, -600}},
        {"AddProcess F FADE_OUT T=4 VOLUME=-10", {0, 1, 2, 4, 5}, {-1000, -3250, -5500, -10000}},
        {"addprocess F fade T=2 D=2 STARTVOL=-20 ENDVOL=0", {1, 2, 3, 3.5f, 4, 9}, {-2000, -1000, -500, 0}},
        {"AddProcess F FADE T=1", {0, 0.5f, 1}, {-10000, -10000, -10000}},
        {"AddProcess F FADE T=0 D=1 STARTVOL=-3", {0, 1, 2}, {}},
        {"AddProcess F FADE_IN T=2\nAddProcess G FADE_IN T=2\nRemoveProcess F", {1}, {-5000}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.line);
        read(std::string(c.line) + "\n");
        // The device outlives the cases, so its record is emptied to leave only what this case's
        // updates set.
        device().master_volumes.clear();
        for (float time : c.times)
            env->update(time);
        EXPECT_EQ(device().master_volumes, c.volumes);
    }
}

TEST_F(audio_env_commands, sounds_start_at_their_delay_and_stop_and_rewind_after_their_time)
{
    read("AddBackgroundSound Wind hum.wav DELAY=5\n"
         "AddSoundSource Bell hum.wav PARENT=Rock TIME=4 DISTMIN=1 DISTMAX=9\n");
    ASSERT_EQ(device().buffers.size(), 2u);
    fake_buffer_c& wind = *device().buffers[0];
    fake_buffer_c& bell = *device().buffers[1];
    // The end of a sound's time still belongs to it: with TIME=4 the bell plays at 4.0 and is
    // stopped at 4.01.
    for (const float time : {0.0f, 4.0f}) {
        env->update(time);
        EXPECT_FALSE(wind.playing) << time;
        EXPECT_TRUE(bell.playing) << time;
    }
    // With the log emptied here, the bell's lines can be compared whole: first the stop, then the
    // rewind. It also leaves the start of the wind at 5 seconds as the only "play" that the wind
    // may show.
    device().log.clear();
    env->update(4.01f);
    EXPECT_FALSE(bell.playing);
    EXPECT_EQ(log_of(bell.id, ""),
              (std::vector<std::string>{std::to_string(bell.id) + " stop 0", std::to_string(bell.id) + " position 0"}));
    for (const float time : {5.0f, 100.0f, 1000.0f}) {
        env->update(time);
        EXPECT_TRUE(wind.playing) << time;
        EXPECT_FALSE(bell.playing) << time;
    }
    // A sound that keeps playing is not started again.
    EXPECT_EQ(log_of(wind.id, "play").size(), 1u);
    env->stop();
    EXPECT_FALSE(wind.playing);
    EXPECT_EQ(log_of(wind.id, "position 0").size(), 1u);
}

TEST_F(audio_env_commands, sources_are_made_with_the_capabilities_their_parameters_need)
{
    // Parameters are given in long and short spellings, such as DISTANCE_MIN and DISTMIN, to show
    // that both are read. Looping is on unless switched off, volume and pan control are asked for
    // only when the script sets them, and a sound on an object always gets 3D control and silence
    // beyond its maximum distance.
    read("AddBackgroundSound Plain hum.wav\n"
         "AddBackgroundSound Side hum.wav VOL=-3 PAN=-12.5 LOOP=0\n"
         "AddSoundSource Near hum.wav PARENT=Rock DISTANCE_MIN=2 DISTANCE_MAX=40 VOLUME=-6 LOOPING=0\n"
         "AddSoundSource Far hum.wav PARENT=Rock DISTMIN=3 DISTMAX=30\n");
    ASSERT_EQ(env->background.count(), 2);
    ASSERT_EQ(env->objects.count(), 2);
    const sound_source_c& plain = *env->background.first()->source;
    const sound_source_c& side = *env->background.last()->source;
    const sound_source_c& near = *env->objects.first()->source;
    const sound_source_c& far = *env->objects.last()->source;
    EXPECT_EQ(plain.source_flags(), source_looping);
    EXPECT_EQ(side.source_flags(), source_control_volume | source_control_pan);
    EXPECT_EQ(near.source_flags(), source_control_3d | source_mute_at_max_distance | source_control_volume);
    EXPECT_EQ(far.source_flags(), source_control_3d | source_mute_at_max_distance | source_looping);
    // Buffers are numbered in the order of the script's lines, so 1 is Side and 2 is Near.
    // Decibels reach the device as hundredths: -3 becomes -300 and a pan of -12.5 becomes -1250.
    const int side_id = device().buffers[1]->id;
    const int near_id = device().buffers[2]->id;
    EXPECT_EQ(log_of(side_id, "volume"), (std::vector<std::string>{std::to_string(side_id) + " volume -300"}));
    EXPECT_EQ(log_of(side_id, "pan"), (std::vector<std::string>{std::to_string(side_id) + " pan -1250"}));
    EXPECT_EQ(log_of(near_id, "volume"), (std::vector<std::string>{std::to_string(near_id) + " volume -600"}));
    EXPECT_EQ(log_of(near_id, "min_distance"),
              (std::vector<std::string>{std::to_string(near_id) + " min_distance 2.000000 0.000000 0.000000"}));
    EXPECT_EQ(log_of(near_id, "max_distance"),
              (std::vector<std::string>{std::to_string(near_id) + " max_distance 40.000000 0.000000 0.000000"}));
}

TEST_F(audio_env_commands, the_listener_and_positional_sounds_start_where_the_scene_puts_them_and_follow_it)
{
    read("AddListener Ear\nAddSoundSource Hum hum.wav PARENT=Rock DISTMIN=1 DISTMAX=50\n");
    const int hum = device().buffers[0]->id;
    object_c& rock = scene->object(1);
    rock.world_position = {1, 2, 3};
    scene->camera->world_position = {0, 0, -1};
    env->update(10);
    // The first update has no earlier moment: both are placed, standing still.
    EXPECT_TRUE(device().buffers[0]->playing);
    EXPECT_EQ(log_of(hum, "position "),
              (std::vector<std::string>{std::to_string(hum) + " position 1.000000 2.000000 3.000000"}));
    EXPECT_EQ(log_of(hum, "velocity"),
              (std::vector<std::string>{std::to_string(hum) + " velocity 0.000000 0.000000 0.000000"}));
    EXPECT_EQ(device().listener_position, (vec3_c{0, 0, -1}));
    EXPECT_EQ(device().listener_velocity, (vec3_c{}));
    EXPECT_EQ(device().commits, 1);
    // Emptied so that the counts below take in only what the later updates send.
    device().log.clear();

    rock.world_position = {3, 2, 3};
    scene->camera->world_position = {0, 0, 2};
    scene->camera->camera_rotation = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {}};  // turned to face +x
    env->update(10.5f);
    EXPECT_EQ(log_of(hum, "position "),
              (std::vector<std::string>{std::to_string(hum) + " position 3.000000 2.000000 3.000000"}));
    // Velocity is the distance moved over the time passed: the rock goes from x = 1 to 3 in half a
    // second, which makes 4, and the camera from z = -1 to 2, which makes 6. A repeated moment has
    // no time passed to divide by.
    EXPECT_EQ(log_of(hum, "velocity"),
              (std::vector<std::string>{std::to_string(hum) + " velocity 4.000000 0.000000 0.000000"}));
    EXPECT_EQ(device().listener_position, (vec3_c{0, 0, 2}));
    EXPECT_EQ(device().listener_velocity, (vec3_c{0, 0, 6}));
    // The third group of the camera's rotation comes out as the listener's front and the second as
    // its top.
    EXPECT_EQ(device().listener_front, (vec3_c{1, 0, 0}));
    EXPECT_EQ(device().listener_top, (vec3_c{0, 1, 0}));
    EXPECT_EQ(device().commits, 2);

    // The same moment again moves nothing; going back in time neither, it only resets the memory.
    env->update(10.5f);
    env->update(2);
    EXPECT_EQ(log_of(hum, "position ").size(), 1u);
    EXPECT_EQ(device().commits, 2);
}

TEST_F(audio_env_commands, a_sound_on_a_name_two_objects_carry_is_placed_on_both_and_removed_from_both)
{
    // The parent's name is matched without regard to case, so "ship" finds objects 0 and 2 and the
    // one command makes two sounds; with the one on Rock that is three.
    read("AddSoundSource Engine hum.wav PARENT=ship DISTMIN=1 DISTMAX=9\n"
         "AddSoundSource Other hum.wav PARENT=Rock DISTMIN=1 DISTMAX=9\n");
    ASSERT_EQ(env->objects.count(), 3);
    EXPECT_EQ(&env->objects.first()->parent, &scene->object(0));
    EXPECT_EQ(&env->objects.first()->next()->parent, &scene->object(2));
    read("AddSoundSource Engine hum.wav PARENT=Ship DISTMIN=1 DISTMAX=9\n"
         "AddSoundSource Other hum.wav PARENT=Rock DISTMIN=1 DISTMAX=9\n"
         "RemoveSoundSource ENGINE\n"
         "AddListener A\nAddListener B PARENT=cam\nRemoveListener a\n"
         "AddBackgroundSound W hum.wav\nAddBackgroundSound W hum.wav VOL=-1\nRemoveBackgroundSound w\n");
    ASSERT_EQ(env->objects.count(), 1);
    EXPECT_EQ(&env->objects.first()->parent, &scene->object(1));
    ASSERT_EQ(env->listeners.count(), 1);
    EXPECT_STREQ(env->listeners.first()->name.c_str(), "B");
    EXPECT_EQ(&env->listeners.first()->camera, scene->camera);
    // Unlike the sounds on objects, background sounds of one name go one at a time, the earliest
    // first. The volume flag below tells that the second W, the one with VOL, is still there.
    ASSERT_EQ(env->background.count(), 1);
    EXPECT_EQ(env->background.first()->source->source_flags(), source_looping | source_control_volume);
}

TEST_F(audio_env_commands, script_mistakes_are_fatal_reports)
{
    struct case_s {
        const char* script;
        const char* module;
        const char* object;
        const char* message;
    };
    // The object column holds the word at fault: the unknown command, the name that was not found
    // or the parameter that is missing. A missing parameter is reported by its long name, TIME or
    // DISTANCE_MAX, though the script may use the short one.
    const case_s cases[] = {
        {"PlaySound X", "AUDIO", "PlaySound", "Unknown command!"},
        {"AddProcess F SWELL T=1", "AUDIO", "SWELL", "Unknown process!"},
        {"AddProcess F FADE", "SCRIPT", "TIME", "Parameter not found!"},
        {"AddProcess F FADE T=1\nRemoveProcess G", "AUDIO", "G", "Process not found!"},
        {"AddListener L PARENT=Eye", "AUDIO", "Eye", "Camera not found!"},
        {"RemoveListener L", "AUDIO", "L", "Listener not found!"},
        {"AddSoundSource S hum.wav PARENT=Moon DISTMIN=1 DISTMAX=2", "AUDIO", "Moon", "Object not found!"},
        {"AddSoundSource S hum.wav DISTMIN=1 DISTMAX=2", "SCRIPT", "PARENT", "Parameter not found!"},
        {"AddSoundSource S hum.wav PARENT=Rock DISTMIN=1", "SCRIPT", "DISTANCE_MAX", "Parameter not found!"},
        {"RemoveSoundSource S", "AUDIO", "S", "Object not found!"},
        {"RemoveBackgroundSound B", "AUDIO", "B", "Background sound not found!"},
        {"AddBackgroundSound B missing.wav", "FSHELL", "missing.wav", "File does not exist!"},
        {"AddBackgroundSound B", "SCRIPT", "AddBackgroundSound", "Invalid number of parameters!"},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_FATAL(read(std::string(c.script) + "\n"), c.module, c.object, c.message);
    }
    // The header's letter case counts.
    scratch.write("lower.aud", "audioenv\n");
    EXPECT_FATAL(audio_env_c("lower.aud", system, scene->scene), "AUDIO", "lower.aud", "Unknown file format!");
    // A listener asked for no camera in a scene that has none has nothing to follow: the report
    // names the environment.
    EXPECT_FATAL(read("AddListener L\n", false), "AUDIO", "env.aud", "Camera not found!");
}

TEST_F(audio_env_commands, the_dump_lists_the_counts_then_every_item)
{
    read("AddProcess Up FADE_IN T=2 D=0.5 VOL=-6\nAddListener Ear\n"
         "AddSoundSource Hum hum.wav PARENT=Rock DISTMIN=1 DISTMAX=9\nAddBackgroundSound Wind hum.wav PAN=3\n");
    // Without an update no sound would have started, and the dump would lack its "Playing" lines.
    env->update(0);
    std::ostringstream out;
    env->dump(out);
    // The fade's end is its delay plus its length, 0.5 + 2 = 2.5 s. The 2205 samples of 16 bits
    // make 4410 bytes, shown as 4 kB.
    EXPECT_EQ(out.str(), "AUDIO ENVIRONMENT \"env.aud\"\nProcesses: 1\nListeners: 1\nObjects: 1\nBackground Sounds: 1\n"
                         "\nVOLUME FADE \"Up\"\nStart Time: 0.5 s\nEnd Time: 2.5 s\nStart Volume: -100 dB\n"
                         "End Volume: -6 dB\n"
                         "\nLISTENER \"Ear\"\n"
                         "\nAUDIO OBJECT \"Hum\"\nDIRECTSOUND SOURCE\nControl: 3D Parameters\n"
                         "Mute At Maximum Distance\nLooping\nPlaying\nChannels: 1\nFrequency: 22050\nBits: 16\n"
                         "Size: 4 kB\nTime: 0.1 s\n"
                         "\nBACKGROUND SOUND \"Wind\"\nDIRECTSOUND SOURCE\nControl: Pan\nLooping\nPlaying\n"
                         "Channels: 1\nFrequency: 22050\nBits: 16\nSize: 4 kB\nTime: 0.1 s\n");
}

namespace {

constexpr uint32_t rate = 48000;

class audio_env_mix : public loopback_fixture {
protected:
    audio_env_mix() { scratch.write("sine.wav", sine_wav(rate, rate)); }

    // Only the environment is made anew here; the scene belongs to the fixture, so objects and
    // camera keep the places a test gave them.
    audio_env_c& read(const std::string& script)
    {
        scratch.write("env.aud", "AUDIOENV\n" + script);
        env = std::make_unique<audio_env_c>("env.aud", system, scene.scene);
        return *env;
    }
    // The mixer glides to new settings: a tenth of a second after they were made, the next tenth.
    mix_s settled()
    {
        render(rate / 10);
        return render(rate / 10);
    }
    // Right over left in decibels, settled.
    double balance()
    {
        // Both channels come from the same stretch of sound, so the level of the sine itself
        // cancels out. The result is positive when the right side is louder.
        const mix_s mix = settled();
        return mix.level_db(1) - mix.level_db(0);
    }

    dsound_system_c system{nullptr, 2, rate, 16, audio_control_volume | audio_control_3d};
    test_scene_s scene;
    std::unique_ptr<audio_env_c> env;
};

}  // namespace

TEST_F(audio_env_mix, a_sound_on_an_object_to_the_right_is_louder_on_the_right_and_follows_it_across)
{
    read("AddListener Ear\nAddSoundSource Hum sine.wav PARENT=Rock DISTMIN=1 DISTMAX=100\n");
    object_c& rock = scene.object(1);
    std::vector<double> balances;
    float time = 0;
    // Five places from 8 to the right to 8 to the left, always 4 ahead. The time has to grow with
    // each step, because an update at a moment already seen moves nothing.
    for (float x = 8; x >= -8; x -= 4, time += 0.1f) {
        rock.world_position = {x, 0, 4};
        env->update(time);
        balances.push_back(balance());
    }
    // From its first moment the sound is where its object is, not in the middle.
    ASSERT_EQ(balances.size(), 5u);
    EXPECT_GT(balances.front(), 6.0);
    EXPECT_LT(balances.back(), -6.0);
    // Walked from the back, the balances must rise, which means they never rise on the way from
    // right to left.
    EXPECT_TRUE(std::is_sorted(balances.rbegin(), balances.rend())) << ::testing::PrintToString(balances);
}

TEST_F(audio_env_mix, a_sound_beyond_its_maximum_distance_is_silent)
{
    read("AddListener Ear\nAddSoundSource Hum sine.wav PARENT=Rock DISTMIN=1 DISTMAX=10\n");
    object_c& rock = scene.object(1);
    rock.world_position = {0, 0, 5};
    env->update(0);
    env->update(0.1f);
    const mix_s near = settled();
    EXPECT_GT(near.power(0), 0.0);
    rock.world_position = {0, 0, 20};
    env->update(0.2f);
    const mix_s far = settled();
    // Exactly zero is expected, not merely a low level: beyond DISTMAX the source is muted,
    // whereas fading with distance alone would leave some power.
    EXPECT_EQ(far.power(0) + far.power(1), 0.0);
}

TEST_F(audio_env_mix, a_background_sound_keeps_its_pan_wherever_the_listener_goes)
{
    read("AddListener Ear\nAddBackgroundSound Wind sine.wav PAN=-20\n");
    env->update(0);
    env->update(0.1f);
    const double before = balance();
    EXPECT_LT(before, -10.0);
    // Moving and turning the listener would shift any sound that has a place in the scene; a
    // background sound has none, so only its pan may count.
    scene.camera->world_position = {50, 0, -50};
    scene.camera->camera_rotation = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {}};
    env->update(0.2f);
    EXPECT_NEAR(balance(), before, 0.1);
}

TEST_F(audio_env_mix, halfway_through_a_fade_the_level_is_halfway_in_decibels)
{
    read("AddBackgroundSound Tone sine.wav\nAddProcess Down FADE T=2 STARTVOL=0 ENDVOL=-20\n");
    env->update(0);
    // Taken at the start of the fade, at 0 dB, so the checks below compare differences and the
    // loudness of the sine file does not matter. Rendering does not advance the fade, which goes
    // only by the time given to update.
    const double full = settled().level_db(0);
    env->update(1);
    // Halfway from 0 to -20 dB is -10 dB. A fade even in amplitude would stand at 0.55 there,
    // about -5.2 dB, and fail.
    EXPECT_NEAR(settled().level_db(0) - full, -10.0, 0.3);
    env->update(2);
    EXPECT_NEAR(settled().level_db(0) - full, -20.0, 0.3);
    env->update(3);  // after the fade nothing changes the volume again
    EXPECT_NEAR(settled().level_db(0) - full, -20.0, 0.3);
}

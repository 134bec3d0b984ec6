// The sound object's "AUDIO_ENV" child in a demo with a renderer's scene on an offscreen surface: its
// PLAY events and the environment times they run at, its dump and its reports; and the mix of a
// sounding object that crosses in front of the camera, frame by frame as a capture renders it.
#include "audio/mp3_stream_object.h"
#include "render/gl_renderer_object.h"
#include "scene/envelope.h"
#include "stage/audio_env_object.h"
#include "stage/scene_object.h"
#include "tests/audio/fake_audio.h"
#include "tests/audio/loopback_fixture.h"
#include "tests/render/offscreen_renderer.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/stage/sine_wav.h"
#include "tests/support/demo_test_types.h"
#include "tests/support/test_support.h"

#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

const renderer_child_type_s renderer_children[] = {{"SCENE", make_scene_object}};
const sound_child_type_s sound_children[] = {{"MP3_STREAM", make_mp3_stream_object},
                                             {"AUDIO_ENV", make_audio_env_object}};

// A demo with the renderer R, its scene S (the camera Cam at the origin looking along +z and the cube
// Bee 10 ahead), then the sound object Snd.
class audio_env_demo : public offscreen_video_test {
protected:
    void SetUp() override
    {
        offscreen_video_test::SetUp();
        scratch.write("cube.lwo", red_cube_lwo());
        scratch.write("scene.scn", "SCENE\nAddCamera Cam\nLoadObject Bee cube.lwo\nObjectPosition Bee {0 0 10}\n");
        scratch.write("hum.wav", sine_wav(rate, rate));
    }
    void TearDown() override { demo.reset(); }

    void start(const std::string& sound, const std::string& script)
    {
        scratch.write("test.dem", "DEMO\nAddObject R GL_RENDERER W=64 H=48\nR.AddObject S SCENE scene.scn\n"
                                  "AddObject Snd DSOUND_AUDIO FREQ=48000 " +
                                      sound + "\n" + script + "WaitFor 1000\n");
        demo.reset();
        demo = std::make_unique<demo_c>(&window, "test.dem", clock, types);
    }
    bool frame_at(double seconds)
    {
        clock.ms = static_cast<uint32_t>(seconds * 1000.0 + 0.5);
        return demo->frame();
    }
    demo_object_c& env_object() { return *demo->find_object("Snd")->find_child("Env"); }
    scene_c& scene() { return *dynamic_cast<scene_object_c&>(*demo->find_object("R")->find_child("S")).scene; }

    static constexpr uint32_t rate = 48000;
    offscreen_window_c window{64, 48};
    const object_type_s types[2] = {gl_renderer_type(gl_display_config_c{}, renderer_children),
                                    dsound_audio_type(sound_children)};
    scratch_dir_c scratch;
    working_dir_c here{scratch.path()};
    fake_clock_c clock;
    std::unique_ptr<demo_c> demo;
};

class audio_env_events : public audio_env_demo {
protected:
    fake_audio_platform_c platform;
};

}  // namespace

TEST_F(audio_env_events, the_play_event_maps_demo_time_onto_the_environment_and_stops_it_at_its_end)
{
    scratch.write("env.aud", "AUDIOENV\nAddProcess Down FADE T=100 STARTVOL=0 ENDVOL=-100\n"
                             "AddBackgroundSound Wind hum.wav\n");
    start("CTRLVOL=1", "Snd.AddObject Env AUDIO_ENV env.aud SCENE=R.S\nWaitFor 20\n"
                       "Snd.Env.AddEvent Play PLAY START=10 END=14\n");
    std::vector<int32_t>& volumes = platform.state->master_volumes;
    EXPECT_FALSE(frame_at(5));  // nothing plays before the event
    EXPECT_TRUE(volumes.empty());
    EXPECT_TRUE(frame_at(20));
    EXPECT_TRUE(frame_at(23));
    EXPECT_EQ(volumes, (std::vector<int32_t>{-1000, -1300}));
    ASSERT_EQ(platform.state->buffers.size(), 1u);
    EXPECT_TRUE(platform.state->buffers[0]->playing);
    std::ostringstream dump;
    env_object().dump(dump);
    const std::string text = dump.str();
    EXPECT_EQ(text.rfind("SOUND_SYS.AUDIO_ENV Object \"Env\"\nEvents: 1\n\nAUDIO ENVIRONMENT \"env.aud\"\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n\nSOUND_SYS.AUDIO_ENV.PLAY Event \"Play\"\nRelative Start Time: 10\n"
                        "Relative End Time: 14\n"),
              std::string::npos)
        << text;
    // Past its end the event runs the end's moment once more and goes, stopping every sound.
    EXPECT_FALSE(frame_at(25));
    EXPECT_EQ(volumes.back(), -1400);
    EXPECT_FALSE(platform.state->buffers[0]->playing);
}

TEST_F(audio_env_events, without_an_end_the_event_plays_until_it_is_removed)
{
    scratch.write("env.aud", "AUDIOENV\nAddBackgroundSound Wind hum.wav\n");
    start("", "Snd.AddObject Env AUDIO_ENV env.aud SCENE=r.s\nSnd.Env.AddEvent Play PLAY\n"
              "Snd.Env.RemoveEvent Nothing\nWaitFor 500\nSnd.Env.RemoveEvent PLAY\n");
    std::ostringstream dump;
    env_object().dump(dump);
    EXPECT_NE(dump.str().find("Relative Start Time: 0\n"), std::string::npos);
    EXPECT_EQ(dump.str().find("Relative End Time"), std::string::npos);
    EXPECT_TRUE(frame_at(400));
    EXPECT_TRUE(platform.state->buffers[0]->playing);
    EXPECT_FALSE(frame_at(500));
    EXPECT_FALSE(platform.state->buffers[0]->playing);
}

// The script may take the scene away while the environment still follows its camera and objects:
// the environment falls silent and its event ends, reading nothing of the scene that went.
TEST_F(audio_env_events, a_scene_removed_under_a_playing_environment_silences_it)
{
    scratch.write("env.aud",
                  "AUDIOENV\nAddListener Ear\nAddSoundSource Buzz hum.wav PARENT=Bee DISTMIN=2 DISTMAX=100\n");
    start("", "Snd.AddObject Env AUDIO_ENV env.aud SCENE=R.S\nSnd.Env.AddEvent Play PLAY\nWaitFor 2\n"
              "R.RemoveObject S\n");
    EXPECT_TRUE(frame_at(1));
    EXPECT_TRUE(platform.state->buffers[0]->playing);
    EXPECT_FALSE(frame_at(2));
    EXPECT_FALSE(platform.state->buffers[0]->playing);
    std::ostringstream dump;
    env_object().dump(dump);
    EXPECT_NE(dump.str().find("Events: 0\n"), std::string::npos);
}

TEST_F(audio_env_events, what_the_sound_object_and_the_environment_object_refuse)
{
    scratch.write("env.aud", "AUDIOENV\n");
    struct case_s {
        const char* line;
        const char* module;
        const char* object;
        const char* message;
    };
    const case_s cases[] = {
        {"Snd.AddObject E AUDIO_ENV env.aud SCENE=R", "DEMO", "R", "Object is not a scene!"},
        {"Snd.AddObject E AUDIO_ENV env.aud SCENE=R.T", "DEMO", "R.T", "Object not found!"},
        {"Snd.AddObject E AUDIO_ENV env.aud SCENE=Snd.Env", "DEMO", "Snd.Env", "Object not found!"},
        {"Snd.AddObject E AUDIO_ENV env.aud", "SCRIPT", "SCENE", "Parameter not found!"},
        {"Snd.AddObject E AUDIO_ENV missing.aud SCENE=R.S", "FSHELL", "missing.aud", "File does not exist!"},
        {"Snd.AddObject E AUDIO_ENV env.aud SCENE=R.S\nSnd.E.AddEvent P STOP", "DEMO", "STOP", "Unknown event type!"},
        {"Snd.AddObject E AUDIO_ENV env.aud SCENE=R.S\nSnd.E.Pause", "DEMO", "Pause", "Unknown command!"},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FATAL(start("", std::string(c.line) + "\n"), c.module, c.object, c.message);
    }
}

namespace {

class audio_env_capture : public audio_env_demo {
protected:
    installed_loopback_c loopback;
};

}  // namespace

// Frame k at k / fps, then 1 / fps seconds of the mix, as a capture renders a demo: the listener on
// the camera, the sound on the cube, the cube animated from 10 left of the camera to 10 right of it
// over two seconds (the motion is put on the loaded scene here, as a scene file that carries
// keyframes would).
TEST_F(audio_env_capture, a_sounding_object_crossing_the_camera_moves_the_balance_from_left_to_right)
{
    scratch.write("env.aud",
                  "AUDIOENV\nAddListener Ear\nAddSoundSource Buzz hum.wav PARENT=Bee DISTMIN=2 DISTMAX=100\n");
    start("CTRL3D=1", "Snd.AddObject Env AUDIO_ENV env.aud SCENE=R.S\nR.S.AddEvent Play PLAY\n"
                      "Snd.Env.AddEvent Play PLAY\n");
    object_c& bee = *scene().objects.first();
    auto motion = envelope_c::create(2, bee.channels(), 3);
    motion->keys[0].frame = 0;
    motion->keys[1].frame = 60;
    for (int k = 0; k < 2; ++k) {
        motion->keys[k].linear = true;
        motion->keys[k].values[0] = k == 0 ? -10.0f : 10.0f;
        motion->keys[k].values[2] = 10.0f;
    }
    auto* clock_30 = new animation_c("Motion");
    clock_30->last_frame = 60;
    clock_30->anim_flags = 0;
    clock_30->time_functions.append(motion.release());
    scene().animations.append(clock_30);

    constexpr int fps = 30;
    std::vector<double> balances;
    for (int k = 0; k <= 60; ++k) {
        frame_at(static_cast<double>(k) / fps);
        mix_s mix;
        mix.samples.resize(rate / fps * 2);
        ASSERT_TRUE(loopback.render(mix.samples.data(), rate / fps));
        balances.push_back(mix.level_db(1) - mix.level_db(0));
    }
    const auto mean = [&](size_t from, size_t to) {
        return std::accumulate(balances.begin() + from, balances.begin() + to, 0.0) / static_cast<double>(to - from);
    };
    EXPECT_LT(mean(5, 15), -6.0) << ::testing::PrintToString(balances);
    EXPECT_NEAR(mean(28, 33), 0.0, 3.0) << ::testing::PrintToString(balances);
    EXPECT_GT(mean(50, 61), 6.0) << ::testing::PrintToString(balances);
    for (size_t k = 10; k + 15 <= balances.size(); k += 10)
        EXPECT_LT(mean(k - 5, k + 5), mean(k + 5, k + 15)) << k << ::testing::PrintToString(balances);
}

// kesto-capture as its users run it: the frames it writes, read back with libpng, its notes and its
// exit codes.
#include "tests/stage/moving_cube_lws.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/child_process.h"
#include "tests/support/png_picture.h"
#include "tests/support/test_support.h"
#include "tests/tools/heavy_scene.h"
#include "tests/tools/tone_wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class kesto_capture : public ::testing::Test {
protected:
    // Runs the tool in the scratch directory; its exit code, with its standard error kept.
    int capture(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
    {
        child_process_c::options_s options = tool_options();
        options.env.insert(options.env.end(), env.begin(), env.end());
        std::vector<std::string> command{KESTO_CAPTURE};
        command.insert(command.end(), args.begin(), args.end());
        child_process_c tool(command, options);
        return tool.wait(120.0);
    }
    // The tool runs in the scratch directory with its standard error kept.
    child_process_c::options_s tool_options() const
    {
        child_process_c::options_s options;
        options.dir = scratch.path();
        // No display mode the user stored reaches a renderer without a size.
        options.env = {"XDG_CONFIG_HOME=" + (scratch.path() / "config").string()};
        options.stderr_path = scratch.path() / "stderr";
        return options;
    }
    std::string err() const { return read_whole_file(scratch.path() / "stderr"); }
    int frame_count(const std::string& dir) const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(scratch.path() / dir))
            count += entry.path().extension() == ".png";
        return count;
    }
    picture_s frame(const std::string& dir, int k) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", k);
        return read_png(scratch.path() / dir / name);
    }

    scratch_dir_c scratch;
};

// A flash peaking at 1 s and a blend ending at 2.5 s, over a frame counter, on a 64 × 48 screen.
const char* const flash_and_blend = "DEMO\n"
                                    "AddObject Renderer GL_RENDERER WIDTH=64 HEIGHT=48\n"
                                    "Renderer.AddObject Fps FPS_COUNTER\n"
                                    "Renderer.AddEvent Flash FLASH TIME=1 DELAY=1 COLOR={1 0.2 0.6}\n"
                                    "Renderer.AddEvent Blend BLEND TIME=0.5 DELAY=2 COLOR={0.2 1 0} STARTA=0 ENDA=1\n"
                                    "WaitFor 10\n";

}  // namespace

TEST_F(kesto_capture, frames_show_a_flash_at_its_peak_and_a_blend_at_its_end_exactly)
{
    scratch.write("show/show.dem", flash_and_blend);
    ASSERT_EQ(capture({"--fps", "10", "--seconds", "3", "--frames", "OUT", "show", "show.dem"}), 0) << err();
    // The blend retires in the frame at 2.6 s, the last in which anything ran.
    EXPECT_EQ(frame_count("OUT"), 27);
    const picture_s first = frame("OUT", 0);
    EXPECT_EQ(first.width, 64);
    EXPECT_EQ(first.height, 48);
    EXPECT_TRUE(first.all(0, 0, 0));
    EXPECT_FALSE(frame("OUT", 9).all(255, 51, 153));
    EXPECT_TRUE(frame("OUT", 10).all(255, 51, 153));
    EXPECT_TRUE(frame("OUT", 26).all(51, 255, 0));
    EXPECT_NE(err().find("27 frame(s) at 10 fps"), std::string::npos) << err();
}

TEST_F(kesto_capture, a_played_scene_shows_its_red_cube_in_the_middle_and_the_clear_colour_around_it)
{
    scratch.write("show/scenes/cube.lwo", red_cube_lwo());
    scratch.write("show/scenes/red.scn",
                  "SCENE\nAddCamera Cam\nCameraPosition Cam {0 0 -10}\nLoadObject Cube cube.lwo\n");
    scratch.write("show/show.dem", "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject Red SCENE scenes/red.scn\n"
                                   "Renderer.Red.AddEvent Play PLAY\nWaitFor 10\n");
    ASSERT_EQ(capture({"--size", "64x48", "--fps", "10", "--seconds", "2", "--frames", "OUT", "show", "show.dem"}), 0)
        << err();
    ASSERT_EQ(frame_count("OUT"), 20);
    const std::vector<int> red = {255, 0, 0};
    const std::vector<int> black = {0, 0, 0};
    for (int k : {0, 19}) {
        const picture_s picture = frame("OUT", k);
        ASSERT_EQ(picture.width, 64);
        EXPECT_EQ(picture.at(32, 24), red) << k;
        EXPECT_EQ(picture.at(28, 20), red) << k;
        for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}})
            EXPECT_EQ(picture.at(x, y), black) << k << ": " << x << ", " << y;
    }
}

// The cube of a LightWave scene included by a scene script moves as its keys say: from x = −2 to 2 in
// the first second, lifted by its parent null to y = 1; the light's flare glows where the light is.
TEST_F(kesto_capture, a_lightwave_scenes_cube_moves_across_the_frames_as_its_keys_say)
{
    scratch.write("show/scenes/cube.lwo", red_cube_lwo());
    scratch.write("show/scenes/moving.lws", moving_cube_lws());
    scratch.write("show/scenes/moving.scn", "SCENE\nIncludeScene moving.lws\n");
    scratch.write("show/show.dem", "DEMO\nAddObject Renderer GL_RENDERER\n"
                                   "Renderer.AddObject Moving SCENE scenes/moving.scn\n"
                                   "Renderer.Moving.AddEvent Play PLAY\nWaitFor 10\n");
    ASSERT_EQ(capture({"--size", "64x48", "--fps", "10", "--seconds", "1.05", "--frames", "OUT", "show", "show.dem"}),
              0)
        << err();
    ASSERT_EQ(frame_count("OUT"), 11);
    const std::vector<int> red = {255, 0, 0};
    const std::vector<int> black = {0, 0, 0};
    // On a 64 × 48 screen with zoom 3.2 the cube's centre at (x, 1, 0) is seen from 10 units at column
    // 32 + 7.68 x and row 16.3; its front face spans 17 pixels.
    struct {
        int frame;
        std::vector<std::pair<int, int>> red, black;
    } cases[] = {
        {0, {{16, 16}, {10, 10}}, {{32, 16}, {48, 16}, {16, 30}}},
        {5, {{32, 16}, {26, 22}}, {{16, 16}, {48, 16}, {32, 30}}},
        {10, {{48, 16}, {54, 10}}, {{32, 16}, {16, 16}, {48, 30}}},
    };
    for (const auto& c : cases) {
        const picture_s picture = frame("OUT", c.frame);
        ASSERT_EQ(picture.width, 64);
        for (const auto& [x, y] : c.red)
            EXPECT_EQ(picture.at(x, y), red) << c.frame << ": " << x << ", " << y;
        for (const auto& [x, y] : c.black)
            EXPECT_EQ(picture.at(x, y), black) << c.frame << ": " << x << ", " << y;
        // The flare glows at the light, seen at column 55 and row 39, and nowhere far from it.
        const std::vector<int> glow = picture.at(55, 39);
        for (const int channel : glow)
            EXPECT_GE(channel, 30) << c.frame;
        EXPECT_EQ(picture.at(55, 47), black) << c.frame;
    }
}

TEST_F(kesto_capture, seconds_cap_the_frames_and_an_unsized_renderer_takes_the_desktop)
{
    scratch.write("show/show.dem", "DEMO\nAddObject R GL_RENDERER\nR.AddEvent In FADE_IN TIME=10\nWaitFor 20\n");
    ASSERT_EQ(capture({"--size", "40x30", "--fps", "25", "--seconds", "0.5", "--frames", "OUT", "show", "show.dem"}), 0)
        << err();
    EXPECT_EQ(frame_count("OUT"), 13);
    EXPECT_EQ(frame("OUT", 12).width, 40);
    EXPECT_EQ(frame("OUT", 12).height, 30);
}

TEST_F(kesto_capture, a_video_it_cannot_make_is_noted_and_the_frames_still_written)
{
    scratch.write("show/show.dem", flash_and_blend);
    fs::create_directories(scratch.path() / "empty-path");
    ASSERT_EQ(capture({"--seconds", "0.2", "--wav", "mix.wav", "--video", "clip.mp4", "show", "show.dem"},
                      {"PATH=" + (scratch.path() / "empty-path").string()}),
              0)
        << err();
    EXPECT_FALSE(fs::exists(scratch.path() / "clip.mp4"));
    EXPECT_NE(err().find("ffmpeg is not installed"), std::string::npos) << err();
    EXPECT_EQ(frame_count("clip-frames"), 6);
    // No sound object: nothing to give a WAV its format.
    EXPECT_FALSE(fs::exists(scratch.path() / "mix.wav"));
    EXPECT_NE(err().find("no sound object"), std::string::npos) << err();
}

TEST_F(kesto_capture, mixes_exactly_one_frame_of_sound_per_frame_into_the_wav)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    scratch.write("show/music.mp3", read_whole_file(shared_test_data("mp3/l3-sin1k0db.mp3")));
    // The music starts half a second in; the sound object is there from the start.
    scratch.write("show/show.dem", "DEMO\nAddObject Snd DSOUND_AUDIO FREQ=22050\n"
                                   "AddObject R GL_RENDERER\nR.AddEvent Keep FADE_IN TIME=5\nWaitFor 0.5\n"
                                   "Snd.AddObject Music MP3_STREAM music.mp3\nSnd.Music.AddEvent Play PLAY\n"
                                   "WaitFor 10\n");
    ASSERT_EQ(capture({"--size", "32x24", "--fps", "30", "--seconds", "1.5", "--wav", "mix.wav", "show", "show.dem"}),
              0)
        << err();
    const std::string wav = read_whole_file(scratch.path() / "mix.wav");
    ASSERT_GE(wav.size(), 44u);
    const auto word = [&](size_t at) {
        return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 | uint32_t(uint8_t(wav[at + 2])) << 16 |
               uint32_t(uint8_t(wav[at + 3])) << 24;
    };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    const uint32_t channels = word(22) & 0xffff;
    EXPECT_EQ(word(24), 22050u);
    EXPECT_EQ(word(40), wav.size() - 44);
    ASSERT_EQ(wav.size() - 44, size_t(22050 * 3 / 2) * channels * 2);  // 45 frames of 1/30 s
    const auto sample = [&](size_t frame) { return int16_t(word(44 + frame * channels * 2) & 0xffff); };
    bool silent_before = true;
    for (size_t frame = 0; frame < 11025; ++frame)
        silent_before = silent_before && sample(frame) == 0;
    EXPECT_TRUE(silent_before);
    int loudest = 0;
    for (size_t frame = 11025; frame < 33075; ++frame)
        loudest = std::max(loudest, std::abs(int(sample(frame))));
    EXPECT_GT(loudest, 16000);
}

// The audio environment is mixed like every other sound: a buzz on a cube left of the camera for the
// first second, then on one to its right; the WAV's balance goes from left to right.
TEST_F(kesto_capture, an_audio_environment_places_its_sounds_in_the_wav)
{
    scratch.write("show/cube.lwo", red_cube_lwo());
    scratch.write("show/buzz.wav", mono_tone_wav(1000.0, 22050));
    scratch.write("show/two.scn", "SCENE\nAddCamera Cam\nLoadObject Left cube.lwo\nObjectPosition Left {-10 0 10}\n"
                                  "LoadObject Right cube.lwo\nObjectPosition Right {10 0 10}\n");
    scratch.write("show/two.aud", "AUDIOENV\nAddListener Ear\n"
                                  "AddSoundSource L buzz.wav PARENT=Left TIME=1 DISTMIN=2 DISTMAX=100\n"
                                  "AddSoundSource R buzz.wav PARENT=Right DELAY=1.2 DISTMIN=2 DISTMAX=100\n");
    scratch.write("show/show.dem",
                  "DEMO\nAddObject R GL_RENDERER\nR.AddObject Two SCENE two.scn\n"
                  "AddObject Snd DSOUND_AUDIO CTRL3D=1\nSnd.AddObject Env AUDIO_ENV two.aud SCENE=R.Two\n"
                  "R.Two.AddEvent Play PLAY\nSnd.Env.AddEvent Play PLAY\nWaitFor 10\n");
    ASSERT_EQ(capture({"--size", "32x24", "--fps", "10", "--seconds", "2", "--wav", "mix.wav", "show", "show.dem"}), 0)
        << err();
    const std::string wav = read_whole_file(scratch.path() / "mix.wav");
    ASSERT_EQ(wav.size(), 44u + 2 * 22050 * 4);
    // Right over left in decibels over the frames [from, to) of 1/10 s.
    const auto balance = [&](int from, int to) {
        double power[2] = {0, 0};
        for (size_t at = 44 + size_t(from) * 2205 * 4; at < 44 + size_t(to) * 2205 * 4; at += 2) {
            const double sample = int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8);
            power[(at - 44) / 2 % 2] += sample * sample;
        }
        return 10.0 * std::log10((power[1] + 1) / (power[0] + 1));
    };
    EXPECT_LT(balance(2, 10), -10.0);
    EXPECT_GT(balance(13, 20), 10.0);
}

TEST_F(kesto_capture, bad_usage_and_fatal_reports_have_their_exit_codes)
{
    scratch.write("show/show.dem", "DEMO\nNoSuchCommand\n");
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"show"},
        {"--size", "640", "show", "show.dem"},
        {"--size", "0x480", "show", "show.dem"},
        {"--fps", "0", "show", "show.dem"},
        {"--fps", "ten", "show", "show.dem"},
        {"--seconds", "-1", "show", "show.dem"},
        {"--loud", "show", "show.dem"},
        {"show", "show.dem", "--frames"},
        {"--profile=", "--frames", "OUT", "show", "show.dem"},
        {"show", "show.dem"},
    };
    for (const auto& args : bad)
        EXPECT_EQ(capture(args), 2) << (args.empty() ? "(nothing)" : args[0]);
    EXPECT_NE(err().find("usage: kesto-capture"), std::string::npos);
    // Nothing to write is said before anything is rendered.
    EXPECT_NE(err().find("give --frames DIR, --video FILE or --wav FILE"), std::string::npos) << err();

    EXPECT_EQ(capture({"--frames", "OUT", "show", "show.dem"}), 1);
    EXPECT_NE(err().find("Unknown command!"), std::string::npos) << err();
    // The report is the last word, also when a sound device was open.
    scratch.write("show/sound.dem", "DEMO\nAddObject Snd DSOUND_AUDIO\nNoSuchCommand\n");
    EXPECT_EQ(capture({"--frames", "OUT", "show", "sound.dem"}), 1);
    EXPECT_EQ(err(), "\n*** DEMO Error [NoSuchCommand]: Unknown command!\n");
    EXPECT_EQ(capture({"--frames", "OUT", "show", "missing.dem"}), 1);
    EXPECT_EQ(capture({"--frames", "OUT", "nowhere.qar", "show.dem"}), 1);
}

// The profile: a line for each second captured, with its frames, whose parts on the capture's
// thread add up to its wall time, and whose wall times add up to no more than the run took.
TEST_F(kesto_capture, the_profile_has_a_line_per_second_whose_parts_add_up_to_its_wall_time)
{
    scratch.write("show/show.dem", flash_and_blend);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(capture({"--fps", "10", "--start", "0.5", "--seconds", "2.2", "--frames", "OUT", "--profile=prof.txt",
                       "show", "show.dem"}),
              0)
        << err();
    const double run_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::istringstream lines(read_whole_file(scratch.path() / "prof.txt"));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "kesto-capture: profile, milliseconds spent per second of the show");
    std::getline(lines, line);
    EXPECT_EQ(line, "second frames    frame  drawing   mixing  reading  waiting encoding     wall");
    // Frames 5 to 26: five in second 0, ten in second 1, seven in second 2.
    const std::vector<std::pair<int, int>> seconds = {{0, 5}, {1, 10}, {2, 7}};
    double walls = 0.0;
    for (const auto& [second, frames] : seconds) {
        ASSERT_TRUE(std::getline(lines, line)) << "no line for second " << second;
        std::istringstream fields(line);
        int got_second = -1, got_frames = -1;
        double frame = -1, drawing = -1, mixing = -1, reading = -1, waiting = -1, encoding = -1, wall = -1;
        fields >> got_second >> got_frames >> frame >> drawing >> mixing >> reading >> waiting >> encoding >> wall;
        ASSERT_FALSE(fields.fail()) << line;
        EXPECT_EQ(got_second, second) << line;
        EXPECT_EQ(got_frames, frames) << line;
        EXPECT_GT(frame, 0.0) << line;
        EXPECT_GT(encoding, 0.0) << line;
        // Encoding runs beside the rest; the fields are rounded to a tenth of a millisecond each.
        const double parts = frame + drawing + mixing + reading + waiting;
        EXPECT_LE(parts, wall + 0.4) << line;
        EXPECT_GE(parts, 0.9 * wall - 1.0) << line;
        walls += wall;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
    EXPECT_LT(walls, run_ms);
    // Without a file name the profile goes to standard error.
    ASSERT_EQ(capture({"--fps", "10", "--seconds", "0.3", "--frames", "OUT", "--profile", "show", "show.dem"}), 0);
    EXPECT_NE(err().find("profile, milliseconds spent per second of the show\nsecond frames"), std::string::npos)
        << err();
}

// Pictures are written on a thread of their own; when one cannot be, the capture says which and why
// and fails, with the pictures before it written.
TEST_F(kesto_capture, a_picture_that_cannot_be_written_is_reported_and_fails_the_capture)
{
    scratch.write("show/show.dem", flash_and_blend);
    // A folder in the place of frame 3.
    fs::create_directories(scratch.path() / "OUT" / "frame-000003.png");
    EXPECT_EQ(capture({"--fps", "10", "--frames", "OUT", "show", "show.dem"}), 1);
    EXPECT_NE(err().find("kesto-capture: cannot write OUT/frame-000003.png: Is a directory"), std::string::npos)
        << err();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(frame("OUT", k).width, 64) << k;

    // An encoder that takes no frames.
    fs::create_directories(scratch.path() / "bin");
    scratch.write("bin/ffmpeg", "#!/bin/sh\nexit 0\n");
    fs::permissions(scratch.path() / "bin" / "ffmpeg", fs::perms::owner_all);
    EXPECT_EQ(capture({"--fps", "10", "--video", "clip.mp4", "show", "show.dem"},
                      {"PATH=" + (scratch.path() / "bin").string() + ":/usr/bin:/bin"}),
              1);
    EXPECT_NE(err().find("kesto-capture: ffmpeg stopped taking frames for clip.mp4"), std::string::npos) << err();
}

// A demo that never ends, with a sound object: only a signal stops its capture. The capture ends
// after the frame it is drawing, with the WAV and the video holding every frame captured.
TEST_F(kesto_capture, sigint_and_sigterm_stop_after_a_frame_with_the_files_finished)
{
    scratch.write("show/show.dem", "DEMO\nAddObject Snd DSOUND_AUDIO CH=2 FREQ=22050\n"
                                   "AddObject R GL_RENDERER\nR.AddEvent Keep FADE_IN TIME=1e9\n");
    const bool ffmpeg = run_program({"sh", "-c", "command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null"}) == 0;
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove_all(scratch.path() / "OUT");
        std::vector<std::string> command{KESTO_CAPTURE, "--size", "32x24",   "--fps", "30",      "--frames",
                                         "OUT",         "--wav",  "mix.wav", "show",  "show.dem"};
        if (ffmpeg)
            command.insert(command.begin() + 1, {"--video", "clip.mp4"});
        child_process_c::options_s options = tool_options();
        // As a shell's job: Ctrl-C on a terminal reaches every process of it, ffmpeg too.
        options.own_group = true;
        child_process_c tool(command, options);
        ASSERT_TRUE(tool.started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (tool.running() && (!fs::is_directory(scratch.path() / "OUT") || frame_count("OUT") < 10) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tool.send(signal);
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(tool.wait(60.0), 128 + signal) << err();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_LT(seconds, 10.0);
        const int frames = frame_count("OUT");
        EXPECT_GE(frames, 10);
        EXPECT_NE(err().find("stopped by " + std::string(signal == SIGINT ? "SIGINT" : "SIGTERM")), std::string::npos)
            << err();
        EXPECT_NE(err().find(std::to_string(frames) + " frame(s) at 30 fps"), std::string::npos) << err();

        // The WAV's header counts exactly the sound of the frames captured.
        const std::string wav = read_whole_file(scratch.path() / "mix.wav");
        ASSERT_GE(wav.size(), 44u);
        const auto word = [&](size_t at) {
            return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 |
                   uint32_t(uint8_t(wav[at + 2])) << 16 | uint32_t(uint8_t(wav[at + 3])) << 24;
        };
        EXPECT_EQ(word(4), wav.size() - 8);
        EXPECT_EQ(word(40), wav.size() - 44);
        EXPECT_EQ(wav.size() - 44, size_t(frames) * 22050 / 30 * 4);
        if (!ffmpeg)
            continue;
        const std::string probe = scratch.path() / "probe.txt";
        ASSERT_EQ(run_program({"sh", "-c",
                               "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                               "stream=nb_read_frames -of csv=p=0 '" +
                                   (scratch.path() / "clip.mp4").string() + "' > '" + probe + "'"}),
                  0);
        EXPECT_EQ(read_whole_file(probe), std::to_string(frames) + "\n");
    }
}

// A load that takes long (eight flare pictures of the largest size with every ray and streak, tens of
// seconds) does not hold a stop signal up: the capture ends within the grace, with the frames before
// it and their sound finished.
TEST_F(kesto_capture, sigterm_inside_a_long_load_ends_it_with_the_files_finished)
{
    write_heavy_scene(scratch);
    scratch.write("show/show.dem", "DEMO\nAddObject Snd DSOUND_AUDIO CH=2 FREQ=22050\nAddObject R GL_RENDERER\n"
                                   "R.AddEvent Keep FADE_IN TIME=1e9\nWaitFor 0.5\nR.AddObject Heavy SCENE heavy.scn\n"
                                   "WaitFor 100\n");
    child_process_c tool({KESTO_CAPTURE, "--size", "32x24", "--frames", "OUT", "--wav", "mix.wav", "show", "show.dem"},
                         tool_options());
    ASSERT_TRUE(tool.started());
    // Frames 0 to 14 come before the load, which frame 15 starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (tool.running() && (!fs::is_directory(scratch.path() / "OUT") || frame_count("OUT") < 15) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tool.send(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(tool.wait(120.0), 128 + SIGTERM) << err();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 10.0);
    EXPECT_EQ(frame_count("OUT"), 15);
    EXPECT_NE(err().find("stopped by SIGTERM"), std::string::npos) << err();
    EXPECT_NE(err().find("15 frame(s) at 30 fps"), std::string::npos) << err();
    const std::string wav = read_whole_file(scratch.path() / "mix.wav");
    EXPECT_EQ(wav.size(), 44 + size_t(15) * 22050 / 30 * 4);
}

// The show's sound script ends with its music, which plays only as it is mixed: a capture that
// writes only frames mixes it all the same, and ends at the frame a sound capture ends at.
TEST_F(kesto_capture, the_sound_script_ends_at_the_same_frame_whatever_is_written)
{
    const std::string show = std::string(KESTO_BINARY_DIR) + "/kesto-demo.qar";
    ASSERT_EQ(capture({"--size", "32x24", "--wav", "mix.wav", show, "kesto-demo-sfx.dem"}), 0) << err();
    int frames = 0;
    ASSERT_EQ(std::sscanf(err().c_str(), "kesto-capture: %d frame(s)", &frames), 1) << err();
    EXPECT_GT(frames, 30 * 30);
    ASSERT_EQ(capture({"--size", "32x24", "--frames", "OUT", show, "kesto-demo-sfx.dem"}), 0) << err();
    EXPECT_EQ(frame_count("OUT"), frames);
}

TEST_F(kesto_capture, makes_an_mp4_through_ffmpeg_when_it_is_installed)
{
    if (run_program({"sh", "-c", "command -v ffmpeg >/dev/null"}) != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    scratch.write("show/show.dem", flash_and_blend);
    // A name that looks like an option stays a file name.
    ASSERT_EQ(capture({"--fps", "10", "--video", "-clip.mp4", "show", "show.dem"}), 0) << err();
    const std::string video = read_whole_file(scratch.path() / "-clip.mp4");
    ASSERT_GT(video.size(), 8u);
    EXPECT_EQ(video.substr(4, 4), "ftyp");
    EXPECT_NE(err().find("video in -clip.mp4"), std::string::npos) << err();
}

TEST_F(kesto_capture, the_video_carries_the_demos_sound)
{
    if (run_program({"sh", "-c", "command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null"}) != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    SKIP_WITHOUT_SHARED_TEST_DATA();
    fs::create_directories(scratch.path() / "show");
    fs::copy_file(shared_test_data("mp3/l3-he_44khz.mp3"), scratch.path() / "show" / "music.mp3");
    scratch.write("show/show.dem", "DEMO\nAddObject R GL_RENDERER\nAddObject Snd DSOUND_AUDIO FREQ=44100\n"
                                   "Snd.AddObject Music MP3_STREAM music.mp3\nSnd.Music.AddEvent Play PLAY\n");
    ASSERT_EQ(capture({"--fps", "10", "--seconds", "1", "--video", "clip.mp4", "show", "show.dem"}), 0) << err();
    EXPECT_NE(err().find("video with sound in clip.mp4"), std::string::npos) << err();
    // Without --wav the sound goes only into the video.
    EXPECT_FALSE(fs::exists(scratch.path() / "clip.mp4.sound.wav"));
    ASSERT_EQ(run_program({"sh", "-c",
                           "ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                               (scratch.path() / "clip.mp4").string() + "' > '" +
                               (scratch.path() / "streams.txt").string() + "'"}),
              0);
    EXPECT_EQ(read_whole_file(scratch.path() / "streams.txt"), "video\naudio\n");
}

// The whole music captured at the file's own rate against the reference decoding of the same file,
// aligned: the capture must play every sample once, with no gap and nothing repeated.
TEST_F(kesto_capture, the_captured_music_matches_the_reference_decoding)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    struct {
        const char* file;
        int rate;
    } cases[] = {{"l3-he_44khz", 44100}, {"M2L3_bitrate_22_all", 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        scratch.write("show/music.mp3", read_whole_file(shared_test_data(std::string("mp3/") + c.file + ".mp3")));
        scratch.write("show/show.dem",
                      "DEMO\nAddObject Snd DSOUND_AUDIO CH=2 FREQ=" + std::to_string(c.rate) +
                          "\nSnd.AddObject Music MP3_STREAM music.mp3\nSnd.Music.AddEvent Play PLAY\n");
        // Without --seconds the capture runs until the music, and with it the demo, ends.
        ASSERT_EQ(capture({"--fps", "25", "--wav", "mix.wav", "show", "show.dem"}), 0) << err();

        const std::string wav = read_whole_file(scratch.path() / "mix.wav");
        const std::string pcm = read_whole_file(shared_test_data(std::string("mp3/") + c.file + ".pcm"));
        ASSERT_GT(wav.size(), 44u);
        const auto le16 = [](const std::string& bytes, size_t at) {
            return double(int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8));
        };
        // The stream is mono: both output channels carry it, so the left one is compared.
        const size_t captured = (wav.size() - 44) / 4;
        const size_t reference = pcm.size() / 2;
        ASSERT_GE(captured, reference);
        const auto left = [&](size_t i) { return le16(wav, 44 + i * 4); };
        const auto right = [&](size_t i) { return le16(wav, 44 + i * 4 + 2); };

        // The best alignment within a frame of the start.
        size_t best_offset = 0;
        double best_noise = -1.0;
        for (size_t offset = 0; offset + reference <= captured && offset <= size_t(c.rate / 25); ++offset) {
            double noise = 0.0;
            for (size_t i = 0; i < reference && (best_noise < 0 || noise < best_noise); ++i) {
                const double d = left(offset + i) - le16(pcm, i * 2);
                noise += d * d;
            }
            if (best_noise < 0 || noise < best_noise) {
                best_noise = noise;
                best_offset = offset;
            }
        }
        double signal = 0.0;
        for (size_t i = 0; i < reference; ++i)
            signal += le16(pcm, i * 2) * le16(pcm, i * 2);
        const double snr = 10.0 * std::log10(signal / std::max(best_noise, 1.0));
        EXPECT_GT(snr, 60.0) << "aligned at sample " << best_offset;
        for (size_t i = 0; i < captured; i += 997)
            ASSERT_EQ(left(i), right(i)) << "sample " << i;
    }
}

// The two random generators are process-wide and never reseeded: the same demo captured twice gives
// the same stars and the same particles, frame for frame and byte for byte.
TEST_F(kesto_capture, two_captures_of_a_demo_with_an_emitter_and_a_star_ball_are_byte_identical)
{
    scratch.write("show/scenes/cube.lwo", red_cube_lwo());
    scratch.write("show/scenes/sparks.emt",
                  "EMITTER\nVolcano\nParticleObject cube.lwo\nParticles 200\n"
                  "Velocity MIN=1 MAX=3\nAngle MAX=60\nRadius 0.5\nLifeTime MIN=0.5 MAX=1.5\n");
    scratch.write("show/scenes/sky.scn",
                  "SCENE\nAddCamera Cam\nCameraPosition Cam {0 0 -10}\nLoadObject Sparks sparks.emt\n"
                  "AddPreProcess Stars STARBALL S=300 RMIN=20 R=40 COLMIN={0.2 0.2 0.5} COL={1 1 1} DOT=0.05\n"
                  "AddPostProcess In FADE_IN TIME=0.5\n");
    scratch.write("show/show.dem", "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject Sky SCENE scenes/sky.scn\n"
                                   "Renderer.Sky.AddEvent Play PLAY\nWaitFor 1\n");
    for (const char* out : {"ONE", "TWO"})
        ASSERT_EQ(capture({"--size", "64x48", "--fps", "10", "--seconds", "1", "--frames", out, "show", "show.dem"}), 0)
            << err();
    ASSERT_EQ(frame_count("ONE"), 10);
    ASSERT_EQ(frame_count("TWO"), 10);
    for (int k = 0; k < 10; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", k);
        EXPECT_EQ(read_whole_file(scratch.path() / "ONE" / name), read_whole_file(scratch.path() / "TWO" / name)) << k;
    }
    // The stars are there to be compared.
    EXPECT_FALSE(frame("ONE", 9).all(0, 0, 0));
}

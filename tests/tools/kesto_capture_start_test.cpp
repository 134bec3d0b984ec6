// kesto-capture from a start time: a stretch of a show gives the frames and the sound of the same
// stretch of a whole capture, and segments made side by side join into the whole.
#include "tests/stage/moving_cube_lws.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"
#include "tests/tools/tone_wav.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct wav_s {
    uint32_t channels = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;  // interleaved
};

// A 16-bit PCM WAV, chunk by chunk; empty when it is none.
wav_s read_wav(const fs::path& path)
{
    const std::string bytes = read_whole_file(path);
    const auto word = [&](size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 8 | uint8_t(bytes[at + i]);
        return value;
    };
    wav_s wav;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wav;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = word(at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0) {
            wav.channels = word(at + 10, 2);
            wav.rate = word(at + 12, 4);
        } else if (bytes.compare(at, 4, "data") == 0) {
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
                wav.samples.push_back(int16_t(word(i, 2)));
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

// The largest difference between `part` and the samples of `whole` from sample frame `from` on, or
// −1 when the formats differ or `whole` is too short.
int difference(const wav_s& whole, const wav_s& part, size_t from)
{
    if (whole.channels != part.channels || whole.rate != part.rate || part.channels == 0)
        return -1;
    const size_t first = from * part.channels;
    if (first + part.samples.size() > whole.samples.size())
        return -1;
    int largest = 0;
    for (size_t i = 0; i < part.samples.size(); ++i)
        largest = std::max(largest, std::abs(int(part.samples[i]) - int(whole.samples[first + i])));
    return largest;
}

bool installed(const char* program) { return run_program({"sh", "-c", std::string("command -v ") + program}) == 0; }

class kesto_capture_start : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything that carries history from frame to frame: particles and stars from the random
        // generators, a cube moving on its keys with a flare and a buzz on it, a frame counter's mean
        // and a flash that spans the start.
        scratch.write("show/cube.lwo", red_cube_lwo());
        scratch.write("show/moving.lws", moving_cube_lws());
        scratch.write("show/buzz.wav", mono_tone_wav(700.0, 11025));
        scratch.write("show/sparks.emt", "EMITTER\nVolcano\nParticleObject cube.lwo\nParticles 150\n"
                                         "Velocity MIN=1 MAX=3\nAngle MAX=60\nRadius 0.5\nLifeTime MIN=0.3 MAX=0.9\n");
        scratch.write("show/sky.scn", "SCENE\nIncludeScene moving.lws\nLoadObject Sparks sparks.emt\n"
                                      "AddPreProcess Stars STARBALL S=300 RMIN=20 R=40 COLMIN={0.2 0.2 0.5} "
                                      "COL={1 1 1} DOT=0.05\n");
        scratch.write("show/sky.aud", "AUDIOENV\nAddListener Ear\n"
                                      "AddSoundSource Buzz buzz.wav PARENT=cube.lwo DISTMIN=2 DISTMAX=100\n");
        scratch.write("show/show.dem", "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject Sky SCENE sky.scn\n"
                                       "Renderer.AddObject Fps FPS_COUNTER\n"
                                       "AddObject Snd DSOUND_AUDIO FREQ=22050 CTRL3D=1\n"
                                       "Snd.AddObject Env AUDIO_ENV sky.aud SCENE=Renderer.Sky\n"
                                       "Renderer.Sky.AddEvent Play PLAY\nSnd.Env.AddEvent Play PLAY\n"
                                       "Renderer.AddEvent Flash FLASH TIME=1 DELAY=0.8 COLOR={0.3 0.2 1}\n"
                                       "WaitFor 10\n");
    }

    // Runs `args` in the scratch directory with standard error kept; its exit code.
    int run(const std::vector<std::string>& args)
    {
        child_process_c::options_s options;
        options.dir = scratch.path();
        // No display mode the user stored reaches a renderer without a size; GNU parallel keeps its
        // notes here too.
        options.env = {"XDG_CONFIG_HOME=" + (scratch.path() / "config").string(), "HOME=" + scratch.path().string()};
        options.stderr_path = scratch.path() / "stderr";
        child_process_c program(args, options);
        return program.wait(240.0);
    }
    int capture(std::vector<std::string> args)
    {
        args.insert(args.begin(), {KESTO_CAPTURE, "--size", "64x48", "--fps", "10"});
        args.insert(args.end(), {"show", "show.dem"});
        return run(args);
    }
    std::string err() const { return read_whole_file(scratch.path() / "stderr"); }
    std::string frame(const std::string& dir, int k) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", k);
        return read_whole_file(scratch.path() / dir / name);
    }
    int frame_count(const std::string& dir) const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(scratch.path() / dir))
            count += entry.path().extension() == ".png";
        return count;
    }

    scratch_dir_c scratch;
};

}  // namespace

TEST_F(kesto_capture_start, a_stretch_has_the_frames_and_the_sound_of_the_same_stretch_of_a_whole_capture)
{
    ASSERT_EQ(capture({"--seconds", "2", "--frames", "WHOLE", "--wav", "whole.wav"}), 0) << err();
    ASSERT_EQ(capture({"--start", "1.25", "--seconds", "0.5", "--frames", "PART", "--wav", "part.wav"}), 0) << err();
    // Frames 13 to 17, those from 1.25 s up to 1.75 s, named as in the whole capture.
    ASSERT_EQ(frame_count("PART"), 5);
    for (int k = 13; k < 18; ++k) {
        ASSERT_FALSE(frame("PART", k).empty()) << k;
        EXPECT_EQ(frame("PART", k), frame("WHOLE", k)) << k;
    }
    const wav_s whole = read_wav(scratch.path() / "whole.wav");
    const wav_s part = read_wav(scratch.path() / "part.wav");
    ASSERT_EQ(part.samples.size(), size_t(22050 / 2) * part.channels);
    EXPECT_LE(difference(whole, part, 22050 * 13 / 10), 1);
    EXPECT_NE(difference(whole, part, 22050 * 13 / 10 + 100), 0) << "the sound is there to be compared";

    // A start past the demo's end is said, and nothing is written.
    scratch.write("show/short.dem", "DEMO\nAddObject Renderer GL_RENDERER\nWaitFor 0.3\n");
    EXPECT_EQ(run({KESTO_CAPTURE, "--fps", "10", "--start", "5", "--frames", "LATE", "show", "short.dem"}), 1);
    EXPECT_NE(err().find("before the start at 5 s"), std::string::npos) << err();
    EXPECT_EQ(frame_count("LATE"), 0);
}

// As the README tells it: two segments run side by side with GNU parallel into one folder of frames,
// their WAVs joined with sox and their videos with ffmpeg's concat demuxer, give the whole capture.
TEST_F(kesto_capture_start, segments_made_side_by_side_join_into_the_whole_capture)
{
    if (!installed("parallel") || !installed("sox"))
        GTEST_SKIP() << "GNU parallel or sox is not installed";
    const bool video = installed("ffmpeg") && installed("ffprobe");
    ASSERT_EQ(capture({"--seconds", "2", "--frames", "WHOLE", "--wav", "whole.wav"}), 0) << err();
    std::vector<std::string> segments{"parallel", "--halt", "now,fail=1", KESTO_CAPTURE, "--size",    "64x48",
                                      "--fps",    "10",     "--start",    "{}",          "--seconds", "1",
                                      "--frames", "JOINED", "--wav",      "part-{}.wav"};
    if (video)
        segments.insert(segments.end(), {"--video", "part-{}.mp4"});
    segments.insert(segments.end(), {"show", "show.dem", ":::", "0", "1"});
    ASSERT_EQ(run(segments), 0) << err();
    ASSERT_EQ(run({"sox", "part-0.wav", "part-1.wav", "joined.wav"}), 0) << err();

    ASSERT_EQ(frame_count("JOINED"), 20);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(frame("JOINED", k), frame("WHOLE", k)) << k;
    const wav_s whole = read_wav(scratch.path() / "whole.wav");
    const wav_s joined = read_wav(scratch.path() / "joined.wav");
    EXPECT_EQ(joined.samples.size(), whole.samples.size());
    EXPECT_LE(difference(whole, joined, 0), 1);

    if (!video)
        return;
    scratch.write("parts.txt", "file 'part-0.mp4'\nfile 'part-1.mp4'\n");
    ASSERT_EQ(
        run({"ffmpeg", "-v", "error", "-f", "concat", "-safe", "0", "-i", "parts.txt", "-c", "copy", "joined.mp4"}), 0)
        << err();
    child_process_c::options_s options;
    options.dir = scratch.path();
    options.stdout_path = scratch.path() / "frames.txt";
    child_process_c probe({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=nb_read_frames", "-of", "csv=p=0", "joined.mp4"},
                          options);
    ASSERT_EQ(probe.wait(60.0), 0);
    EXPECT_EQ(std::atoi(read_whole_file(scratch.path() / "frames.txt").c_str()), 20);
}

// Frames nobody reads back are finished all the same: a capture of sound alone that runs six times
// as long peaks at the same memory.
TEST_F(kesto_capture_start, a_capture_of_sound_alone_keeps_its_memory_however_long_it_runs)
{
    scratch.write("show/still.scn", "SCENE\nAddCamera Cam\nCameraPosition Cam {0 0 -6}\nLoadObject Cube cube.lwo\n");
    scratch.write("show/still.dem", "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject Still SCENE still.scn\n"
                                    "Renderer.Still.AddEvent Play PLAY\nAddObject Snd DSOUND_AUDIO FREQ=8000\n"
                                    "WaitFor 1000\n");
    // The largest of the children waited for so far, in kilobytes.
    const auto peak = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return usage.ru_maxrss;
    };
#ifdef KESTO_SANITIZED
    // The address sanitizer holds freed blocks back (up to 256 MB), so a longer run would look larger.
    const char* options = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":quarantine_size_mb=1").c_str(), 1);
#endif
    const auto sound_alone = [&](const char* seconds) {
        return run({KESTO_CAPTURE, "--size", "320x240", "--fps", "30", "--seconds", seconds, "--wav", "still.wav",
                    "show", "still.dem"});
    };
    ASSERT_EQ(sound_alone("10"), 0) << err();
    const long short_run = peak();
    ASSERT_EQ(sound_alone("60"), 0) << err();
    EXPECT_LT(peak() - short_run, 16 * 1024) << "kilobytes more at the end of the long run";
}

// The sound work of one demo frame against the frame itself (1/60 s): refilling the music ring
// (decoding included) and committing 32 moving 3D sources. The loopback mixer plays 1/60 s between
// frames, outside the measured time, as the device's own thread would.
#include "audio/dsound_system.h"
#include "bench/shared_test_data.h"
#include "fshell/push_dir.h"
#include "platform/openal_platform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t rate = 44100;
// 44100 / 60 is exactly 735, so each rendered step is a whole number of sample frames and nothing
// is rounded away.
constexpr uint32_t frames_per_frame = rate / 60;
constexpr double frame_seconds = 1.0 / 60.0;
constexpr int moving_sources = 32;
const char* const music = "l3-sin1k0db.mp3";

// Installs the loopback platform while it lives and puts the former one back on destruction. Each
// benchmark declares it before its dsound_system_c, so the system is destroyed while the loopback
// is still installed.
struct mixer_s {
    openal_loopback_c loopback;
    // Must stay below `loopback`: members initialise in declaration order, and this initialiser
    // hands out that member's address.
    audio_platform_i* previous = set_audio_platform(&loopback);
    // Two samples per frame for stereo: 735 * 2 = 1470.
    std::vector<int16_t> mix = std::vector<int16_t>(frames_per_frame * 2);
    ~mixer_s() { set_audio_platform(previous); }
    void play_one_frame() { loopback.render(mix.data(), frames_per_frame); }
};

template <typename F> double seconds_of(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void refill_music_ring(benchmark::State& state)
{
    const std::filesystem::path folder = shared_test_data_dir() / "mp3";
    // Tested before the folder or the audio platform is changed, so the early return has nothing
    // to undo.
    if (!std::filesystem::exists(folder / music)) {
        state.SkipWithError(("shared test data absent (no " + (folder / music).string() + ")").c_str());
        return;
    }
    set_dir(folder.string().c_str());
    mixer_s mixer;
    dsound_system_c system(nullptr, 2, rate, 16, 0);
    std::unique_ptr<sound_stream_c> stream;
    for (auto _ : state) {
        // A stream that has ended is replaced here, outside the measured time, so opening the file
        // never counts as refilling.
        if (!stream || !stream->is_playing()) {
            stream = system.create_mp3_stream(music, 0.5f, 32, 0);
            stream->play();
        }
        // Playing first uses up 735 frames, 2940 bytes of 16-bit stereo and so more than one
        // 2756-byte block, which gives the timed update something to refill.
        mixer.play_one_frame();
        state.SetIterationTime(seconds_of([&] { stream->update(); }));
    }
    stream.reset();
    set_dir("");
}

void commit_moving_sources(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-bench-sound";
    std::filesystem::create_directories(folder);
    {
        // One second of a mono 16-bit sine.
        std::string samples;
        for (uint32_t i = 0; i < rate; ++i) {
            const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
            // Low byte first, as WAV stores samples; `>>` binds before `&`, so -2 gives 0xfe, then
            // 0xff.
            samples += static_cast<char>(v & 0xff);
            samples += static_cast<char>(v >> 8 & 0xff);
        }
        // The braces build a string of exactly four chars, zeros included: 44100 (0xAC44) becomes
        // 44 AC 00 00.
        const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
        // The explicit length 4 keeps the NUL bytes that would otherwise end the literals. The
        // fields are PCM, 1 channel, the rate, 88200 bytes a second, 2 bytes a frame and 16 bits
        // (octal 20), 16 bytes in all.
        const std::string format =
            std::string("\1\0\1\0", 4) + le32(rate) + le32(rate * 2) + std::string("\2\0\20\0", 4);
        const std::string body =
            "WAVEfmt " + le32(16) + format + "data" + le32(static_cast<uint32_t>(samples.size())) + samples;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a source opens it. The RIFF size is that of `body`, without the 8 bytes before it.
        std::ofstream(folder / "hum.wav", std::ios::binary)
            << "RIFF" << le32(static_cast<uint32_t>(body.size())) << body;
    }
    set_dir(folder.string().c_str());
    mixer_s mixer;
    dsound_system_c system(nullptr, 2, rate, 16, audio_wave_cache | audio_control_3d);
    std::vector<std::unique_ptr<sound_source_c>> sources;
    for (int i = 0; i < moving_sources; ++i) {
        sources.push_back(
            system.create_source("hum.wav", source_control_3d | source_mute_at_max_distance | source_looping));
        sources.back()->set_min_distance(1.0f);
        sources.back()->set_max_distance(40.0f);
        sources.back()->play();
    }
    float t = 0.0f;
    for (auto _ : state) {
        mixer.play_one_frame();
        t += static_cast<float>(frame_seconds);
        state.SetIterationTime(seconds_of([&] {
            for (int i = 0; i < moving_sources; ++i) {
                // Sources circle the origin at 1 radian per second, 0.2 radians apart, on radii
                // from 5 to 36.
                const float angle = t + static_cast<float>(i) * 0.2f;
                const float radius = 5.0f + static_cast<float>(i);
                sources[static_cast<size_t>(i)]->set_position(
                    {radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
                // The time derivative of the position above, so speed equals radius: 5 units a
                // second for source 0.
                sources[static_cast<size_t>(i)]->set_velocity(
                    {-radius * std::sin(angle), 0.0f, radius * std::cos(angle)});
            }
            system.set_listener_position({0.0f, 0.0f, t});
            system.commit();
        }));
    }
    sources.clear();
    set_dir("");
    std::filesystem::remove_all(folder);
}

// Manual time makes the library use the SetIterationTime values and adds "/manual_time" to the
// name, which Finalize looks up.
BENCHMARK(refill_music_ring)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(commit_moving_sources)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Prints each figure as a fraction of a 60 Hz frame.
class frame_share_reporter_c : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The adjusted time is in the benchmark's own unit, so 1e-6 holds only while both are
            // registered in microseconds: 250 us is stored as 0.00025 s and printed as 0.25 ms,
            // 0.015 of a frame.
            if (run.error_occurred)
                skipped[run.benchmark_name()] = run.error_message;
            else
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e-6;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A benchmark found in neither map, such as one filtered out on the command line, prints
        // nothing.
        const auto print = [&](const char* name, const char* what) {
            if (skipped.count(name))
                std::printf("%s: skipped, %s\n", what, skipped[name].c_str());
            else if (seconds.count(name))
                std::printf("%s: %.4f ms per frame = %.5f of a 60 Hz frame (16.67 ms)\n", what, seconds[name] * 1e3,
                            seconds[name] / frame_seconds);
        };
        print("refill_music_ring/manual_time",
              "refilling the music ring (44100 Hz stereo MP3, 0.5 s in 32 blocks of 2756 bytes)");
        print("commit_moving_sources/manual_time", "moving 32 3D sources and the listener, then one commit");
    }

private:
    std::map<std::string, double> seconds;
    std::map<std::string, std::string> skipped;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    frame_share_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

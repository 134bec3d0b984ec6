// Time without drawing, on the shipped show (build/kesto-demo.qar, kesto-demo-sfx.dem) at 640 × 480:
// the whole show advanced from its start to its end at the preview's 60 Hz step, its sound mixed,
// against the show's own length; and the check's walk (advanced at a tenth of a second a frame)
// against the same walk drawn and finished frame by frame.
#include "bench/ratio_reporter.h"
#include "demo/demo.h"
#include "fshell/source.h"
#include "platform/installed_loopback.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_video.h"
#include "render/gl.h"
#include "stage/demo_object_types.h"
#include "tools/kesto-capture/fixed_step_clock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

const char* const archive = KESTO_BINARY_DIR "/kesto-demo.qar";
const char* const script = "kesto-demo-sfx.dem";
constexpr int64_t longest_frames = 60 * 60 * 10;

struct fixture_s {
    std::unique_ptr<sdl_video_c> video;
    std::unique_ptr<source_c> source;
    std::unique_ptr<offscreen_window_c> window;
    std::unique_ptr<installed_loopback_c> mixer;
    std::vector<int16_t> sound;
    double show_seconds = 0.0;

    fixture_s()
    {
        video = std::make_unique<sdl_video_c>("offscreen");
        if (!video->ok() || !std::filesystem::exists(archive)) {
            std::fprintf(stderr, "needs SDL's offscreen video driver and %s\n", archive);
            std::exit(1);
        }
        source = std::make_unique<source_c>(archive);
        window = std::make_unique<offscreen_window_c>(640, 480);
        mixer = std::make_unique<installed_loopback_c>();
    }

    // The show from its start at `fps` frames a second, each frame's sound mixed, until it ends;
    // drawn and finished, or only advanced. The demo time it ended at.
    double run(int fps, bool drawn)
    {
        fixed_step_clock_c clock(fps);
        const auto types = demo_object_types();
        demo_c demo(window.get(), script, clock, types);
        int64_t frame = 0;
        for (bool running = true; running && frame < longest_frames; ++frame) {
            clock.go_to_frame(frame);
            running = drawn ? demo.frame() : demo.advance();
            if (drawn)
                glFinish();
            mix(fps);
        }
        return static_cast<double>(clock.milliseconds()) / 1000.0;
    }
    void mix(int fps)
    {
        if (mixer->channels() == 0 || mixer->frequency() == 0)
            return;
        const uint32_t count = mixer->frequency() / static_cast<uint32_t>(fps);
        sound.resize(static_cast<size_t>(count) * mixer->channels());
        mixer->render(sound.data(), count);
    }
};

fixture_s& fixture()
{
    static fixture_s made;
    return made;
}

void show_advanced_at_60_hz(benchmark::State& state)
{
    for (auto _ : state)
        fixture().show_seconds = fixture().run(60, false);
}

void check_walk_advanced(benchmark::State& state)
{
    for (auto _ : state)
        fixture().run(10, false);
}

void check_walk_drawn(benchmark::State& state)
{
    for (auto _ : state)
        fixture().run(10, true);
}

}  // namespace

BENCHMARK(show_advanced_at_60_hz)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(check_walk_advanced)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(check_walk_drawn)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double advanced = reporter.fastest["show_advanced_at_60_hz"];
    const double walk = reporter.fastest["check_walk_advanced"];
    const double walk_drawn = reporter.fastest["check_walk_drawn"];
    std::printf("\nthe shipped show (%s, %s) at 640x480, loading included, its sound mixed\n", archive, script);
    if (advanced > 0 && fixture().show_seconds > 0)
        std::printf("advanced from 0 to its end (%.1f s) at 60 Hz in %.2f s: %.0fx real time (goal: 100x)\n",
                    fixture().show_seconds, advanced, fixture().show_seconds / advanced);
    else
        std::printf("no ratio: %s\n", reporter.why_no_figure({"show_advanced_at_60_hz"}).c_str());
    if (walk > 0 && walk_drawn > 0)
        std::printf("the check's walk at 10 Hz: advanced in %.2f s, drawn in %.2f s: %.1fx faster advanced\n", walk,
                    walk_drawn, walk_drawn / walk);
    else
        std::printf("no ratio: %s\n", reporter.why_no_figure({"check_walk_advanced", "check_walk_drawn"}).c_str());
    benchmark::Shutdown();
    return 0;
}

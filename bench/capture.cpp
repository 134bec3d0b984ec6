// The capture's frames per second at 640 × 480 for a frame of screen events (a fade, a blend and a
// flash over a windowed renderer): the frames read back, read back and written as PNG in turn, and
// read back with the PNG written on the writer's thread as the capture does, against the same frames
// drawn without reading back (finished, so that all of them are really drawn).
#include "bench/ratio_reporter.h"
#include "demo/demo.h"
#include "fshell/source.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_video.h"
#include "render/gl.h"
#include "render/gl_renderer_object.h"
#include "tools/kesto-capture/fixed_step_clock.h"
#include "tools/kesto-capture/frame_writer.h"
#include "tools/kesto-capture/png_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The frames hold screen events only: the renderer needs no child types.
const object_type_s bench_types[] = {gl_renderer_type(gl_display_config_c{}, {})};

constexpr int32_t width = 640;
constexpr int32_t height = 480;
// Both the clock's step and the frame writer are given this rate.
constexpr int fps = 30;

// One renderer, window and running script shared by the four benchmarks. The demo holds on to the
// window and takes the clock, so both are declared before it and outlive it.
struct fixture_s {
    fs::path dir;
    std::unique_ptr<sdl_video_c> video;
    std::unique_ptr<source_c> source;
    std::unique_ptr<offscreen_window_c> window;
    fixed_step_clock_c clock{fps};
    std::unique_ptr<demo_c> demo;
    int64_t frame = 0;
    std::vector<uint8_t> pixels;

    fixture_s()
    {
        char temp[] = "/tmp/kesto-bench-XXXXXX";
        dir = mkdtemp(temp);
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the demo asks for it. The three events and the wait have the same
        // length, so none is scripted to end before the others.
        std::ofstream(dir / "bench.dem") << "DEMO\nAddObject R GL_RENDERER\n"
                                            "R.AddEvent In FADE_IN TIME=100000\n"
                                            "R.AddEvent Veil BLEND TIME=100000 COLOR={0.2 0.4 0.8} ENDA=1\n"
                                            "R.AddEvent Flash FLASH TIME=100000 COLOR={1 0.9 0.6}\n"
                                            "WaitFor 100000\n";
        // The video driver comes first and is checked before the window is made; without it there
        // is nothing to measure, and the program ends with status 1.
        video = std::make_unique<sdl_video_c>("offscreen");
        if (!video->ok()) {
            std::fprintf(stderr, "SDL's offscreen video driver cannot start here\n");
            std::exit(1);
        }
        source = std::make_unique<source_c>(dir.c_str());
        window = std::make_unique<offscreen_window_c>(width, height);
        // The demo gets the script by its bare name, without dir, and so comes after the source
        // made over that directory.
        demo = std::make_unique<demo_c>(window.get(), "bench.dem", clock, bench_types);
    }
    ~fixture_s()
    {
        // The demo goes first, while its window, source and video still exist, and before its
        // script is deleted with the directory.
        demo.reset();
        fs::remove_all(dir);
    }

    void draw()
    {
        // The clock is moved before the demo draws, so that the frame is drawn at its own time.
        // The count starts at 1 and is not reset between benchmarks: each one carries on in the
        // script where the one before stopped.
        clock.go_to_frame(++frame);
        demo->frame();
    }
};

fixture_s& fixture()
{
    static fixture_s made;
    return made;
}

void frames_without_reading_back(benchmark::State& state)
{
    fixture_s& f = fixture();
    for (auto _ : state) {
        f.draw();
        // OpenGL may return from drawing calls with the work only queued. glFinish waits until it
        // is done, so the baseline pays for the drawing as the benchmarks that read pixels do.
        glFinish();
    }
    // kIsRate divides the count by the elapsed time, turning iterations into frames per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void frames_read_back(benchmark::State& state)
{
    fixture_s& f = fixture();
    for (auto _ : state) {
        f.draw();
        // The fixture's one pixel vector receives each frame, so its storage can be used again.
        f.window->read_frame(f.pixels);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void frames_read_back_and_written_as_png(benchmark::State& state)
{
    fixture_s& f = fixture();
    // Each frame overwrites the same file, so the directory does not fill up however many
    // iterations run.
    const std::string path = (f.dir / "frame.png").string();
    std::string error;
    for (auto _ : state) {
        f.draw();
        f.window->read_frame(f.pixels);
        // Encoding and writing happen on this thread, so their whole time adds to that of the
        // frame.
        if (!write_png(path, f.pixels.data(), width, height, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The capture's own way: read back, and written as PNG on the writer's thread while the next frame
// is drawn.
void frames_read_back_and_written_beside(benchmark::State& state)
{
    fixture_s& f = fixture();
    const fs::path frames = f.dir / "frames";
    // The folder is made before the writer that is pointed at it. The benchmark function may be
    // entered several times, and create_directories accepts a folder that already exists.
    fs::create_directories(frames);
    frame_writer_c writer(frames.string(), "", "", fps, nullptr);
    for (auto _ : state) {
        f.draw();
        // Each frame takes a picture from the writer, fills it and moves it back, so picture must
        // not be used after write.
        read_picture_s picture = writer.blank();
        // The number comes from the fixture's running count, so the first picture here follows on
        // from the frames of earlier benchmarks.
        picture.number = f.frame;
        picture.width = width;
        picture.height = height;
        f.window->read_frame(picture.rgba);
        if (!writer.write(std::move(picture)))
            state.SkipWithError(writer.error().c_str());
    }
    // finish runs after the timed loop, so its own time is not in the figure. It can still report
    // a failure, which marks the run as an error.
    if (!writer.finish())
        state.SkipWithError(writer.error().c_str());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(frames_without_reading_back)->Unit(benchmark::kMillisecond)->Repetitions(3)->UseRealTime();
BENCHMARK(frames_read_back)->Unit(benchmark::kMillisecond)->Repetitions(3)->UseRealTime();
BENCHMARK(frames_read_back_and_written_as_png)->Unit(benchmark::kMillisecond)->Repetitions(3)->UseRealTime();
BENCHMARK(frames_read_back_and_written_beside)->Unit(benchmark::kMillisecond)->Repetitions(3)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Starts video and loads the script before timing begins.
    fixture();
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double drawn = reporter.fastest["frames_without_reading_back"];
    const double read = reporter.fastest["frames_read_back"];
    const double written = reporter.fastest["frames_read_back_and_written_as_png"];
    const double beside = reporter.fastest["frames_read_back_and_written_beside"];
    std::printf("\ncapture of %dx%d frames of three screen events (fade, blend, flash) on the offscreen context\n",
                width, height);
    // The times are in milliseconds, so 1000 / time is the frame rate: 4 ms gives 250 frames per
    // second. All four are needed, since each one is divided by.
    if (drawn > 0 && read > 0 && written > 0 && beside > 0) {
        std::printf("frames per second: %.0f drawn, %.0f read back, %.0f read back and written as PNG in turn, %.0f "
                    "with the PNG written on the writer's thread\n",
                    1000.0 / drawn, 1000.0 / read, 1000.0 / written, 1000.0 / beside);
        // Dividing the baseline's time by the other gives the share of its frame rate that is
        // kept: 4 ms drawn against 5 ms read back is 0.80. The last ratio shows the gain of the
        // writer's thread over writing in turn.
        std::printf("ratio read back / drawn only: %.2f; read back and PNG in turn / drawn only: %.2f; PNG on the "
                    "writer's thread / drawn only: %.2f, against the PNG in turn: %.2f\n",
                    drawn / read, drawn / written, drawn / beside, written / beside);
    } else {
        std::printf("no ratio: %s\n",
                    reporter
                        .why_no_figure({"frames_without_reading_back", "frames_read_back",
                                        "frames_read_back_and_written_beside", "frames_read_back_and_written_as_png"})
                        .c_str());
    }
    benchmark::Shutdown();
    return 0;
}

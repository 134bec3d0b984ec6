// kesto-convert's ear clipping of one large polygon, by shape: each at 64,000 corners against the
// same shape at 16,000 (a linear cost gives about 4, a quadratic one 16), and against sorting the
// same corners by x with std::sort, an n log n reference of the same run.
#include "bench/ratio_reporter.h"
#include "tools/kesto-convert/ear_clipper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793;

enum shape_e { circle, star, spiral, scattered };

// Gives the corners in order around the outline, all at z = 0. The same shape and count give the
// same corners on every call.
std::vector<vec3_c> polygon(shape_e shape, int count)
{
    std::vector<vec3_c> corners;
    uint32_t seed = 1;
    for (int i = 0; i < count; ++i) {
        // Corners are spaced evenly over one full turn; the last stops a step short of the first,
        // so the outline closes without a repeated corner.
        const double a = 2 * pi * i / count;
        if (shape == circle || shape == star) {
            // The star's spikes are long thin ears.
            const double r = shape == star && i % 2 ? 0.01 : 1.0;
            corners.push_back({float(r * std::cos(a)), float(r * std::sin(a)), 0.0f});
        } else if (shape == scattered) {
            // Unsigned arithmetic wraps at 32 bits, and the seed starts at 1 on each call, so the
            // points are scattered but repeatable.
            seed = seed * 1664525u + 1013904223u;
            // The shift binds before the mask: x is bits 16 to 29 and y bits 0 to 13, each from 0
            // to 16383.
            corners.push_back({float(seed >> 16 & 0x3FFF), float(seed & 0x3FFF), 0.0f});
        } else {
            // A band wound 20 times: the arm inwards, then the arm outwards.
            const int half = count / 2;
            // The second half walks the angle back, so the outline returns beside itself. With
            // 16000 corners, 7999 and 8000 share one angle, and the last corner is back at angle 0
            // with radius 4, next to the first at radius 1. The arms lie 3 apart while a turn adds
            // about 6.28 to the radius, so neighbouring windings do not meet.
            const bool out = i >= half;
            const double t = double(out ? count - 1 - i : i) / half * 40 * pi;
            const double r = (out ? 4 : 1) + t;
            corners.push_back({float(r * std::cos(t)), float(r * std::sin(t)), 0.0f});
        }
    }
    return corners;
}

void clip(benchmark::State& state, shape_e shape)
{
    const std::vector<vec3_c> corners = polygon(shape, int(state.range(0)));
    // One clipper serves all passes, and the corners are made beforehand, so only clipping is
    // timed.
    ear_clipper_c clipper;
    size_t triangles = 0;
    for (auto _ : state)
        triangles = clipper.clip(corners.data(), uint32_t(corners.size())).size();
    state.counters["triangles"] = double(triangles);
    // Read after the loop, so it tells of the last pass.
    state.counters["rough"] = clipper.rough();
}

void sort_by_x(benchmark::State& state)
{
    const std::vector<vec3_c> corners = polygon(scattered, int(state.range(0)));
    std::vector<vec3_c> sorted;
    for (auto _ : state) {
        // Sorting is in place, so each pass starts from the unsorted corners again. The copy is
        // timed, but after the first pass it needs no new storage.
        sorted = corners;
        std::sort(sorted.begin(), sorted.end(), [](const vec3_c& a, const vec3_c& b) { return a.x < b.x; });
        benchmark::DoNotOptimize(sorted.data());
    }
}

}  // namespace

// Function, case name and argument make up the name, such as clip/circle/64000. main looks the
// results up by these names, so they must change together.
BENCHMARK_CAPTURE(clip, circle, circle)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(clip, star, star)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(clip, spiral, spiral)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(clip, scattered, scattered)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(sort_by_x)->Arg(64000)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = reporter.fastest["sort_by_x/64000"];
    std::printf("\near clipping of one polygon, 64,000 corners against 16,000 and against std::sort of 64,000 "
                "corners by x (fastest of 5 runs)\n");
    for (const char* shape : {"circle", "star", "spiral", "scattered"}) {
        const std::string large = std::string("clip/") + shape + "/64000",
                          small = std::string("clip/") + shape + "/16000";
        // An empty answer means that both sizes and the sort have a figure. Otherwise only this
        // shape is passed over and the rest are still printed.
        const std::string why = reporter.why_no_figure({large.c_str(), small.c_str(), "sort_by_x/64000"});
        if (!why.empty()) {
            std::printf("%s: no figure (%s)\n", shape, why.c_str());
            continue;
        }
        // The large polygon has four times the corners, so linear work gives 4 and n log n work
        // about 4 * 15.97 / 13.97 = 4.57.
        const double big = reporter.fastest[large];
        std::printf("%-9s 64k: %.1f ms, 64k / 16k: %.2f (linear about 4, quadratic 16), 64k / sort: %.1f\n", shape,
                    big * 1e3, big / reporter.fastest[small], big / reference);
    }
    benchmark::Shutdown();
    return 0;
}

// Drawing a 256 x 256 lens flare picture, one definition of each kind, against filling the same
// picture with one colour. Prints each kind's time ratio.
#include "render/image/flare_image.h"
#include "bench/ratio_reporter.h"
#include "render/image/image.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int32_t side = 256;

// A definition under the name that ends its benchmark's name and its line in the results.
struct kind_s {
    const char* name;
    flare_def_s definition;
};

std::vector<kind_s> kinds()
{
    flare_def_s ring;  // the default: a black picture with its ring
    flare_def_s glow;
    glow.color = 0xFFC080;
    glow.ring_color = 0;
    // rays starts as a copy of glow, so it keeps that colour and the ring colour of 0; only the
    // glow size and the ray counts differ.
    flare_def_s rays = glow;
    rays.glow_size = 0.0f;
    rays.primary_count = 6;
    rays.secondary_count = 6;
    flare_def_s light;  // what the 3D Studio importer makes of a light
    light.color = 0xFFC080;
    light.size = 1.5f;
    light.ring_size = 0.18f;
    light.streak_count = 50;
    return {{"ring", ring}, {"glow", glow}, {"rays", rays}, {"light", light}};
}

void draw(benchmark::State& state, const flare_def_s* definition)
{
    // The picture is allocated once and drawn over on every pass, so allocation is not timed.
    image_c image(side, side, 32);
    for (auto _ : state) {
        draw_flare(image, *definition);
        benchmark::DoNotOptimize(image.pixels);
    }
}

void fill(benchmark::State& state)
{
    // Same size and depth as the drawn picture, so both sides cover the same 65536 pixels.
    image_c image(side, side, 32);
    for (auto _ : state) {
        image.fill(0x00FFC080);
        benchmark::DoNotOptimize(image.pixels);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The benchmarks keep pointers to these definitions until they run, so the vector must stay
    // alive and must not be resized after registration.
    static const std::vector<kind_s> all = kinds();
    for (const kind_s& kind : all)
        benchmark::RegisterBenchmark((std::string("draw_flare/") + kind.name).c_str(), draw, &kind.definition)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->UseRealTime();
    benchmark::RegisterBenchmark("fill", fill)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
    // The benchmarks are registered at run time, one per kind, which has to be done before
    // RunSpecifiedBenchmarks.
    benchmark::Initialize(&argc, argv);
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double filled = reporter.fastest["fill"];
    std::printf("\ndrawing a %d x %d flare picture (32-bit) against filling it with one colour (fastest of 5):\n", side,
                side);
    for (const kind_s& kind : all) {
        // The key repeats the name built at registration. A kind without a figure, for instance
        // one left out by a command-line filter, gets no line.
        const double drawn = reporter.fastest[std::string("draw_flare/") + kind.name];
        // How many fills one drawing costs: 900 us against 5 us prints 180.
        if (drawn > 0 && filled > 0)
            std::printf("  %-6s time ratio draw / fill: %.0f (%.1f us against %.2f us)\n", kind.name, drawn / filled,
                        drawn, filled);
    }
    benchmark::Shutdown();
    return 0;
}

// Smoothing where many faces share a point: importing a smoothed LightWave object whose 240,100
// triangles all share one point (a fan winding four times around a wavy cone, each turn's faces
// leaning their own way), against an object of as many triangles spread over a wavy grid (four
// triangles a cell, at most eight on a point). Linear smoothing keeps the fan within twice the
// grid's time; comparing every corner with every face on its point made it quadratic.
#include "assets/import_lwo.h"
#include "assets/mesh.h"
#include "bench/ratio_reporter.h"
#include "tests/assets/lwob_bytes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t side = 246;  // grid points along each edge: 245 x 245 cells, 240,100 triangles
constexpr uint32_t triangle_count = 4 * (side - 1) * (side - 1);

// A smoothed LightWave object of these points and triangles, in one surface.
std::string smoothed_object(const std::vector<float>& points, const std::vector<uint32_t>& corners)
{
    std::string point_bytes, polygon_bytes;
    for (float f : points)
        point_bytes += lwob::floats({f});
    for (size_t t = 0; t < corners.size(); t += 3)
        polygon_bytes += lwob::u16s({3, int(corners[t]), int(corners[t + 1]), int(corners[t + 2]), 1});
    return lwob::form(lwob::chunk("SRFS", lwob::name("Skin")) + lwob::chunk("PNTS", point_bytes) +
                      lwob::chunk("POLS", polygon_bytes) +
                      lwob::surface("Skin", lwob::sub("FLAG", lwob::u16s({0x4})) +
                                                lwob::sub("SMAN", lwob::floats({1.562069680534925f}))));
}

std::string grid_object()
{
    std::vector<float> points;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            points.insert(points.end(), {float(x), float(y), std::sin(0.1f * float(x)) * std::cos(0.1f * float(y))});
    std::vector<uint32_t> corners;
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t p = y * side + x, q = p + 1, s = p + side + 1, t = p + side;
            corners.insert(corners.end(), {p, q, s, p, s, t, p, q, t, q, s, t});
        }
    return smoothed_object(points, corners);
}

std::string fan_object()
{
    const uint32_t rim = triangle_count / 4;
    std::vector<float> points{0, 0, 2};
    for (uint32_t i = 0; i < rim; ++i) {
        const float a = 6.2831853f * float(i) / float(rim);
        points.insert(points.end(), {std::cos(a), std::sin(a), 0.3f * std::sin(37.0f * a)});
    }
    std::vector<uint32_t> corners;
    for (uint32_t t = 0; t < triangle_count; ++t)
        corners.insert(corners.end(), {0, 1 + t % rim, 1 + (t + 1) % rim});
    return smoothed_object(points, corners);
}

const std::string grid = grid_object();
const std::string fan = fan_object();

void import_lwo(benchmark::State& state, const std::string* bytes)
{
    for (auto _ : state) {
        auto mesh = import_lwo_c::load("Object", "object.lwo", reinterpret_cast<const uint8_t*>(bytes->data()),
                                       bytes->size(), nullptr);
        benchmark::DoNotOptimize(mesh.get());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("import_lwo/grid", import_lwo, &grid)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("import_lwo/fan", import_lwo, &fan)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->UseRealTime();
    ratio_reporter_c reporter;  // times in milliseconds, the benchmarks' unit
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nimporting a smoothed LightWave object of %u triangles: all on one point (a fan) against a grid\n",
                triangle_count);
    if (const std::string why = reporter.why_no_figure({"import_lwo/fan", "import_lwo/grid"}); !why.empty())
        std::printf("no figure: %s\n", why.c_str());
    else
        std::printf("fan / grid: %.1f ms / %.1f ms = %.2f (goal at most 2)\n", reporter.fastest["import_lwo/fan"],
                    reporter.fastest["import_lwo/grid"],
                    reporter.fastest["import_lwo/fan"] / reporter.fastest["import_lwo/grid"]);
    benchmark::Shutdown();
    return 0;
}

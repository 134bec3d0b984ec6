// Importing a LightWave object with smoothing on: 200,000 triangles against 50,000 (linear growth
// gives a ratio of about 4, quadratic 16), and against the Open Asset Import Library reading the
// same geometry written as an OBJ file, joining identical vertices and smoothing its normals within
// the same angle. Both read from memory. 200,000 triangles against 100,000 as well, both past the
// size where the working set leaves the processor's caches.
//
// The geometry is a torus of grid points whose every cell is cut along both diagonals, four triangles
// a cell, so that 200,000 triangles fit the 65,536 points a LightWave object can index and every
// point carries the same number of triangles at both sizes.
#include "assets/import_lwo.h"
#include "assets/mesh.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr float smoothing_angle = 1.562069680534925f;  // 89.5 degrees, LightWave's default

struct torus_s {
    std::vector<float> points;
    std::vector<uint32_t> corners;
    std::string lwo;
    std::string obj;

    explicit torus_s(uint32_t triangles)
    {
        // rows × columns cells with rows ≈ columns / 2, four triangles a cell.
        const uint32_t columns = static_cast<uint32_t>(std::lround(std::sqrt(triangles / 2.0)));
        const uint32_t rows = triangles / 4 / columns;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                const float a = 6.2831853f * float(c) / float(columns), b = 6.2831853f * float(r) / float(rows);
                const float radius = 3.0f + (1.0f + 0.05f * std::sin(7.0f * a)) * std::cos(b);
                points.insert(points.end(), {radius * std::cos(a), std::sin(b), radius * std::sin(a)});
            }
        auto at = [&](uint32_t r, uint32_t c) { return (r % rows) * columns + c % columns; };
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) {
                const uint32_t p = at(r, c), q = at(r, c + 1), s = at(r + 1, c + 1), t = at(r + 1, c);
                corners.insert(corners.end(), {p, q, s, p, s, t, p, q, t, q, s, t});
            }
        write_lwo();
        write_obj();
    }

    size_t triangle_count() const { return corners.size() / 3; }
    size_t point_count() const { return points.size() / 3; }

    void write_lwo()
    {
        auto u16 = [&](uint32_t v) {
            lwo += char(v >> 8);
            lwo += char(v);
        };
        auto u32 = [&](uint32_t v) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        };
        auto f32 = [&](float f) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            u32(bits);
        };
        lwo = "FORM";
        u32(0);
        lwo += "LWOB";
        lwo += "SRFS";
        u32(6);
        lwo += std::string("Torus\0", 6);
        lwo += "PNTS";
        u32(static_cast<uint32_t>(points.size() * 4));
        for (float f : points)
            f32(f);
        lwo += "POLS";
        u32(static_cast<uint32_t>(triangle_count() * 10));
        for (size_t t = 0; t < corners.size(); t += 3) {
            u16(3);
            for (int k = 0; k < 3; ++k)
                u16(corners[t + k]);
            u16(1);
        }
        lwo += "SURF";
        u32(6 + 8 + 8 + 10);
        lwo += std::string("Torus\0", 6);
        lwo += "FLAG";
        u16(2);
        u16(0x4);
        lwo += "DIFF";
        u16(2);
        u16(256);
        lwo += "SMAN";
        u16(4);
        f32(smoothing_angle);
        const uint32_t length = static_cast<uint32_t>(lwo.size() - 8);
        for (int i = 0; i < 4; ++i)
            lwo[4 + i] = char(length >> (24 - 8 * i));
    }

    void write_obj()
    {
        char line[96];
        for (size_t p = 0; p < points.size(); p += 3) {
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", points[p], points[p + 1], points[p + 2]);
            obj += line;
        }
        for (size_t t = 0; t < corners.size(); t += 3) {
            std::snprintf(line, sizeof line, "f %u %u %u\n", corners[t] + 1, corners[t + 1] + 1, corners[t + 2] + 1);
            obj += line;
        }
    }
};

const torus_s small(50000);
const torus_s middle(100000);
const torus_s large(200000);

void import_lwo(benchmark::State& state, const torus_s* torus)
{
    for (auto _ : state) {
        auto mesh = import_lwo_c::load("Torus", "torus.lwo", reinterpret_cast<const uint8_t*>(torus->lwo.data()),
                                       torus->lwo.size(), nullptr);
        benchmark::DoNotOptimize(mesh.get());
    }
}

void assimp_obj(benchmark::State& state, const torus_s* torus)
{
    for (auto _ : state) {
        Assimp::Importer importer;
        importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 89.5f);
        const aiScene* scene = importer.ReadFileFromMemory(
            torus->obj.data(), torus->obj.size(), aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals, "obj");
        if (!scene || !scene->mNumMeshes || scene->mMeshes[0]->mNumFaces != torus->triangle_count())
            state.SkipWithError("the library did not read the OBJ geometry");
        benchmark::DoNotOptimize(scene);
    }
}

// Keeps the fastest elapsed and processor time of each benchmark. Both importers run on one thread;
// on a machine other builds share, the elapsed time also counts the waits for a processor.
class times_reporter_c : public benchmark::ConsoleReporter {
public:
    struct times_s {
        double elapsed = 0.0;
        double processor = 0.0;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            times_s& best = fastest[run.run_name.function_name];
            best.elapsed =
                best.elapsed == 0.0 ? run.GetAdjustedRealTime() : std::min(best.elapsed, run.GetAdjustedRealTime());
            best.processor =
                best.processor == 0.0 ? run.GetAdjustedCPUTime() : std::min(best.processor, run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, times_s> fastest;
};

void print_ratio(const char* what, const times_reporter_c::times_s& a, const times_reporter_c::times_s& b,
                 const char* meaning)
{
    if (a.elapsed > 0 && b.elapsed > 0)
        std::printf("%s: elapsed %.1f ms / %.1f ms = %.2f, processor %.1f ms / %.1f ms = %.2f %s\n", what, a.elapsed,
                    b.elapsed, a.elapsed / b.elapsed, a.processor, b.processor, a.processor / b.processor, meaning);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const auto& [name, torus] : {std::pair{"import_lwo/50k", &small}, std::pair{"import_lwo/100k", &middle},
                                      std::pair{"import_lwo/200k", &large}})
        benchmark::RegisterBenchmark(name, import_lwo, torus)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->UseRealTime();
    benchmark::RegisterBenchmark("assimp_obj/200k", assimp_obj, &large)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->UseRealTime();
    times_reporter_c reporter;  // times in milliseconds, the benchmarks' unit
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nimporting a smoothed LightWave object: %zu triangles on %zu points against %zu on %zu\n",
                large.triangle_count(), large.point_count(), small.triangle_count(), small.point_count());
    print_ratio("200k / 50k", reporter.fastest["import_lwo/200k"], reporter.fastest["import_lwo/50k"],
                "(linear about 4, quadratic 16)");
    // The working set of 50k fits the processor's second-level cache and that of 100k no longer
    // does: growth from there on shows whether the work itself is linear.
    print_ratio("200k / 100k", reporter.fastest["import_lwo/200k"], reporter.fastest["import_lwo/100k"],
                "(linear about 2, quadratic 4)");
    std::printf("\nthe same 200k geometry as OBJ (%zu bytes) through the Open Asset Import Library, joining identical "
                "vertices and smoothing within 89.5 degrees\n",
                large.obj.size());
    print_ratio("our import / its import", reporter.fastest["import_lwo/200k"], reporter.fastest["assimp_obj/200k"],
                "(goal below 0.5)");
    benchmark::Shutdown();
    return 0;
}

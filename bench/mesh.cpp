// Meshes at load time and per frame. Loading: an element of a grid mesh built as the importers build
// one, face normals, corner normals smoothed through the point index and handed to the vertex
// compactor as they are made, then the vertices and the triangles, at 200,000 triangles against 50,000 (linear growth
// gives a ratio of about 4, quadratic 16) and against 100,000 (about 2). The heap keeps freed memory
// as in the player: a block of 32 MB or more would still come fresh from the system, every page of it
// faulting in on each build. Per frame: lighting 100,000 smoothed vertices under 8 point lights,
// against the 60 Hz frame.
#include "assets/mesh.h"
#include "assets/point_triangle_index.h"
#include "assets/shading_math.h"
#include "assets/tri_mesh.h"
#include "platform/heap.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A wavy grid of columns × rows points, two triangles per cell.
struct grid_s {
    std::unique_ptr<mesh_c> mesh = std::make_unique<mesh_c>("Grid");
    std::vector<uint32_t> corners;

    grid_s(uint32_t columns, uint32_t rows)
    {
        mesh->allocate_points(columns * rows);
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x)
                mesh->points[y * columns + x] = {float(x), float(y),
                                                 std::sin(0.1f * float(x)) * std::cos(0.1f * float(y))};
        for (uint32_t y = 0; y + 1 < rows; ++y)
            for (uint32_t x = 0; x + 1 < columns; ++x) {
                const uint32_t p = y * columns + x;
                corners.insert(corners.end(), {p, p + columns, p + 1, p + 1, p + columns, p + columns + 1});
            }
    }

    // What an importer does for a smoothed surface: each corner takes its normal through the point
    // index and goes to the compactor, which keeps the distinct ones; then the element makes its
    // vertices of those and its triangles of the face normals, each record written once.
    tri_mesh_c* build_element(const material_c& material) const
    {
        const uint32_t triangles = uint32_t(corners.size() / 3);
        std::vector<vec3_c> faces;
        faces.reserve(triangles);
        for (uint32_t t = 0; t < triangles; ++t) {
            const vec3_c& a = mesh->points[corners[3 * t]];
            faces.push_back(
                normalize(cross(mesh->points[corners[3 * t + 1]] - a, mesh->points[corners[3 * t + 2]] - a)));
        }
        const point_triangle_index_c index(corners, mesh->point_total);
        angle_smoother_c smoother(index, faces);
        auto* element = new tri_mesh_c("Surface", material);
        vertex_compactor_c compactor = element->start_corners(uint32_t(corners.size()), mesh->point_total);
        const float threshold = std::cos(1.562069680534925f);
        for (uint32_t t = 0; t < triangles; ++t)
            for (uint32_t c = 3 * t; c < 3 * t + 3; ++c)
                compactor.add({corners[c], 0.0f, 0.0f, normalize(smoother.smoothed_sum(corners[c], t, threshold))});
        element->take_triangles(mesh->points.get(), compactor, faces);
        return element;
    }
};

material_c smooth_material()
{
    material_c material;
    material.color = {0.8f, 0.7f, 0.6f};
    material.diffusion = 0.8f;
    material.specularity = 0.5f;
    material.glossiness = 16.0f;
    material.flags = material_c::smoothing | material_c::double_sided;
    return material;
}

// Columns of a grid with about `triangles` triangles over 250 rows.
uint32_t columns_for(uint32_t triangles) { return triangles / (2 * 249) + 1; }

void compact_and_smooth(benchmark::State& state, uint32_t triangles)
{
    const grid_s grid(columns_for(triangles), 250);
    const material_c material = smooth_material();
    for (auto _ : state) {
        std::unique_ptr<tri_mesh_c> element(grid.build_element(material));
        benchmark::DoNotOptimize(element->vertex_count);
    }
    state.counters["triangles"] = double(grid.corners.size() / 3);
}

void light_100000_vertices_8_point_lights(benchmark::State& state)
{
    grid_s grid(400, 250);  // 100,000 points, one smoothed vertex each
    std::unique_ptr<tri_mesh_c> element(grid.build_element(smooth_material()));
    scene_c scene;
    scene.ambient = {0.1f, 0.1f, 0.1f};
    for (int i = 0; i < 8; ++i) {
        auto* light = new light_c("Lamp");
        light->light_flags = light_point | light_diffuse | light_specular;
        light->color = {1.0f, 0.9f, 0.8f};
        light->intensity = 0.5f;
        light->position = {50.0f * float(i), 30.0f * float(i % 3), -20.0f};
        light->transform(nullptr);
        light->to_object_space(matrix34_c{}, matrix34_c{});
        scene.lights.append(light);
    }
    camera_c camera;
    camera.eye = {200, 125, -100};
    element->select_visible(camera, 1);
    for (auto _ : state) {
        element->light(scene, camera, 1, 0.0f);
        benchmark::DoNotOptimize(element->vertices[0].shade);
    }
    state.counters["vertices"] = double(element->vertex_count);
}

// Keeps the fastest processor time of each benchmark: both are single-threaded, and on a machine
// other builds share, the time the process waited for a processor is not the mesh's.
class cpu_time_reporter_c : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double milliseconds = run.GetAdjustedCPUTime();
            double& best = fastest[run.run_name.function_name];
            best = best == 0 ? milliseconds : std::min(best, milliseconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> fastest;
};

}  // namespace

BENCHMARK_CAPTURE(compact_and_smooth, 50k, 50000)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK_CAPTURE(compact_and_smooth, 100k, 100000)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK_CAPTURE(compact_and_smooth, 200k, 200000)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK(light_100000_vertices_8_point_lights)->Unit(benchmark::kMillisecond)->Repetitions(10);

int main(int argc, char** argv)
{
    keep_freed_heap();  // as the player does, so that a build reuses what the last one freed
    benchmark::Initialize(&argc, argv);
    cpu_time_reporter_c reporter;  // milliseconds, the benchmarks' unit
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.fastest["compact_and_smooth/50k"];
    const double middle = reporter.fastest["compact_and_smooth/100k"];
    const double large = reporter.fastest["compact_and_smooth/200k"];
    const double lighting = reporter.fastest["light_100000_vertices_8_point_lights"];
    std::printf("\nsmoothing and compaction of a grid mesh as the importers build one, 200,000 triangles against "
                "50,000 and 100,000 (fastest processor time of 10 runs)\n");
    if (small > 0 && large > 0)
        std::printf("200k: %.1f ms, 50k: %.1f ms, ratio 200k / 50k: %.2f (linear about 4, quadratic 16)\n", large,
                    small, large / small);
    if (middle > 0 && large > 0)
        std::printf("200k: %.1f ms, 100k: %.1f ms, ratio 200k / 100k: %.2f (linear about 2, quadratic 4)\n", large,
                    middle, large / middle);
    std::printf(
        "\nlighting 100,000 smoothed vertices under 8 point lights (diffuse and specular) against a 60 Hz frame\n");
    if (lighting > 0)
        std::printf("%.2f ms per frame = %.3f of a 60 Hz frame (16.67 ms)\n", lighting, lighting * 60.0 / 1e3);
    benchmark::Shutdown();
    return 0;
}

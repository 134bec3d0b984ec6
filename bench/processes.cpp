// The particle and grid work of one frame against the 60 Hz frame: an emitter of 10,000 particles
// stepped and prepared, and 64 × 48 grids over two spheres and a plane cast, mapped and drawn at
// 640 × 480 on the offscreen context. Each also against a plain loop of its core arithmetic; the grids
// also against the same layers in 8 × 6 cells, which fill the same pixels with a fortieth of the
// triangles. And 150 sparks (additive flares, magnified) drawn at 640 × 480 under the scissor around
// their lit texels, against the same sparks drawn whole.
#include "assets/grid.h"
#include "bench/ratio_reporter.h"
#include "fshell/source.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_video.h"
#include "render/gl.h"
#include "render/image/flare_def.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "render/windowed_gl_renderer.h"
#include "scene/camera.h"
#include "scene/emitter.h"
#include "scene/flare.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Serves both as the emitter's time step and as the yardstick for the printed frame shares.
constexpr double frame_seconds = 1.0 / 60.0;
constexpr int32_t particles = 10000;
constexpr int32_t columns = 64;
constexpr int32_t rows = 48;
constexpr int32_t coarse_columns = 8;
constexpr int32_t coarse_rows = 6;

// One set of objects shared by all the benchmarks here. A benchmark that changes part of it for
// its run, such as the colour maps or the spark texture's lit_known, puts it back afterwards so
// that the others measure the same state.
struct fixture_s {
    fs::path dir;
    std::unique_ptr<sdl_video_c> video;
    std::unique_ptr<source_c> source;
    std::unique_ptr<offscreen_window_c> window;
    std::unique_ptr<windowed_gl_renderer_c> renderer;
    scene_c scene{"Bench"};
    camera_c camera{"Cam"};
    std::unique_ptr<emitter_c> emitter;
    std::vector<std::unique_ptr<grid_c>> grids;
    std::vector<std::unique_ptr<grid_c>> coarse_grids;
    std::vector<std::unique_ptr<flare_c>> sparks;
    // Not owned here: it points at the texture of the map the sparks' maps were cloned from, so
    // that draw_sparks can switch lit_known for all of them at one place.
    texture_c* spark_texture = nullptr;
    // The emitter's clock. step_emitter alone moves it, and only forward, so the warm-up and the
    // timed frames form one continuous run.
    float time = 0.0f;

    fixture_s()
    {
        char temp[] = "/tmp/kesto-bench-XXXXXX";
        dir = mkdtemp(temp);
        // The three object files are written before make_grids passes their names to grid_c.
        std::ofstream(dir / "near.rto")
            << "RTOBJECT\nSphere R=40\nMapping SPHERICAL WWRAP=4 HWRAP=2\nTransparency 0.5\n";
        std::ofstream(dir / "far.rto") << "RTOBJECT\nSphere R=80 C={5 0 0}\nMapping SPHERICAL\nAdditive 1\n";
        std::ofstream(dir / "floor.rto") << "RTOBJECT\nPlane A=0 B=1 C=0 D=3\nMapping PLANAR AXIS=Y S={10 1 10}\n";
        video = std::make_unique<sdl_video_c>("offscreen");
        // Without the video driver there is no context to draw on, so the program ends with status
        // 1. main builds the fixture first, so this happens before any benchmark runs.
        if (!video->ok()) {
            std::fprintf(stderr, "SDL's offscreen video driver cannot start here\n");
            std::exit(1);
        }
        source = std::make_unique<source_c>(dir.c_str());
        window = std::make_unique<offscreen_window_c>(640, 480);
        renderer = std::make_unique<windowed_gl_renderer_c>(window.get(), render_config_c{}, 0, 24, 0);
        const float full[4] = {0, 0, 1, 1};
        renderer->set_viewport_rect(full);
        camera.rotation.pitch = 0.3f;
        camera.transform();
        camera.set_projection(*renderer);

        grids = make_grids(columns, rows);
        coarse_grids = make_grids(coarse_columns, coarse_rows);

        // The show's sparks: a small core in a glow to six tenths of the picture, scattered over the view.
        flare_def_s spark;
        spark.color = spark.glow_color = 0xFF9933;
        spark.size = 0.1f;
        spark.glow_size = 0.6f;
        spark.glow_power = 2.0f;
        spark.ring_size = 0.0f;
        std::unique_ptr<static_map_c> spark_map = renderer->flare_texture(spark, 32, "spark.flr");
        spark_texture = spark_map->texture;
        for (int i = 0; i < 150; ++i) {
            auto flare = std::make_unique<flare_c>("Spark");
            // Each flare gets its own clone because spark_map itself goes away at the end of this
            // constructor.
            flare->map = spark_map->clone();
            flare->intensity = 1.0f;
            // Depth runs from 10 to 24.9. The sideways and vertical offsets scale with it, at most
            // 0.4 and 0.3 of the depth, so far sparks spread over the view as widely as near ones.
            // Spark 0 lands at (0, 3, 10).
            const float depth = 10.0f + 0.1f * float(i);
            flare->position = {depth * 0.4f * std::sin(0.7f * float(i)), depth * 0.3f * std::cos(1.3f * float(i)),
                               depth};
            flare->transform(nullptr);
            sparks.push_back(std::move(flare));
        }

        emitter = std::make_unique<emitter_c>("Fountain");
        emitter->velocity_min = 4.0f;
        emitter->velocity_max = 8.0f;
        emitter->angle_max = 1.0f;
        emitter->spawn_radius = 0.5f;
        emitter->lifetime_min = 1.0f;
        // The warm-up below takes 240 steps of 1/60 s, 4 s in all, which outlasts this 3 s limit.
        // Raising the limit calls for more steps.
        emitter->lifetime_max = 3.0f;
        emitter->flags |= emitter_fading | emitter_dissolving;
        emitter->rotation.pitch = -1.5707964f;
        emitter->set_particles(particles, std::make_unique<object_c>("Spark"));
        emitter->transform(nullptr);
        // Past the staggered first births, so that every particle lives.
        for (int i = 0; i < 240; ++i)
            step_emitter();
    }
    // The sparks and grids hold maps made through the renderer, so they are released before it.
    // The window, a member, is destroyed only after this body, so it outlives the renderer that
    // was given its pointer.
    ~fixture_s()
    {
        sparks.clear();
        grids.clear();
        coarse_grids.clear();
        renderer.reset();
        fs::remove_all(dir);
    }

    // The far sphere, the near one and the floor, each under a checker map.
    std::vector<std::unique_ptr<grid_c>> make_grids(int32_t grid_columns, int32_t grid_rows)
    {
        // Squares of 8 texels: where x / 8 + y / 8 is odd, all three channels are 230, otherwise
        // they are 0, 40 and 80. Texel (8, 0) is therefore light and (0, 0) dark.
        image_c checker(64, 64, -24);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c)
                    checker.row(y)[3 * x + c] = ((x / 8 + y / 8) & 1) ? 230 : uint8_t(40 * c);
        std::vector<std::unique_ptr<grid_c>> made;
        // This order is also the order in which grid_frame applies the layers, so the near sphere,
        // whose file sets a transparency, comes after the far one.
        for (const char* file : {"far.rto", "near.rto", "floor.rto"}) {
            made.push_back(std::make_unique<grid_c>(file, *renderer, scene, file, grid_columns, grid_rows, 20.0f));
            // Each grid is given a fresh copy, so the checker stays as drawn for the next one
            // whatever becomes of the picture.
            image_c picture(64, 64, -24);
            picture.copy_from(checker);
            made.back()->primitive->material.color_map =
                renderer->texture_from_image("checker", picture, true, true, false);
        }
        return made;
    }

    // One simulated frame: the clock moves first, then advance and prepare both get the same new
    // time. Nothing is drawn, so the benchmark built on this measures processor work alone.
    void step_emitter()
    {
        time += float(frame_seconds);
        emitter->advance(scene, camera, time, 0);
        emitter->prepare(*renderer, scene, camera, time, 0);
    }
};

fixture_s& fixture()
{
    // main makes the first call ahead of the benchmarks, which keeps the loading and the 240
    // warm-up steps out of the timings.
    static fixture_s made;
    return made;
}

void emitter_frame(benchmark::State& state)
{
    fixture_s& f = fixture();
    for (auto _ : state)
        f.step_emitter();
}

// The same particles' ballistic positions from their birth data, nothing else.
void plain_ballistic_positions(benchmark::State& state)
{
    fixture_s& f = fixture();
    std::vector<vec3_c> positions(static_cast<size_t>(particles));
    // A local copy, so this loop leaves the emitter's own clock alone. The birth data stay fixed
    // while the ages grow, even past a particle's lifetime, which does not change the arithmetic
    // done per particle.
    float time = f.time;
    for (auto _ : state) {
        time += float(frame_seconds);
        for (int32_t i = 0; i < particles; ++i) {
            const emitter_c::particle_c& p = f.emitter->particles[i];
            const float age = time - p.birth;
            // The height is velocity × age − half_gravity × age² with one age factored out. A rise
            // of 4 with a half gravity of 5 gives 0.5 × (4 − 2.5) = 0.75 above the spawn point at
            // age 0.5.
            positions[size_t(i)] = {age * p.velocity.x + p.spawn_position.x,
                                    age * (p.velocity.y - f.emitter->half_gravity * age) + p.spawn_position.y,
                                    age * p.velocity.z + p.spawn_position.z};
        }
        // Handing over the buffer's address makes the stored positions count as used; otherwise
        // the compiler could drop the loop.
        benchmark::DoNotOptimize(positions.data());
    }
}

void grid_frame(benchmark::State& state, bool coarse)
{
    fixture_s& f = fixture();
    for (auto _ : state) {
        f.renderer->clear({0, 0, 0}, true, true, false);
        for (auto& grid : coarse ? f.coarse_grids : f.grids)
            grid->apply(*f.renderer, f.scene, f.camera, 0.0f);
        // OpenGL may queue commands and return early. Waiting for them to complete puts the
        // drawing itself inside the measured time.
        glFinish();
    }
}

// One frame of the sparks; `scissored` tells the drawer whether it may know where their picture is lit.
void draw_sparks(benchmark::State& state, bool scissored)
{
    fixture_s& f = fixture();
    // The texture is shared by all the sparks, so this one flag switches the whole run. It is set
    // back to true after the loop.
    f.spark_texture->lit_known = scissored;
    // A camera of its own, without the pitch of the fixture's camera, because the sparks are
    // scattered around the z axis.
    camera_c front{"Front"};
    front.transform();
    for (auto _ : state) {
        f.renderer->clear({0, 0, 0}, true, true, false);
        // The scene is begun and the projection set before the sparks are prepared, and a single
        // draw_visible follows once all 150 have been through prepare.
        f.renderer->begin_scene(&f.scene, &front);
        front.set_projection(*f.renderer);
        for (auto& spark : f.sparks)
            spark->prepare(*f.renderer, f.scene, front, 0.0f, 0);
        f.renderer->draw_visible();
        glFinish();
    }
    f.spark_texture->lit_known = true;
}

// The grids' work without their drawing: the colour maps are taken away for the run.
void grid_cast_and_map(benchmark::State& state)
{
    fixture_s& f = fixture();
    // The maps are kept in grid order, so that maps[i] can go back to grid i after the loop.
    // Leaving them out would change what a later grid_frame draws.
    std::vector<std::unique_ptr<map_c>> maps;
    for (auto& grid : f.grids)
        maps.push_back(std::move(grid->primitive->material.color_map));
    for (auto _ : state)
        for (auto& grid : f.grids)
            grid->apply(*f.renderer, f.scene, f.camera, 0.0f);
    for (size_t i = 0; i < maps.size(); ++i)
        f.grids[i]->primitive->material.color_map = std::move(maps[i]);
}

// The same rays cast at the same primitives, nothing else.
void plain_ray_casts(benchmark::State& state)
{
    fixture_s& f = fixture();
    for (auto _ : state) {
        // Each fine grid has a point at every cell corner, 65 × 49 = 3185, so one pass over the
        // three grids casts 9555 rays. The coarse grids take no part.
        for (auto& grid : f.grids)
            for (int32_t k = 0; k < (columns + 1) * (rows + 1); ++k) {
                // The ray is rebuilt from the hit point stored in the grid and scaled to unit
                // length: an offset of (3, 0, 4) has a squared length of 25, is multiplied by 0.2
                // and becomes (0.6, 0, 0.8). The benchmarks that apply these grids are registered
                // ahead of this one.
                const vec3_c d = grid->points[k].hit - f.camera.world_position;
                benchmark::DoNotOptimize(
                    grid->primitive->intersect(f.camera.world_position, d * (1.0f / std::sqrt(dot(d, d)))));
            }
    }
}

}  // namespace

BENCHMARK(emitter_frame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(plain_ballistic_positions)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
// The label joins the function name to form "grid_frame/64x48", the key main uses to find the
// result, so the two must change together. The last argument picks the coarse grids.
BENCHMARK_CAPTURE(grid_frame, 64x48, false)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK_CAPTURE(grid_frame, 8x6, true)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(grid_cast_and_map)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(plain_ray_casts)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK_CAPTURE(draw_sparks, scissored, true)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK_CAPTURE(draw_sparks, whole, false)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto print = [&](const char* name, const char* reference, const char* what, const char* against) {
        // If either benchmark gave no usable time, the reason is printed in place of the figures,
        // and no ratio is formed from a missing time.
        if (const std::string why = reporter.why_no_figure({name, reference}); !why.empty()) {
            std::printf("%s: no figure (%s)\n", what, why.c_str());
            return;
        }
        // Microseconds, the benchmarks' unit.
        const double frame = reporter.fastest[name], plain = reporter.fastest[reference];
        // The time is turned from microseconds to seconds and divided by the frame length, so 1667
        // us prints as 0.1000. The second ratio compares two times in the same unit and needs no
        // conversion.
        std::printf("%s: share of a 60 Hz frame (16.67 ms) %.4f (fastest of 5: %.1f us); time ratio against %s %.2f "
                    "(%.1f us)\n",
                    what, frame * 1e-6 / frame_seconds, frame, against, frame / plain, plain);
    };
    std::printf("\n");
    print("emitter_frame", "plain_ballistic_positions", "emitter of 10,000 living particles stepped and prepared",
          "a plain loop of their ballistic positions");
    print("grid_frame/64x48", "plain_ray_casts",
          "64x48 grids over two spheres and a plane, cast, mapped and drawn at 640x480", "the same rays cast alone");
    print("grid_frame/64x48", "grid_frame/8x6", "the same 64x48 grids",
          "the same layers in 8x6 cells, covering the same pixels");
    print("grid_cast_and_map", "plain_ray_casts", "the same grids cast and mapped, not drawn",
          "the same rays cast alone");
    print("draw_sparks/scissored", "draw_sparks/whole",
          "150 magnified sparks drawn at 640x480 under the scissor around their lit texels",
          "the same sparks drawn whole");
    benchmark::Shutdown();
    // The fixture is a function-local static, so its destructor, which also deletes the temporary
    // directory, runs after main returns.
    return 0;
}

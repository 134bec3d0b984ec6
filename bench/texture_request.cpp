// A texture request that hits the cache (the key made, the entry found, the map handed out and given
// back) with 4096 textures cached, against making the request's key alone, in the same run.
#include "bench/ratio_reporter.h"
#include "render/image/image.h"
#include "render/renderer.h"
#include "render/static_map.h"
#include "render/texture_cache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t cached_count = 4096;

class bench_texture_c : public texture_c {
public:
    void bind() const override {}
    bool has_alpha() const override { return false; }
    int32_t width() const override { return 1; }
    int32_t height() const override { return 1; }
    int32_t bits() const override { return 24; }
    size_t memory_size() const override { return 3; }
};

// A renderer that draws nothing: only its texture cache is measured.
class cache_only_renderer_c : public renderer_c {
public:
    std::unique_ptr<texture_c> create_texture(const char*, const image_c&, bool, bool, bool) override
    {
        return std::make_unique<bench_texture_c>();
    }
    void resize_screen(int32_t, int32_t) override {}
    void set_scissor(int32_t, int32_t, int32_t, int32_t) override {}
    void set_viewport(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t max_texture_size() const override { return 2048; }
    void clear(const color_c&, bool, bool, bool) override {}
    void begin_scene(scene_c*, camera_c*) override {}
    void add_visible(object_c*) override {}
    void end_frame() override {}
    void set_camera(scene_c*, camera_c*, float, float) override {}
    float depth_scale() const override { return 1.0f; }
    void read_depth(int32_t, int32_t, int32_t, int32_t, float*) override {}
};

struct fixture_s {
    cache_only_renderer_c renderer;
    std::vector<std::string> names;  // in the order the requests come

    fixture_s()
    {
        for (int32_t i = 0; i < cached_count; ++i) {
            names.push_back("textures\\surface" + std::to_string(i) + ".png");
            image_c image(1, 1, -24);
            renderer.texture_from_image(names.back().c_str(), image, true, true, false);
        }
        std::shuffle(names.begin(), names.end(), std::mt19937(2024));
    }
    ~fixture_s() { renderer.free_cache(); }
};

fixture_s& fixture()
{
    static fixture_s made;
    return made;
}

void texture_request(benchmark::State& state)
{
    fixture_s& f = fixture();
    image_c unused(1, 1, -24);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.renderer.texture_from_image(f.names[i].c_str(), unused, true, true, false));
        i = (i + 1) % f.names.size();
    }
}

void request_key_alone(benchmark::State& state)
{
    fixture_s& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        const texture_key_c key("Name=\"%s\" Mip=%d Filt=%d HQ=%d", f.names[i].c_str(), 1, 1, 0);
        benchmark::DoNotOptimize(key.c_str());
        i = (i + 1) % f.names.size();
    }
}

} // namespace

BENCHMARK(texture_request)->Unit(benchmark::kNanosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(request_key_alone)->Unit(benchmark::kNanosecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double request = reporter.fastest["texture_request"], key = reporter.fastest["request_key_alone"];
    std::printf("\na cache hit among %d textures against making its key alone\n", cached_count);
    if (request > 0 && key > 0)
        std::printf("time ratio request / key: %.2f (fastest of 5: %.1f ns against %.1f ns)\n", request / key,
                    request, key);
    benchmark::Shutdown();
    return 0;
}

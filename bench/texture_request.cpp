// A texture request that hits the cache (the key made, the entry found, the map handed out and given
// back) with 4096 textures cached, against making the request's key alone, in the same run.
#include "bench/ratio_reporter.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "render/texture_cache.h"
#include "tests/support/null_renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t cached_count = 4096;

struct fixture_s {
    // Draws nothing: only its texture cache is measured.
    null_renderer_c renderer{{.max_texture_size = 2048, .stand_in_textures = true}};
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

}  // namespace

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
        std::printf("time ratio request / key: %.2f (fastest of 5: %.1f ns against %.1f ns)\n", request / key, request,
                    key);
    benchmark::Shutdown();
    return 0;
}

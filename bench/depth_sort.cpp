// The depth sort of the visible-object tables on a full table of 8192 random keys, against
// std::stable_sort of the same keys, in the same run.
#include "render/depth_sort.h"
#include "bench/ratio_reporter.h"
#include "scene/object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int32_t count = 8192;

// owned keeps the objects alive, while objects holds the plain pointers that the sort takes.
// objects[i] belongs to keys[i], so the two must grow together.
struct fixture_s {
    std::vector<std::unique_ptr<object_c>> owned;
    std::vector<object_c*> objects;
    std::vector<float> keys;
    float low = 0.0f;
    float high = 0.0f;

    fixture_s()
    {
        // The fixed seed gives the same keys on each run with the same standard library.
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> depth(0.5f, 500.0f);
        for (int32_t i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<object_c>("object"));
            objects.push_back(owned.back().get());
            keys.push_back(depth(random));
        }
        // The sort is told the range of the keys. Finding it here, once, leaves that scan out of
        // the timed loop.
        low = *std::min_element(keys.begin(), keys.end());
        high = *std::max_element(keys.begin(), keys.end());
    }
};

fixture_s& fixture()
{
    static fixture_s made;
    return made;
}

void counting_sort_1024_buckets(benchmark::State& state)
{
    fixture_s& f = fixture();
    std::vector<object_c*> out(count);
    for (auto _ : state) {
        // The sorted pointers go to a buffer of count entries, allocated once outside the loop.
        depth_sort(f.objects.data(), f.keys.data(), count, f.low, f.high, false, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void std_stable_sort(benchmark::State& state)
{
    fixture_s& f = fixture();
    std::vector<std::pair<float, object_c*>> pairs(count);
    for (auto _ : state) {
        // stable_sort works in place, so the pairs are refilled on each pass; otherwise later
        // passes would sort keys already in order. This copying is part of the measured time.
        for (int32_t i = 0; i < count; ++i)
            pairs[i] = {f.keys[i], f.objects[i]};
        // Only the keys are compared, so objects of equal depth keep their table order.
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(pairs.data());
    }
}

}  // namespace

BENCHMARK(counting_sort_1024_buckets)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(std_stable_sort)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The objects and keys are made before any timing.
    fixture();
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double buckets = reporter.fastest["counting_sort_1024_buckets"];
    const double stable = reporter.fastest["std_stable_sort"];
    std::printf("\ndepth sort of %d random keys (0.5 to 500) against std::stable_sort of the same keys\n", count);
    // The reference is divided by the depth sort, so above 1 means the depth sort is faster: 50 us
    // against 400 us gives 8.00.
    if (buckets > 0 && stable > 0)
        std::printf("speed ratio depth sort / std::stable_sort: %.2f (fastest of 5: %.1f us against %.1f us)\n",
                    stable / buckets, buckets, stable);
    else
        std::printf("no ratio: %s\n",
                    reporter.why_no_figure({"counting_sort_1024_buckets", "std_stable_sort"}).c_str());
    benchmark::Shutdown();
    return 0;
}

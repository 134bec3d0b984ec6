// One frame of a scene's motion: 10,000 entities in a three-level hierarchy (1000 roots, 3 children
// each, 2 grandchildren each), each driven by three spline channels, keyed either as one envelope of
// three channels (as importers key a motion) or as three envelopes of one channel; the clock is
// advanced every frame so that every envelope evaluates. Shown as a share of a 60 Hz frame, and
// against a plain loop that composes the same world matrices from already known values with the
// matrix library's general products (no animation, no update order).
#include "bench/ratio_reporter.h"
#include "scene/animation.h"
#include "scene/envelope.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/update_order.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t fan_out[3] = {1000, 3, 2};  // roots, children of each root, grandchildren of each child
constexpr int32_t key_count = 8;
constexpr double frame_seconds = 1.0 / 60.0;

// How the three channels of an entity are keyed.
enum keying_e {
    one_envelope_per_channel,  // height, heading and pitch, each its own envelope
    one_motion_envelope,       // heading, pitch and bank in one envelope, as importers key a motion
};

struct fixture_s {
    dl_list_c<object_c> objects;
    dl_list_c<light_c> lights;
    animation_c animation{"Motion"};
    std::vector<transformation_c*> order;
    int32_t count = 0;

    explicit fixture_s(keying_e keying)
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        const auto add_envelope = [&](float* output, int32_t channels) {
            std::unique_ptr<envelope_c> envelope = envelope_c::create(key_count, output, channels);
            for (int32_t k = 0; k < key_count; ++k) {
                envelope->keys[k].frame = k * 15;
                for (int32_t j = 0; j < channels; ++j)
                    envelope->keys[k].values[j] = value(random);
                envelope->keys[k].tension = value(random) * 0.5f;
            }
            envelope->end_flags = envelope_repeat;
            animation.time_functions.append(envelope.release());
        };
        std::vector<object_c*> level{nullptr};
        for (int32_t depth = 0; depth < 3; ++depth) {
            std::vector<object_c*> next;
            for (object_c* parent : level)
                for (int32_t i = 0; i < fan_out[depth]; ++i) {
                    auto* object = new object_c("Entity");
                    object->parent = parent;
                    object->position = {value(random) * 10, value(random) * 10, value(random) * 10};
                    objects.append(object);
                    next.push_back(object);
                    if (keying == one_motion_envelope) {
                        add_envelope(&object->rotation.heading, 3);
                    } else {
                        for (float* channel : {&object->position.y, &object->rotation.heading, &object->rotation.pitch})
                            add_envelope(channel, 1);
                    }
                }
            level = next;
        }
        animation.last_frame = (key_count - 1) * 15;
        count = objects.count();
        order.resize(size_t(count));
        build_update_order(objects, lights, order.data());
    }
};

fixture_s& fixture(keying_e keying)
{
    static fixture_s separate(one_envelope_per_channel);
    static fixture_s motion(one_motion_envelope);
    return keying == one_motion_envelope ? motion : separate;
}

// One frame: the clock moves on 1/60 s, so that every envelope evaluates, then every entity transforms.
void animate_and_transform(benchmark::State& state, keying_e keying)
{
    fixture_s& f = fixture(keying);
    float seconds = 0.0f;
    for (auto _ : state) {
        seconds += 1.0f / 60.0f;
        f.animation.update(seconds);
        for (transformation_c* item : f.order)
            item->transform(nullptr);
        benchmark::DoNotOptimize(f.order.back()->world_matrix);
    }
}

void one_envelope_per_channel_frame(benchmark::State& state) { animate_and_transform(state, one_envelope_per_channel); }
void one_motion_envelope_frame(benchmark::State& state) { animate_and_transform(state, one_motion_envelope); }

void plain_matrix_composition(benchmark::State& state)
{
    fixture_s& f = fixture(one_envelope_per_channel);
    std::vector<matrix34_c> worlds(size_t(f.count));
    std::vector<int32_t> parent_index(size_t(f.count), -1);
    std::vector<object_c*> items;
    std::unordered_map<const transformation_c*, int32_t> index;
    for (object_c& object : f.objects) {
        index.emplace(&object, int32_t(items.size()));
        items.push_back(&object);
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->parent)
            parent_index[i] = index.at(items[i]->parent);
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); ++i) {
            const object_c& o = *items[i];
            matrix34_c m = matrix34_c::scaling(o.scale) * matrix34_c::rotation_z(o.rotation.bank) *
                           matrix34_c::rotation_x(o.rotation.pitch) * matrix34_c::rotation_y(o.rotation.heading) *
                           matrix34_c::translation(o.position);
            if (parent_index[i] >= 0)
                multiply(m, worlds[size_t(parent_index[i])]);
            worlds[i] = m;
        }
        benchmark::DoNotOptimize(worlds.back());
    }
}

}  // namespace

BENCHMARK(one_envelope_per_channel_frame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(one_motion_envelope_frame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(plain_matrix_composition)->Unit(benchmark::kMicrosecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture(one_envelope_per_channel);
    fixture(one_motion_envelope);
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.fastest["plain_matrix_composition"];
    std::printf("\n%d entities (%d roots, %d children each, %d grandchildren each), 3 spline channels with %d keys, "
                "animated and transformed per frame\n",
                fixture(one_envelope_per_channel).count, fan_out[0], fan_out[1], fan_out[2], key_count);
    const auto print = [&](const char* name, const char* what) {
        const double frame = reporter.fastest[name];
        if (frame <= 0 || plain <= 0)
            return;
        std::printf("%s: share of a 60 Hz frame (16.67 ms) %.4f (fastest of 5: %.1f us); time ratio against plain "
                    "matrix composition of the same hierarchy %.2f (%.1f us)\n",
                    what, frame * 1e-6 / frame_seconds, frame, frame / plain, plain);
    };
    print("one_motion_envelope_frame", "one 3-channel envelope per entity");
    print("one_envelope_per_channel_frame", "three 1-channel envelopes per entity");
    benchmark::Shutdown();
    return 0;
}

#include "render/depth_sort.h"

namespace {

// Rounded to the nearest bucket; a key outside the range, or not a number, lands in the end bucket
// on its side (NaN in the first), so that bad keys never index outside the counters.
int32_t bucket_of(float key, float key_min, float scale)
{
    const float position = scale * (key - key_min) + 0.5f;
    if (!(position >= 1.0f))
        return 0;
    if (position >= static_cast<float>(depth_sort_buckets))
        return depth_sort_buckets - 1;
    return static_cast<int32_t>(position);
}

}  // namespace

void depth_sort(object_c* const* objects, const float* keys, int32_t count, float key_min, float key_max,
                bool descending, object_c** out)
{
    if (count <= 0)
        return;
    // Equal keys (or a single object) all fall in the first bucket: the order is the insertion order.
    if (!(key_max > key_min)) {
        for (int32_t i = 0; i < count; ++i)
            out[descending ? count - 1 - i : i] = objects[i];
        return;
    }
    const float scale = static_cast<float>(depth_sort_buckets - 1) / (key_max - key_min);
    int32_t next[depth_sort_buckets] = {};
    for (int32_t i = 0; i < count; ++i)
        ++next[bucket_of(keys[i], key_min, scale)];
    int32_t position = 0;
    for (int32_t& start : next) {
        const int32_t bucket_count = start;
        start = position;
        position += bucket_count;
    }
    if (descending) {
        for (int32_t i = 0; i < count; ++i)
            out[count - 1 - next[bucket_of(keys[i], key_min, scale)]++] = objects[i];
    } else {
        for (int32_t i = 0; i < count; ++i)
            out[next[bucket_of(keys[i], key_min, scale)]++] = objects[i];
    }
}

// The depth sort of the visible-object tables: one pass of counting sort into 1024 buckets spread
// over the frame's key range. Objects whose keys fall in the same bucket keep their insertion order
// (ascending), or its exact reverse (descending).
#pragma once

#include <cstdint>

class object_c;

constexpr int32_t depth_sort_buckets = 1024;

// Writes the `count` objects into `out` ordered by their keys, which all lie in key_min..key_max.
void depth_sort(object_c* const* objects, const float* keys, int32_t count, float key_min, float key_max,
                bool descending, object_c** out);

// The counting sort of the visible-object tables: bucket order, stability, the reversed order for
// translucent objects, and keys that are not numbers.
#include "render/depth_sort.h"
#include "scene/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct sorted_s {
    std::string ascending;
    std::string descending;
};

// Sorts objects named "a", "b", ... by the keys both ways and gives the names in order.
sorted_s sort_keys(const std::vector<float>& keys)
{
    std::vector<std::unique_ptr<object_c>> owned;
    std::vector<object_c*> objects;
    float low = std::numeric_limits<float>::max();
    float high = -std::numeric_limits<float>::max();
    for (size_t i = 0; i < keys.size(); ++i) {
        owned.push_back(std::make_unique<object_c>(std::string(1, char('a' + i)).c_str()));
        objects.push_back(owned.back().get());
        low = std::fmin(low, keys[i]);
        high = std::fmax(high, keys[i]);
    }
    sorted_s result;
    for (const bool descending : {false, true}) {
        std::vector<object_c*> out(keys.size());
        depth_sort(objects.data(), keys.data(), static_cast<int32_t>(keys.size()), low, high, descending, out.data());
        std::string& names = descending ? result.descending : result.ascending;
        for (const object_c* object : out)
            names += object->name.c_str();
    }
    return result;
}

}  // namespace

TEST(depth_sort, orders_by_bucket_and_keeps_insertion_order_within_one)
{
    const struct {
        std::vector<float> keys;
        const char* ascending;
        const char* descending;
    } cases[] = {
        {{5.0f}, "a", "a"},
        {{3.0f, 3.0f, 3.0f}, "abc", "cba"},  // equal keys: insertion order, reversed
        {{4.0f, 1.0f, 3.0f, 2.0f}, "bdca", "acdb"},
        {{0.0f, 1000.0f, 0.4f, 0.2f}, "acdb", "bdca"},  // 0, 0.4 and 0.2 share the first bucket
        {{-2.0f, 7.0f, -2.0f, 7.0f}, "acbd", "dbca"},
    };
    for (const auto& c : cases) {
        const sorted_s sorted = sort_keys(c.keys);
        EXPECT_EQ(sorted.ascending, c.ascending);
        EXPECT_EQ(sorted.descending, c.descending);
    }
}

TEST(depth_sort, keys_that_are_not_numbers_stay_inside_the_buckets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const sorted_s sorted = sort_keys({1.0f, nan, 2.0f});
    EXPECT_EQ(sorted.ascending.size(), 3u);
    EXPECT_EQ(sorted.ascending, "abc");
}

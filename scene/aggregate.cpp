/*
 * Prepares a loaded group for use and answers size queries by summing over its objects. The order
 * array borrows its pointers from the object and light lists, so finish_load has to run again
 * after either list changes and before the order is next read.
 */
#include "scene/aggregate.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "scene/update_order.h"

#include <algorithm>
#include <new>

aggregate_c::aggregate_c(const char* given_name) : object_c(given_name)
{
    flags = object_visible | object_lit | object_fogged;
}

aggregate_c::~aggregate_c()
{
    order.reset();
    animations.destroy_all();
    objects.destroy_all();
    lights.destroy_all();
}

void aggregate_c::finish_load()
{
    const int32_t needed = objects.count() + lights.count();
    if (needed == 0) {
        order.reset();
        order_capacity = 0;
    } else if (needed > order_capacity) {
        // A smaller total, unless zero, reuses the array: after 6 entries, a load of 4 keeps the 6
        // slots. Nothing is copied from the old array because the order is rebuilt below.
        order.reset(new (std::nothrow) transformation_c*[static_cast<size_t>(needed)]);
        if (!order)
            fatal(module_z3n, name.c_str(), "Out of memory!");
        order_capacity = needed;
    }
    order_count = needed;
    if (needed != 0)
        build_update_order(objects, lights, order.get());

    if (objects.count() == 0)
        return;
    // Starting from the first object's corners, not from zero, keeps the local origin out of the
    // box unless some object reaches it.
    vec3_c low = objects.first()->min_corner();
    vec3_c high = objects.first()->max_corner();
    for (const object_c& object : objects) {
        const vec3_c a = object.min_corner();
        const vec3_c b = object.max_corner();
        low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
        high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
    }
    set_box(low, high);
}

// Lights, animations and the order array are not counted.
size_t aggregate_c::memory_size() const
{
    size_t sum = 0;
    for (const object_c& object : objects)
        sum += object.memory_size();
    return sum;
}

int32_t aggregate_c::point_count() const
{
    int32_t sum = 0;
    for (const object_c& object : objects)
        sum += object.point_count();
    return sum;
}

int32_t aggregate_c::face_count() const
{
    int32_t sum = 0;
    for (const object_c& object : objects)
        sum += object.face_count();
    return sum;
}

int32_t aggregate_c::material_count() const
{
    int32_t sum = 0;
    for (const object_c& object : objects)
        sum += object.material_count();
    return sum;
}

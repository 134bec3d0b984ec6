/*
 * Collects a frame's objects with their depth keys and turns view-space points into depth buffer
 * reads. Objects go in through append, sort leaves that order alone and hands back a separate
 * array, and reset rewinds a table for reuse. Filing and drawing are passed on to the drawer.
 */
#include "render/zbuffer_renderer.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "render/depth_sort.h"

#include <new>

namespace {

template <typename T> std::unique_ptr<T[]> table_array()
{
    // The slots start uninitialised, so only those already written may be read.
    std::unique_ptr<T[]> array(new (std::nothrow) T[zbuffer_renderer_c::visible_capacity]);
    if (!array)
        fatal(module_z3n, "Out of memory!");
    return array;
}

}  // namespace

zbuffer_renderer_c::visible_table_c::visible_table_c()
    : objects(table_array<object_c*>()), keys(table_array<float>()), sorted(table_array<object_c*>())
{
}

void zbuffer_renderer_c::visible_table_c::append(object_c* object, float key)
{
    if (key < key_min)
        key_min = key;
    // Not an else branch: after a reset the first key has to set both ends of the range.
    if (key > key_max)
        key_max = key;
    objects[count] = object;
    keys[count] = key;
    ++count;
}

object_c* const* zbuffer_renderer_c::visible_table_c::sort(bool descending)
{
    depth_sort(objects.get(), keys.get(), count, key_min, key_max, descending, sorted.get());
    return sorted.get();
}

void zbuffer_renderer_c::visible_table_c::reset()
{
    count = 0;
    key_min = std::numeric_limits<float>::max();
    key_max = -std::numeric_limits<float>::max();
}

zbuffer_renderer_c::zbuffer_renderer_c() = default;

// Only the pointers change here; the tables and the frame's depth range stay as they were.
void zbuffer_renderer_c::begin_scene(scene_c* new_scene, camera_c* new_camera)
{
    scene = new_scene;
    camera = new_camera;
}

void zbuffer_renderer_c::add_visible(object_c* object)
{
    if (drawer)
        drawer->add_visible(object);
}

void zbuffer_renderer_c::draw_visible()
{
    if (drawer)
        drawer->draw_visible();
}

float zbuffer_renderer_c::depth_from_distance(float distance) const
{
    return depth_scale() * (distance - frame_depth_min);
}

bool zbuffer_renderer_c::read_depth_at(float* out, int32_t w, int32_t h, const vec3_c& point)
{
    const float screen_x = half_width + point.x * half_width / point.z + 0.5f;
    const float screen_y = half_height + point.y * half_height / point.z + 0.5f;
    // A point on the camera plane, or one that lands far off the screen, has no box to read.
    constexpr float limit = 1.0e9f;
    // Written as a negated test so that a NaN from 0/0 is turned away too. The limit also keeps
    // both values within int32_t for the casts below.
    if (!(screen_x > -limit && screen_x < limit && screen_y > -limit && screen_y < limit))
        return false;
    const auto sx = static_cast<int32_t>(screen_x);
    const auto sy = static_cast<int32_t>(screen_y);
    // With w = 5 the box starts 2 pixels left of sx and ends 2 right of it, so sx may run from 2
    // to viewport_width - 3.
    if (sx < w / 2 || sx > viewport_width - (w - w / 2) || sy < h / 2 || sy > viewport_height - (h - h / 2))
        return false;
    read_depth(sx - w / 2, sy - h / 2, w, h, out);
    return true;
}

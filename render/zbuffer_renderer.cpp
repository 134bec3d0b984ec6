#include "render/zbuffer_renderer.h"

#include "core/error.h"
#include "render/depth_sort.h"
#include "scene/object.h"
#include "scene/scene.h"

#include <new>

namespace {

template <typename T> std::unique_ptr<T[]> table_array()
{
    std::unique_ptr<T[]> array(new (std::nothrow) T[zbuffer_renderer_c::visible_capacity]);
    if (!array)
        fatal("Z3N", "Out of memory!");
    return array;
}

// Files the object in `table`, which must have room for it.
void file_in(zbuffer_renderer_c::visible_table_c& table, object_c* object, float key)
{
    if (table.count >= zbuffer_renderer_c::visible_capacity)
        fatal("Z3N", object->name.c_str(), "Out of visible object table!");
    table.append(object, key);
}

} // namespace

zbuffer_renderer_c::visible_table_c::visible_table_c()
    : objects(table_array<object_c*>()), keys(table_array<float>()), sorted(table_array<object_c*>())
{
}

void zbuffer_renderer_c::visible_table_c::append(object_c* object, float key)
{
    if (key < key_min)
        key_min = key;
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

void zbuffer_renderer_c::begin_scene(scene_c* new_scene, camera_c* new_camera)
{
    scene = new_scene;
    camera = new_camera;
}

void zbuffer_renderer_c::add_visible(object_c* object)
{
    const float min_depth = object->min_depth();
    const float max_depth = object->max_depth();
    const float key = object->sort_depth();
    if (min_depth < frame_depth_min)
        frame_depth_min = min_depth;
    if (max_depth > frame_depth_max)
        frame_depth_max = max_depth;
    if (object->has_opaque())
        file_in(opaque, object, key);
    if (object->has_translucent())
        file_in(translucent, object, key);
}

void zbuffer_renderer_c::draw_visible()
{
    if (opaque.count == 0 && translucent.count == 0)
        return;
    float near_plane = frame_depth_min * 0.999f;
    float far_plane = frame_depth_max * 1.001f;
    if (scene) {
        if (near_plane < scene->near_clip)
            near_plane = scene->near_clip;
        if (scene->far_clip != 0.0f && far_plane > scene->far_clip)
            far_plane = scene->far_clip;
    }
    set_camera(scene, camera, near_plane, far_plane);

    if (flags & show_bounds) {
        begin_bounds();
        for (int32_t i = 0; i < opaque.count; ++i)
            opaque.objects[i]->draw_bounds(*this, {0.0f, 0.5f, 0.75f});
        for (int32_t i = 0; i < translucent.count; ++i)
            translucent.objects[i]->draw_bounds(*this, {0.75f, 0.5f, 0.0f});
    }
    if (opaque.count != 0) {
        object_c* const* order = opaque.sort(false);
        for (int32_t i = 0; i < opaque.count; ++i)
            order[i]->draw_opaque(*this);
        opaque.reset();
    }
    if (translucent.count != 0) {
        object_c* const* order = translucent.sort(true);
        for (int32_t i = 0; i < translucent.count; ++i)
            order[i]->draw_translucent(*this);
        translucent.reset();
    }
    frame_depth_min = std::numeric_limits<float>::max();
    frame_depth_max = -std::numeric_limits<float>::max();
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
    if (!(screen_x > -limit && screen_x < limit && screen_y > -limit && screen_y < limit))
        return false;
    const auto sx = static_cast<int32_t>(screen_x);
    const auto sy = static_cast<int32_t>(screen_y);
    if (sx < w / 2 || sx > viewport_width - (w - w / 2) || sy < h / 2 || sy > viewport_height - (h - h / 2))
        return false;
    read_depth(sx - w / 2, sy - h / 2, w, h, out);
    return true;
}

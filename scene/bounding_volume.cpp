/*
 * Lays out the corners of boxes and rectangles and finds their depth range from the transformed
 * copies. set_box writes local corners only, so transform_corners must follow it before min_depth
 * and max_depth reflect the new shape.
 */
#include "scene/bounding_volume.h"

#include "render/renderer.h"

float bounding_mesh_c::min_depth() const
{
    const vec3_c* view = view_corners();
    float depth = view[0].z;
    for (int32_t i = 1; i < count; ++i)
        if (view[i].z < depth)
            depth = view[i].z;
    return depth;
}

float bounding_mesh_c::max_depth() const
{
    const vec3_c* view = view_corners();
    float depth = view[0].z;
    for (int32_t i = 1; i < count; ++i)
        if (view[i].z > depth)
            depth = view[i].z;
    return depth;
}

void bounding_mesh_c::transform_corners(const matrix34_c& matrix)
{
    vec3_c* view = view_corners();
    for (int32_t i = 0; i < count; ++i)
        view[i] = transform_point(corners[i], matrix);
}

void bounding_box_c::set_box(const vec3_c& min, const vec3_c& max)
{
    vec3_c* c = local_corners();
    // Each bit of i picks the maximum on one axis: i = 5 gives max.x, min.y, max.z. Corner 0 is
    // therefore the minimum and corner 7 the maximum, as min_corner and max_corner expect.
    for (int32_t i = 0; i < 8; ++i)
        c[i] = {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
}

void bounding_box_c::draw_outline(renderer_c& renderer, const color_c& color, const matrix34_c& matrix) const
{
    renderer.draw_box_outline(local_corners(), color, matrix);
}

void bounding_rectangle_c::set_box(const vec3_c& min, const vec3_c& max)
{
    vec3_c* c = local_corners();
    // Corner 3 takes max.x and max.y but min.z, so max.z is ignored.
    for (int32_t i = 0; i < 4; ++i)
        c[i] = {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, min.z};
}

void bounding_rectangle_c::draw_outline(renderer_c& renderer, const color_c& color, const matrix34_c& matrix) const
{
    renderer.draw_rectangle_outline(local_corners(), color, matrix);
}

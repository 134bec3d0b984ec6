/*
 * Builds a camera's view and clip matrices for one frame. transform must run first, once the
 * parent and the target have been placed, because set_projection scales the view_matrix it leaves
 * behind.
 */
#include "scene/camera.h"

#include "render/renderer.h"
#include "scene/transformation.h"

#include <cmath>

void camera_c::transform()
{
    world_position = position;
    matrix34_c view = matrix34_c::translation(-position);
    if (parent) {
        world_position = transform_point(position, parent->world_matrix);
        // Points multiply from the left, so a world point goes through the parent's inverse first
        // and then through the shift to the camera.
        view = inverse(parent->world_matrix) * view;
    }
    matrix34_c r;
    if (target) {
        // Aimed from the camera's own channel position, whatever its parent.
        const vec3_c d = target->world_position - position;
        r = matrix34_c::rotation_y(-std::atan2(d.x, d.z)) *
            matrix34_c::rotation_x(std::atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x)));
    } else {
        r = matrix34_c::rotation_y(-rotation.heading) * matrix34_c::rotation_x(-rotation.pitch);
    }
    multiply(r, matrix34_c::rotation_z(-rotation.bank));
    multiply(view_matrix, view, r);
    view_rotation = parent ? inverse(parent->rotation_matrix) * r : r;
    camera_rotation = inverse(view_rotation);
}

void camera_c::set_projection(const renderer_c& renderer)
{
    const float a = 1.0f / (renderer.half_height * zoom);
    // scale_y comes to 1 / zoom: at zoom 3.2 it is 0.3125, so clip_matrix stretches y by 3.2 and
    // the upper edge of the view lands on y = z.
    scale_x = renderer.aspect * renderer.half_width * a;
    scale_y = a * renderer.half_height;
    multiply(clip_matrix, view_matrix, matrix34_c::scaling({1.0f / scale_x, 1.0f / scale_y, 1.0f}));
}

void camera_c::dump_info(std::ostream& out) const
{
    out << "CAMERA \"" << name.c_str() << "\"\nZoom: " << double(zoom) << "\n";
    dump_channels(out, *this);
}

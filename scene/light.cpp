/*
 * Places a light in the world each frame and derives the values that lighting uses. transform sets
 * the position, the direction of a distant or spot light, and effective_color. to_object_space and
 * set_highlight_matrix read those results, so they must run after it.
 */
#include "scene/light.h"

#include "math/angle.h"

#include <cmath>
#include <cstdio>

namespace {

// trunc(255 × channel), kept to its low eight bits; values no integer holds count as 0.
unsigned color_byte(float channel)
{
    const double scaled = std::trunc(255.0f * channel);
    // The negated test also catches NaN, and it keeps the cast below within the range of int32_t,
    // outside which its result is undefined.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0))
        return 0;
    return static_cast<unsigned>(static_cast<int32_t>(scaled)) & 0xFFu;
}

}  // namespace

void light_c::transform(const transformation_c* parent)
{
    const transformation_c* p = this->parent ? this->parent : parent;
    if (is_directional()) {
        matrix34_c r = matrix34_c::rotation_z(rotation.bank);
        if (target) {
            const vec3_c d = target->world_position - position;
            // For d = (1, 0, 1) the pitch is 0 and the heading atan2(1, 1), 45 degrees. The pitch
            // is negated because a positive one tips the z axis down, while a positive d.y must
            // tip it up.
            r = r * matrix34_c::rotation_x(-std::atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x))) *
                matrix34_c::rotation_y(std::atan2(d.x, d.z));
        } else {
            r = r * matrix34_c::rotation_x(rotation.pitch) * matrix34_c::rotation_y(rotation.heading);
        }
        matrix34_c t = matrix34_c::translation(position);
        if (p) {
            multiply(t, p->world_matrix);
            multiply(r, p->rotation_matrix);
        }
        world_position = t.t;
        rotation_matrix = r;
        direction = r.r2;  // (0, 0, 1)·R
        multiply(world_matrix, r, t);
    } else if (light_flags & light_point) {
        // A point light leaves rotation_matrix and direction untouched, so code that reads
        // direction must check is_directional first.
        world_matrix = matrix34_c::translation(position);
        if (p)
            multiply(world_matrix, p->world_matrix);
        world_position = world_matrix.t;
    }
    effective_color = {color.r * intensity, color.g * intensity, color.b * intensity};
}

void light_c::to_object_space(const matrix34_c& m, const matrix34_c& r)
{
    object_position = transform_point(world_position, m);
    if (is_directional())
        object_direction = transform_direction(direction, r);
}

void light_c::set_highlight_matrix(const matrix34_c& m, const vec3_c& point, const matrix34_c& base)
{
    vec3_c v = transform_point({0.0f, 0.0f, 1.0f}, m);
    v = v + (is_directional() ? direction : point - world_position);
    // These rotations undo the heading and then the pitch of v, the reverse of aiming at it, so
    // whatever base leaves pointing along v ends up on the z axis.
    highlight_matrix = base * matrix34_c::rotation_y(-std::atan2(v.x, v.z)) *
                       matrix34_c::rotation_x(std::atan2(v.y, std::sqrt(v.z * v.z + v.x * v.x)));
}

void light_c::dump_info(std::ostream& out) const
{
    out << "LIGHT \"" << name.c_str() << "\" ";
    switch (light_flags & light_types) {
    case light_distant: out << "(Distant)\n"; break;
    case light_point: out << "(Point)\n"; break;
    case light_spot: out << "(Spot)\n"; break;
    default: break;
    }
    char hex[8];
    // Three masked bytes fill at most six digits, which fit hex with the terminator. Color (1,
    // 0.5, 0) prints as ff7f00; intensity is not included.
    std::snprintf(hex, sizeof hex, "%06x", color_byte(color.r) << 16 | color_byte(color.g) << 8 | color_byte(color.b));
    out << "Color: 0x" << hex << "\nIntensity: " << double(intensity) << "\n";
    dump_channels(out, *this);
    if ((light_flags & light_types) == light_spot)
        out << "Cone Angle: " << radians_to_degrees(cone_angle) << '\xB0' << "\n";
}

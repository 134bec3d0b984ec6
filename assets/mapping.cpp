/*
 * Turns points into texture coordinates. map_polygon settles the projection for one polygon, has
 * project_point work out each corner on its own, then repairs u where neighbouring corners lie on
 * either side of the seam. The repair has to come last because it compares finished values. Both
 * curved projections take u from the same angle function, so one repair serves them.
 */
#include "assets/mapping.h"

#include "assets/shading_math.h"
#include "assets/vertex.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr uint32_t type_mask = mapping_s::planar | mapping_s::cylindrical | mapping_s::spherical;
constexpr uint32_t axis_mask = mapping_s::x_axis | mapping_s::y_axis | mapping_s::z_axis;
// A jump of u this large between neighbouring corners crosses the seam.
constexpr float seam_jump = 0.8125f;

// The angle of (a, c) around the axis, as the projections measure it.
float azimuth(float a, float c)
{
    // Kept apart because a / c would divide by zero. A point on the axis itself has no angle and
    // gets 0.
    if (c == 0.0f) {
        if (a == 0.0f)
            return 0.0f;
        return a >= 0.0f ? -pi / 2.0f : pi / 2.0f;
    }
    // Angles run from -π/2 to 3π/2. The two ends meet at c = 0 with positive a, and that is where
    // the seam lies.
    return c < 0.0f ? pi - std::atan(a / c) : -std::atan(a / c);
}

float latitude(float a, float b, float c)
{
    if (a == 0.0f && c == 0.0f)
        return b > 0.0f ? pi / 2.0f : b < 0.0f ? -pi / 2.0f : 0.0f;
    return std::atan(b / std::sqrt(a * a + c * c));
}

// With a wrap of 1, angle 0 gives u = 1, π gives 0.5 and -π/2 gives 1.25, so u may exceed the
// wrap.
float around(float a, float c, float wrap) { return (1.0f - azimuth(a, c) / (2.0f * pi)) * wrap; }

}  // namespace

void project_point(const vec3_c& point, uint32_t flags, const mapping_s& m, float& u, float& v)
{
    const vec3_c d = point - m.center;
    const uint32_t axis = flags & axis_mask;
    switch (flags & type_mask) {
    case mapping_s::planar:
        // The two axis tests are independent: a planar map along z is the default.
        u = (flags & mapping_s::x_axis) ? d.z / m.size.z + 0.5f : d.x / m.size.x + 0.5f;
        v = (flags & mapping_s::y_axis) ? -d.z / m.size.z + 0.5f : -d.y / m.size.y + 0.5f;
        return;
    case mapping_s::cylindrical:
        if (axis == mapping_s::x_axis) {
            u = around(d.z, -d.y, m.width_wrap);
            v = 0.5f - d.x / m.size.x;
        } else if (axis == mapping_s::y_axis) {
            u = around(-d.x, d.z, m.width_wrap);
            v = 0.5f - d.y / m.size.y;
        } else if (axis == mapping_s::z_axis) {
            u = around(-d.x, -d.y, m.width_wrap);
            v = 0.5f - d.z / m.size.z;
        } else {
            // With no axis bit, or more than one, no comparison matches and every point gets the
            // same coordinates.
            u = m.width_wrap;
            v = 0.0f;
        }
        return;
    case mapping_s::spherical: {
        vec3_c abc;
        if (axis == mapping_s::x_axis)
            abc = {d.z, d.x, -d.y};
        else if (axis == mapping_s::y_axis)
            abc = {-d.x, d.y, d.z};
        else if (axis == mapping_s::z_axis)
            abc = {-d.x, d.z, -d.y};
        else {
            u = m.width_wrap;
            v = 0.5f * m.height_wrap;
            return;
        }
        u = around(abc.x, abc.z, m.width_wrap);
        // Latitude π/2 gives v = 0, the equator half of height_wrap, and -π/2 all of it.
        v = (0.5f - latitude(abc.x, abc.y, abc.z) / pi) * m.height_wrap;
        return;
    }
    default: u = 0.0f; v = 0.0f;
    }
}

void map_polygon(const mapping_s& mapping, const vec3_c* points, corner_s* corners, uint32_t count)
{
    uint32_t flags = mapping.flags;
    if ((flags & mapping_s::cubic) && count >= 3) {
        const vec3_c& p0 = points[corners[0].point];
        // The length of the normal doesn't matter, as only its components are compared. If the
        // three corners lie in a line it is zero, and the tie rule picks z.
        const vec3_c n = cross(points[corners[1].point] - p0, points[corners[2].point] - p0);
        const float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
        // Ties go to z, and between x and y to y.
        const uint32_t axis = x > y && x > z    ? mapping_s::x_axis
                              : y >= x && y > z ? mapping_s::y_axis
                                                : mapping_s::z_axis;
        flags = (flags & ~(type_mask | axis_mask)) | mapping_s::planar | axis;
    }
    for (uint32_t i = 0; i < count; ++i)
        project_point(points[corners[i].point], flags, mapping, corners[i].u, corners[i].v);

    const uint32_t type = flags & type_mask;
    if (count == 0 || (type != mapping_s::cylindrical && type != mapping_s::spherical))
        return;
    const float wrap = mapping.width_wrap;
    // Each corner is compared with its already corrected predecessor, so a shift carries along the
    // polygon. With a wrap of 1, u values 1.2 and 0.3 differ by -0.9, and the second becomes 1.3.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const float t = corners[i + 1].u - corners[i].u;
        if (std::fabs(t) >= seam_jump)
            corners[i + 1].u += t >= 0.0f ? -wrap : wrap;
    }
    // The closing edge, from the last corner back to the first, which the loop leaves out.
    const float t = corners[0].u - corners[count - 1].u;
    if (std::fabs(t) >= seam_jump)
        corners[0].u += t >= 0.0f ? -wrap : wrap;
}

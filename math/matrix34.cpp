/*
 * Builds rotations for row vectors, inverts affine transforms and widens them to 16 floats. The
 * inverse leans on transform_direction from the header, which applies the 3×3 part without the
 * translation.
 */
#include "math/matrix34.h"

#include <cmath>

// Positive angles turn +y towards +z: at a quarter turn (0, 1, 0) picks out the second row and
// becomes (0, 0, 1).
matrix34_c matrix34_c::rotation_x(float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}, {}};
}

// Here +z turns towards +x, hence the minus sign in the first row.
matrix34_c matrix34_c::rotation_y(float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {}};
}

matrix34_c matrix34_c::rotation_z(float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}, {}};
}

matrix34_c inverse(const matrix34_c& a)
{
    const vec3_c& r0 = a.r0;
    const vec3_c& r1 = a.r1;
    const vec3_c& r2 = a.r2;
    // Cofactors of the 3×3 part, transposed into the adjugate.
    const float c00 = r1.y * r2.z - r1.z * r2.y;
    const float c01 = r1.z * r2.x - r1.x * r2.z;
    const float c02 = r1.x * r2.y - r1.y * r2.x;
    const float det = r0.x * c00 + r0.y * c01 + r0.z * c02;
    const float inv = 1.0f / det;
    matrix34_c m;
    m.r0 = {c00 * inv, (r0.z * r2.y - r0.y * r2.z) * inv, (r0.y * r1.z - r0.z * r1.y) * inv};
    m.r1 = {c01 * inv, (r0.x * r2.z - r0.z * r2.x) * inv, (r0.z * r1.x - r0.x * r1.z) * inv};
    m.r2 = {c02 * inv, (r0.y * r2.x - r0.x * r2.y) * inv, (r0.x * r1.y - r0.y * r1.x) * inv};
    // Needs the three rows of m finished first. With a scale of 2 and t.x = 4, r0.x is 0.5 and the
    // new t.x is -2.
    m.t = -transform_direction(a.t, m);
    return m;
}

matrix44_c to_matrix44(const matrix34_c& a)
{
    return {{a.r0.x, a.r0.y, a.r0.z, 0.0f, a.r1.x, a.r1.y, a.r1.z, 0.0f, a.r2.x, a.r2.y, a.r2.z, 0.0f, a.t.x, a.t.y,
             a.t.z, 1.0f}};
}

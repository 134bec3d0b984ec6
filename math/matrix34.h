// An affine transform of row vectors: the three rows of its 3×3 part, then the translation row.
// A point p maps to p.x·r0 + p.y·r1 + p.z·r2 + t. Products compose left to right: p·(A·B) applies A
// first, then B.
#pragma once

#include "math/matrix44.h"
#include "math/vec3.h"

struct matrix34_c {
    vec3_c r0{1.0f, 0.0f, 0.0f};
    vec3_c r1{0.0f, 1.0f, 0.0f};
    vec3_c r2{0.0f, 0.0f, 1.0f};
    vec3_c t{};

    bool operator==(const matrix34_c&) const = default;

    static matrix34_c identity() { return {}; }
    static matrix34_c translation(const vec3_c& v)
    {
        return {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, v};
    }
    static matrix34_c scaling(const vec3_c& s) { return {{s.x, 0.0f, 0.0f}, {0.0f, s.y, 0.0f}, {0.0f, 0.0f, s.z}, {}}; }
    // Angles in radians.
    static matrix34_c rotation_x(float a);
    static matrix34_c rotation_y(float a);
    static matrix34_c rotation_z(float a);
};

// c := a·b; c may be a or b. Written out in full, into temporaries first.
inline void multiply(matrix34_c& c, const matrix34_c& a, const matrix34_c& b)
{
    const matrix34_c r{
        {a.r0.x * b.r0.x + a.r0.y * b.r1.x + a.r0.z * b.r2.x, a.r0.x * b.r0.y + a.r0.y * b.r1.y + a.r0.z * b.r2.y,
         a.r0.x * b.r0.z + a.r0.y * b.r1.z + a.r0.z * b.r2.z},
        {a.r1.x * b.r0.x + a.r1.y * b.r1.x + a.r1.z * b.r2.x, a.r1.x * b.r0.y + a.r1.y * b.r1.y + a.r1.z * b.r2.y,
         a.r1.x * b.r0.z + a.r1.y * b.r1.z + a.r1.z * b.r2.z},
        {a.r2.x * b.r0.x + a.r2.y * b.r1.x + a.r2.z * b.r2.x, a.r2.x * b.r0.y + a.r2.y * b.r1.y + a.r2.z * b.r2.y,
         a.r2.x * b.r0.z + a.r2.y * b.r1.z + a.r2.z * b.r2.z},
        {a.t.x * b.r0.x + a.t.y * b.r1.x + a.t.z * b.r2.x + b.t.x,
         a.t.x * b.r0.y + a.t.y * b.r1.y + a.t.z * b.r2.y + b.t.y,
         a.t.x * b.r0.z + a.t.y * b.r1.z + a.t.z * b.r2.z + b.t.z},
    };
    c = r;
}
// a := a·b.
inline void multiply(matrix34_c& a, const matrix34_c& b) { multiply(a, a, b); }
inline matrix34_c operator*(const matrix34_c& a, const matrix34_c& b)
{
    matrix34_c c;
    multiply(c, a, b);
    return c;
}

// The general inverse: the 3×3 part's adjugate over its determinant, t' = −(t·R⁻¹). A singular matrix
// inverts to infinities; nothing checks.
matrix34_c inverse(const matrix34_c& a);
matrix44_c to_matrix44(const matrix34_c& a);

inline vec3_c transform_point(const vec3_c& p, const matrix34_c& m)
{
    return {p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.t.x, p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.t.y,
            p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.t.z};
}

inline vec3_c transform_direction(const vec3_c& d, const matrix34_c& m)
{
    return {d.x * m.r0.x + d.y * m.r1.x + d.z * m.r2.x, d.x * m.r0.y + d.y * m.r1.y + d.z * m.r2.y,
            d.x * m.r0.z + d.y * m.r1.z + d.z * m.r2.z};
}

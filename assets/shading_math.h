// The vector and colour arithmetic of lighting and normals.
#pragma once

#include "math/color.h"
#include "math/rsqrt.h"
#include "math/vec3.h"

#include <cmath>

inline vec3_c cross(const vec3_c& a, const vec3_c& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Scaled by the reciprocal square root of the squared length.
inline vec3_c normalize(const vec3_c& v) { return v * rsqrt(dot(v, v)); }

inline float length(const vec3_c& v) { return std::sqrt(dot(v, v)); }

inline color_c operator+(const color_c& a, const color_c& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline color_c operator+(const color_c& a, float s) { return {a.r + s, a.g + s, a.b + s}; }
inline color_c operator*(const color_c& a, const color_c& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline color_c operator*(const color_c& a, float s) { return {a.r * s, a.g * s, a.b * s}; }

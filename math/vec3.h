// A point or direction: three floats, used as a row vector.
#pragma once

struct vec3_c {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const vec3_c&) const = default;
};

inline vec3_c operator+(const vec3_c& a, const vec3_c& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3_c operator-(const vec3_c& a, const vec3_c& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3_c operator-(const vec3_c& a) { return {-a.x, -a.y, -a.z}; }
inline vec3_c operator*(const vec3_c& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(const vec3_c& a, const vec3_c& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// True when any component is non-zero; −0.0 counts as zero.
inline bool is_nonzero(const vec3_c& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

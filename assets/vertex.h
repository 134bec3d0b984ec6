// The records a mesh's elements are made of, as the lighting writes them and the renderer reads them.
#pragma once

#include "math/color.h"
#include "math/vec3.h"

#include <cstdint>

// A lighting result.
struct shade_s {
    color_c diffuse;
    color_c specular;
};

// One corner of an element's primitives as an importer makes it, before equal corners share a vertex.
struct corner_s {
    uint32_t point = 0;  // index into the mesh's points
    float u = 0.0f;
    float v = 0.0f;
    vec3_c normal = {};
};

// What the corners of an element's primitives point at: the corners with the same point, texture
// coordinates and normal share one.
class vertex_c {
public:
    vec3_c* point = nullptr;  // into the mesh's points, shared by every vertex on the same point
    float u = 0.0f;
    float v = 0.0f;
    vec3_c normal;
    shade_s shade;
    int32_t stamp = 0;  // frame stamp of the last cull in which a visible triangle used the vertex
};

// Corners counter-clockwise seen from the front.
class triangle_c {
public:
    vec3_c normal;
    shade_s shade;  // flat lighting
    vertex_c* vertex[3] = {};
};

class line_c {
public:
    vec3_c normal;
    shade_s shade;
    vertex_c* vertex[2] = {};
};

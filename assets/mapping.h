// Texture projection: how a surface's image is laid onto its points, flat, around a cylinder or a
// sphere, or flat along each polygon's main axis (cubic). Shared by the object readers.
#pragma once

#include "math/vec3.h"

#include <cstdint>

struct corner_s;

struct mapping_s {
    enum flags_e : uint32_t {
        planar = 0x01,
        cylindrical = 0x02,
        spherical = 0x04,
        cubic = 0x08,
        x_axis = 0x10,
        y_axis = 0x20,
        z_axis = 0x40,
    };

    vec3_c size;  // extent of the projection along x, y, z
    vec3_c center;
    float width_wrap = 0.0f;   // horizontal repeats of cylindrical and spherical maps
    float height_wrap = 0.0f;  // vertical repeats of spherical maps
    uint32_t flags = 0;
};

// The texture coordinates of `point` under `mapping` projected as `flags` say (a type in the
// lowest three bits, an axis). Anything but exactly one of the three types projects to (0, 0).
void project_point(const vec3_c& point, uint32_t flags, const mapping_s& mapping, float& u, float& v);

// Projects the corners of one polygon on `points`, in order, into their `u` and `v`. A cubic mapping projects
// each polygon flat along the main axis of its normal; around a cylinder or a sphere, a corner
// whose u jumps by most of a turn from its neighbour's is moved back by one wrap, so that no
// polygon is stretched across the image's seam.
void map_polygon(const mapping_s& mapping, const vec3_c* points, corner_s* corners, uint32_t count);

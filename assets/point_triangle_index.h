// For every point of a mesh, the triangles that have a corner on it: what smoothing needs to find the
// faces around a corner without comparing every corner with every corner.
#pragma once

#include "math/vec3.h"

#include <cstdint>
#include <span>
#include <vector>

class point_triangle_index_c {
public:
    // `corners` holds three point indices per triangle; indices must be below `point_count`. A
    // triangle with two corners on one point is listed twice for it.
    point_triangle_index_c(std::span<const uint32_t> corners, uint32_t point_count);

    // The triangles on `point`, in triangle order.
    std::span<const uint32_t> triangles_at(uint32_t point) const
    {
        return {triangle_of.data() + start[point], triangle_of.data() + start[point + 1]};
    }

    // The sum, in triangle order, of the normals of the triangles on `point` whose normal makes at
    // least `threshold` (a cosine) with `normal`: the smoothed normal of a corner before normalising.
    vec3_c smoothed_sum(uint32_t point, const vec3_c& normal, float threshold,
                        std::span<const vec3_c> face_normals) const;

private:
    std::vector<uint32_t> start;        // point_count + 1 offsets into triangle_of
    std::vector<uint32_t> triangle_of;  // three entries per triangle
};

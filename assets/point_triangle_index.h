// For every point of a mesh, the triangles that have a corner on it, and the smoothing of normals
// across the faces around a corner, in time linear in the triangles whatever the shape of the mesh.
#pragma once

#include "math/vec3.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class point_triangle_index_c {
public:
    // `corners` holds three point indices per triangle; indices must be below `point_count`. A
    // triangle with two corners on one point is listed twice for it.
    point_triangle_index_c(std::span<const uint32_t> corners, uint32_t point_count);

    // The triangles on `point`, in triangle order.
    std::span<const uint32_t> triangles_at(uint32_t point) const
    {
        return {triangle_of.get() + start[point], triangle_of.get() + start[point + 1]};
    }

    // A point with more triangles than this is crowded: comparing each of its corners with each of
    // its triangles would grow with the square of their number, so the smoothers below sum its faces
    // in groups instead. Meshes anyone models have far fewer on a point.
    static constexpr size_t most_compared = 256;
    bool crowded(uint32_t point) const { return start[point + 1] - start[point] > most_compared; }

private:
    std::vector<uint32_t> start;              // point_count + 1 offsets into triangle_of
    std::unique_ptr<uint32_t[]> triangle_of;  // three entries per triangle, each written once
};

// Smoothing within an angle: the sum of the normals of the triangles on a point whose normal makes
// at least a threshold (a cosine) with the corner's own face. At an ordinary point the faces are
// summed one by one in triangle order. At a crowded point they are gathered by direction, into the
// cells of a cube around the origin, and a cell joins a corner's sum whole when its mean direction
// is within the threshold of the mean of the corner's own cell: the edge of the angle moves by at
// most a cell's width there.
class angle_smoother_c {
public:
    // Both are borrowed for the smoother's life.
    angle_smoother_c(const point_triangle_index_c& index, std::span<const vec3_c> face_normals);
    ~angle_smoother_c();

    // The sum for the corner of `triangle` on `point`, before normalising.
    vec3_c smoothed_sum(uint32_t point, uint32_t triangle, float threshold);

private:
    struct crowded_point_s;
    crowded_point_s& crowded_point(uint32_t point);

    const point_triangle_index_c& index;
    std::span<const vec3_c> face_normals;
    std::unordered_map<uint32_t, std::unique_ptr<crowded_point_s>> crowded_points;
};

// Smoothing by groups: the sum of the normals of the triangles on a point that share a group (a bit
// of their masks) with the corner's own face. At a crowded point the faces are summed per distinct
// mask first, so the work grows with the distinct masks on the point rather than with its faces; past
// `most_masks` distinct masks (a file has 32 groups, but not 32 bits' worth of their mixtures), a
// corner takes only the faces of its own mask, and the smoother says that it cut the sums short.
class group_smoother_c {
public:
    // All are borrowed for the smoother's life; `groups` holds one mask per triangle.
    group_smoother_c(const point_triangle_index_c& index, std::span<const uint32_t> groups,
                     std::span<const vec3_c> face_normals);
    ~group_smoother_c();

    // The sum for the corner of `triangle` on `point`, before normalising.
    vec3_c smoothed_sum(uint32_t point, uint32_t triangle);
    // Whether a point had more distinct masks than are compared with each other.
    bool cut_short() const { return masks_cut; }

    static constexpr size_t most_masks = 256;

private:
    struct crowded_point_s;
    crowded_point_s& crowded_point(uint32_t point);

    const point_triangle_index_c& index;
    std::span<const uint32_t> groups;
    std::span<const vec3_c> face_normals;
    std::unordered_map<uint32_t, std::unique_ptr<crowded_point_s>> crowded_points;
    bool masks_cut = false;
};

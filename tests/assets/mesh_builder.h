// Small meshes built the way importers build them: one record per corner, then compaction into vertices.
#pragma once

#include "assets/mesh.h"
#include "assets/point_triangle_index.h"
#include "assets/shading_math.h"
#include "assets/tri_mesh.h"
#include "assets/wire_mesh.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

// A triangle element over `mesh`'s points, compacted from one record per corner with its point,
// texture coordinates and the given normals (none: zero); face normals computed.
inline tri_mesh_c* add_triangles(mesh_c& mesh, const char* name, const material_c& material,
                                 std::vector<corner_s> corners, const std::vector<vec3_c>& normals = {})
{
    auto* element = new tri_mesh_c(name, material);
    const uint32_t n = static_cast<uint32_t>(corners.size());
    for (uint32_t i = 0; i < n && !normals.empty(); ++i)
        corners[i].normal = normals[i];
    element->allocate_triangles(n / 3);
    element->compact_vertices(mesh.points.get(), corners);
    for (uint32_t t = 0; t < n / 3; ++t) {
        triangle_c& tri = element->triangles[t];
        const vec3_c& a = *tri.vertex[0]->point;
        tri.normal = normalize(cross(*tri.vertex[1]->point - a, *tri.vertex[2]->point - a));
    }
    return element;
}

inline void set_points(mesh_c& mesh, std::initializer_list<vec3_c> points)
{
    mesh.allocate_points(static_cast<uint32_t>(points.size()));
    uint32_t i = 0;
    for (const vec3_c& p : points)
        mesh.points[i++] = p;
}

// The unit cube's eight corners and its twelve triangles, each face's two triangles sharing a diagonal.
inline void cube_points(mesh_c& mesh)
{
    set_points(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
}

inline std::vector<uint32_t> cube_corners()
{
    return {0, 2, 1, 1, 2, 3,   // z = 0 faces −z
            4, 5, 6, 5, 7, 6,   // z = 1
            0, 1, 4, 1, 5, 4,   // y = 0
            2, 6, 3, 3, 6, 7,   // y = 1
            0, 4, 2, 2, 4, 6,   // x = 0
            1, 3, 5, 3, 7, 5};  // x = 1
}

// Corner normals as a smoothing importer makes them: the normalised sum of the face normals around the
// corner's point within the smoothing angle (a cosine).
inline std::vector<vec3_c> smoothed_corner_normals(const mesh_c& mesh, const std::vector<uint32_t>& corners,
                                                   float threshold)
{
    std::vector<vec3_c> faces(corners.size() / 3);
    for (size_t t = 0; t < faces.size(); ++t) {
        const vec3_c& a = mesh.points[corners[3 * t]];
        faces[t] = normalize(cross(mesh.points[corners[3 * t + 1]] - a, mesh.points[corners[3 * t + 2]] - a));
    }
    const point_triangle_index_c index(corners, mesh.point_total);
    angle_smoother_c smoother(index, faces);
    std::vector<vec3_c> normals(corners.size());
    for (size_t c = 0; c < corners.size(); ++c)
        normals[c] = normalize(smoother.smoothed_sum(corners[c], uint32_t(c / 3), threshold));
    return normals;
}

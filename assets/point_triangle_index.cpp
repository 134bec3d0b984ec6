#include "assets/point_triangle_index.h"

point_triangle_index_c::point_triangle_index_c(std::span<const uint32_t> corners, uint32_t point_count)
    : start(size_t(point_count) + 1, 0), triangle_of(corners.size())
{
    for (uint32_t point : corners)
        ++start[point + 1];
    for (uint32_t p = 0; p < point_count; ++p)
        start[p + 1] += start[p];
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t corner = 0; corner < corners.size(); ++corner)
        triangle_of[next[corners[corner]]++] = static_cast<uint32_t>(corner / 3);
}

vec3_c point_triangle_index_c::smoothed_sum(uint32_t point, const vec3_c& normal, float threshold,
                                            std::span<const vec3_c> face_normals) const
{
    vec3_c sum{};
    for (uint32_t triangle : triangles_at(point))
        if (dot(face_normals[triangle], normal) >= threshold)
            sum = sum + face_normals[triangle];
    return sum;
}

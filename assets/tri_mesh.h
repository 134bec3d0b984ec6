// An element of triangles, culled against the eye every frame into a list of front faces and, for a
// double-sided material, a list of back faces.
#pragma once

#include "assets/element.h"

#include <span>

class tri_mesh_c : public element_c {
public:
    using element_c::element_c;

    void remap_vertices(const uint32_t* new_index) override;
    void orient_faces() override;
    // Face normals; vertex normals too when the material smooths or reflects: the average of the faces
    // that share the vertex.
    void compute_normals() override;
    uint32_t select_visible(const camera_c& camera, int32_t stamp) override;
    void light(const scene_c& scene, const camera_c& camera, int32_t stamp, float dissolve) override;
    void draw(renderer_c& renderer, bool translucent_pass) override;
    size_t memory_size() const override;
    uint32_t primitive_count() const override { return triangle_count; }
    void dump_info(std::ostream& out) const override;

    // `n` zeroed triangles and room for both lists, in place of the old ones.
    void allocate_triangles(uint32_t n);
    // The vertices of the corners the compactor kept, on `points`, and a triangle for each of
    // `normals`, its face normal, on the vertices of its three corners, in place of the old ones.
    // The compactor has had the three corners of every triangle in turn. Each record is written
    // once, never zeroed first.
    void take_triangles(vec3_c* points, const vertex_compactor_c& compactor, std::span<const vec3_c> normals);

    record_array_t<triangle_c> triangles;
    uint32_t triangle_count = 0;
    std::unique_ptr<triangle_c*[]> front_list;
    uint32_t front_count = 0;
    std::unique_ptr<triangle_c*[]> back_list;
    uint32_t back_count = 0;

private:
    // Storage for `n` triangles, none made yet, and room for both lists, in place of the old ones.
    void start_triangles(uint32_t n);
};

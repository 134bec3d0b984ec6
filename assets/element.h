// One material group of a mesh: its own vertices and its own copy of a material (an element is its
// own material). Triangles and lines are its two kinds (tri_mesh.h, wire_mesh.h).
#pragma once

#include "assets/material.h"
#include "assets/record_array.h"
#include "assets/vertex.h"
#include "assets/vertex_compactor.h"
#include "core/dl_list.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

class camera_c;
class renderer_c;
class scene_c;

class element_c : public virtual_dl_item_c<element_c>, public material_c {
public:
    // The default material.
    explicit element_c(const char* name);
    element_c(const char* name, const material_c& material);
    ~element_c() override;

    // Points the primitives' corners, counted primitive by primitive, at their vertices: corner k at
    // `vertices[new_index[k]]`.
    virtual void remap_vertices(const uint32_t* new_index) = 0;
    // Puts a longest edge first in every primitive.
    virtual void orient_faces() {}
    virtual void compute_normals() = 0;
    // Fills this frame's lists of primitives to draw and stamps the vertices they use; returns how
    // many primitives there are to draw.
    virtual uint32_t select_visible(const camera_c& camera, int32_t stamp) = 0;
    // Software lighting of what this frame's selection kept; the scene's lights and the camera are
    // in the mesh's own space.
    virtual void light(const scene_c& scene, const camera_c& camera, int32_t stamp, float dissolve) = 0;
    // Hands the primitives to the renderer, back faces first in the translucent pass.
    virtual void draw(renderer_c& renderer, bool translucent_pass) = 0;
    virtual size_t memory_size() const;
    virtual uint32_t primitive_count() const = 0;
    virtual void dump_info(std::ostream& out) const;

    // `n` zeroed vertices in place of the old ones. Out of memory is fatal, naming the element.
    void allocate_vertices(uint32_t n);
    // `n` zeroed corner records for an importer to fill, one per corner of the primitives. Out of
    // memory is fatal, naming the element.
    std::vector<corner_s> allocate_corners(uint32_t n) const;
    // Room for the `n` corners of the primitives on `point_count` points, which an importer hands
    // over one by one. Out of memory is fatal, naming the element.
    vertex_compactor_c start_corners(uint32_t n, uint32_t point_count) const;
    // Makes a vertex of each corner the compactor kept, on `points`, and points the primitives'
    // corners at them; the compactor has had every corner of the primitives.
    void take_vertices(vec3_c* points, const vertex_compactor_c& compactor);
    // Both at once for corners given primitive by primitive on `points`: corners with the same point,
    // texture coordinates and normal share one vertex, kept in the order of their first use.
    void compact_vertices(vec3_c* points, std::span<const corner_s> corners);
    // Lights one point of the surface with its normal into `result`. A colour map leaves the diffuse
    // colour as it was when the material has no diffusion; without one the specular colour is kept.
    void light_point(const scene_c& scene, const camera_c& camera, const vec3_c& point, const vec3_c& normal,
                     float dissolve, shade_s& result) const;

    record_array_t<vertex_c> vertices;
    uint32_t vertex_count = 0;

protected:
    // The first half of `take_vertices`: the vertices, each written once, in place of the old ones.
    void make_vertices(vec3_c* points, const vertex_compactor_c& compactor);

private:
    // Storage for `n` vertices, none made yet, in place of the old ones.
    void start_vertices(size_t n);
};

// An element of lines, lit as if they lay on a sphere around the object's origin.
#pragma once

#include "assets/element.h"

class wire_mesh_c : public element_c {
public:
    using element_c::element_c;

    void remap_vertices(const uint32_t* new_index) override;
    // Line normals point from the origin to the line's midpoint; smoothed vertices from the origin to
    // their point.
    void compute_normals() override;
    // Lines are never culled.
    uint32_t select_visible(const camera_c& camera, int32_t stamp) override;
    void light(const scene_c& scene, const camera_c& camera, int32_t stamp, float dissolve) override;
    void draw(renderer_c& renderer, bool translucent_pass) override;
    size_t memory_size() const override;
    uint32_t primitive_count() const override { return line_count; }
    void dump_info(std::ostream& out) const override;

    void allocate_lines(uint32_t n);

    std::unique_ptr<line_c[]> lines;
    uint32_t line_count = 0;
};

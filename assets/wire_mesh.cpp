/*
 * Keeps an element of separate lines, which are neither culled nor stamped: each one is lit and
 * drawn whatever the camera sees. Their normals point away from the origin of the mesh's points,
 * and lighting uses them per vertex when the material smooths, otherwise once per line. Ends must
 * be remapped before normals are computed, and normals computed before lighting.
 */
#include "assets/wire_mesh.h"

#include "assets/point_lighter.h"
#include "assets/shading_math.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "render/renderer.h"

void wire_mesh_c::allocate_lines(uint32_t n)
{
    lines.reset();
    // Zero until the new array exists, so a failed allocation leaves an empty mesh.
    line_count = 0;
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    lines = std::make_unique<line_c[]>(n);
    line_count = n;
}

// Takes two indices per line, in array order, and needs `vertices` in place.
void wire_mesh_c::remap_vertices(const uint32_t* new_index)
{
    for (uint32_t i = 0; i < line_count; ++i)
        for (vertex_c*& end : lines[i].vertex)
            end = &vertices[*new_index++];
}

void wire_mesh_c::compute_normals()
{
    if (has(smoothing))
        for (uint32_t i = 0; i < vertex_count; ++i)
            vertices[i].normal = normalize(*vertices[i].point);
    for (uint32_t i = 0; i < line_count; ++i) {
        line_c& l = lines[i];
        // Ends (2, 0, 0) and (0, 2, 0) have their middle at (1, 1, 0), so the normal is about
        // (0.71, 0.71, 0).
        l.normal = normalize((*l.vertex[0]->point + *l.vertex[1]->point) * 0.5f);
    }
}

uint32_t wire_mesh_c::select_visible(const camera_c&, int32_t) { return line_count; }

void wire_mesh_c::light(const scene_c& scene, const camera_c& camera, int32_t, float dissolve)
{
    // With neither term in the material the shades keep their earlier values.
    if (diffusion == 0.0f && specularity == 0.0f)
        return;
    point_lighter_c lighter(*this, scene, camera, dissolve);
    if (has(smoothing)) {
        for (uint32_t i = 0; i < vertex_count; ++i)
            lighter.add(*vertices[i].point, vertices[i].normal, vertices[i].shade);
        return;
    }
    for (uint32_t i = 0; i < line_count; ++i) {
        line_c& l = lines[i];
        const vec3_c middle = (*l.vertex[0]->point + *l.vertex[1]->point) * 0.5f;
        lighter.add(middle, l.normal, l.shade);
    }
}

void wire_mesh_c::draw(renderer_c& renderer, bool)
{
    if (line_count)
        renderer.draw_lines(lines.get(), static_cast<int32_t>(line_count), this);
}

size_t wire_mesh_c::memory_size() const { return size_t(line_count) * sizeof(line_c) + element_c::memory_size(); }

void wire_mesh_c::dump_info(std::ostream& out) const
{
    out << "WIRE MESH MATERIAL \"" << name.c_str() << "\" (" << memory_size() / 1024 << " kb)\n";
    element_c::dump_info(out);
    out << "Lines: " << line_count << "\n";
}

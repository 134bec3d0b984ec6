/*
 * Makes an element's vertices from the corners of its primitives and lights single points of its
 * surface. Corners go into a compactor that merges equal ones; `take_vertices` then makes one
 * vertex for each corner kept and has the subclass point its primitives at them. Both ways of
 * making vertices start by dropping the old array, so pointers into it end there. A vertex holds a
 * raw pointer into the caller's point array, which must stay where it is.
 */
#include "assets/element.h"

#include "assets/point_lighter.h"
#include "core/error.h"
#include "core/module_tags.h"

#include <memory>
#include <new>
#include <vector>

element_c::element_c(const char* name) : virtual_dl_item_c(name) {}

element_c::element_c(const char* name, const material_c& material) : virtual_dl_item_c(name), material_c(material) {}

element_c::~element_c() = default;

size_t element_c::memory_size() const { return size_t(vertex_count) * sizeof(vertex_c); }

void element_c::dump_info(std::ostream& out) const
{
    dump_material(out);
    out << "Vertices: " << vertex_count << "\n";
}

void element_c::allocate_vertices(uint32_t n)
{
    start_vertices(n);
    std::uninitialized_value_construct_n(vertices.get(), n);
    vertex_count = n;
}

void element_c::start_vertices(size_t n)
{
    // The count falls to 0 with the array, so `memory_size` never counts vertices not made yet.
    // Freeing first also keeps the old and new arrays from existing at once.
    vertices.reset();
    vertex_count = 0;
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    vertices = allocate_records<vertex_c>(n);
}

std::vector<corner_s> element_c::allocate_corners(uint32_t n) const
{
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    return std::vector<corner_s>(n);
}

vertex_compactor_c element_c::start_corners(uint32_t n, uint32_t point_count) const
{
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    return vertex_compactor_c(n, point_count);
}

void element_c::take_vertices(vec3_c* points, const vertex_compactor_c& compactor)
{
    make_vertices(points, compactor);
    // The table holds one vertex number per added corner in the order of adding, hence the rule of
    // primitive by primitive.
    remap_vertices(compactor.vertex_of().data());
}

void element_c::make_vertices(vec3_c* points, const vertex_compactor_c& compactor)
{
    const std::span<const corner_s> kept = compactor.kept();
    start_vertices(kept.size());
    // Not zeroed first: each vertex is made whole here, not yet lit nor stamped by any cull.
    vertex_c* const vertex = vertices.get();
    for (size_t k = 0; k < kept.size(); ++k) {
        // The bound keeps the prefetch address inside the array near its end.
        if (k + records_ahead < kept.size())
            __builtin_prefetch(vertex + k + records_ahead, 1);
        const corner_s& corner = kept[k];
        ::new (vertex + k) vertex_c{.point = points + corner.point,
                                    .u = corner.u,
                                    .v = corner.v,
                                    .normal = corner.normal,
                                    .shade = {},
                                    .stamp = 0};
    }
    vertex_count = static_cast<uint32_t>(kept.size());
}

void element_c::compact_vertices(vec3_c* points, std::span<const corner_s> corners)
{
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    // The points' number is not known here, unlike in `start_corners`, so the largest value is
    // passed.
    vertex_compactor_c compactor(static_cast<uint32_t>(corners.size()), UINT32_MAX);
    for (const corner_s& corner : corners)
        compactor.add(corner);
    take_vertices(points, compactor);
}

void element_c::light_point(const scene_c& scene, const camera_c& camera, const vec3_c& p, const vec3_c& n,
                            float dissolve, shade_s& result) const
{
    point_lighter_c lighter(*this, scene, camera, dissolve);
    lighter.add(p, n, result);
}

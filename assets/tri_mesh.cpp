/*
 * Builds a mesh's triangles as records that point into its vertex array, then culls, lights and
 * draws them. Storage comes first, with the vertices in place before a corner points at them, and
 * face normals must be ready before culling reads them. Culling fills the front and back lists and
 * stamps vertices; lighting reads both to choose what to shade, and drawing hands the lists to the
 * renderer. A change to the triangles therefore needs a new cull before either of the later steps.
 */
#include "assets/tri_mesh.h"

#include "assets/point_lighter.h"
#include "assets/shading_math.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "render/renderer.h"
#include "scene/camera.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

float distance(const vec3_c* a, const vec3_c* b) { return length(*b - *a); }

}  // namespace

void tri_mesh_c::allocate_triangles(uint32_t n)
{
    // The storage arrives raw, so the records are constructed before the count makes them
    // reachable by the loops.
    start_triangles(n);
    std::uninitialized_value_construct_n(triangles.get(), n);
    triangle_count = n;
}

// `normals` sets the number of triangles, and the compactor's list supplies three vertex indices
// for each, in the same order.
void tri_mesh_c::take_triangles(vec3_c* points, const vertex_compactor_c& compactor, std::span<const vec3_c> normals)
{
    make_vertices(points, compactor);
    const auto n = static_cast<uint32_t>(normals.size());
    start_triangles(n);
    // Made whole here, not yet lit, after the vertices they point at.
    vertex_c* const vertex = vertices.get();
    const uint32_t* corner = compactor.vertex_of().data();
    for (uint32_t i = 0; i < n; ++i, corner += 3) {
        // The bound keeps the prefetch inside the array: of 1000 triangles, the one at i = 743
        // fetches the last record, 999.
        if (i + records_ahead < n)
            __builtin_prefetch(triangles.get() + i + records_ahead, 1);
        ::new (triangles.get() + i) triangle_c{
            .normal = normals[i], .shade = {}, .vertex = {vertex + corner[0], vertex + corner[1], vertex + corner[2]}};
    }
    triangle_count = n;
}

void tri_mesh_c::start_triangles(uint32_t n)
{
    // The old arrays are freed before new ones are taken, so the two sets are not held together.
    // The counts stay at zero until the caller has made the records.
    triangles.reset();
    front_list.reset();
    back_list.reset();
    triangle_count = front_count = back_count = 0;
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    triangles = allocate_records<triangle_c>(n);
    // The lists are filled by each cull before anything reads them.
    front_list = std::make_unique_for_overwrite<triangle_c*[]>(n);
    back_list = std::make_unique_for_overwrite<triangle_c*[]>(n);
}

// `new_index` has one entry per corner, three per triangle in order, not one per old vertex. The
// old pointers are overwritten unread.
void tri_mesh_c::remap_vertices(const uint32_t* new_index)
{
    for (uint32_t i = 0; i < triangle_count; ++i)
        for (vertex_c*& corner : triangles[i].vertex)
            corner = &vertices[*new_index++];
}

// Turns each triangle's corners until its longest edge runs from corner 0 to corner 1, the edge
// whose middle light() samples for flat shading. Rotating, unlike swapping, keeps the winding.
// Edges of 3, 4 and 5 turn a, b, c into c, a, b.
void tri_mesh_c::orient_faces()
{
    for (uint32_t i = 0; i < triangle_count; ++i) {
        vertex_c** v = triangles[i].vertex;
        const float e1 = distance(v[0]->point, v[1]->point);
        const float e2 = distance(v[1]->point, v[2]->point);
        const float e3 = distance(v[2]->point, v[0]->point);
        if (e3 > e1 && e3 > e2) {
            vertex_c* const c = v[2];
            v[2] = v[1];
            v[1] = v[0];
            v[0] = c;
        } else if (e2 > e1) {
            vertex_c* const a = v[0];
            v[0] = v[1];
            v[1] = v[2];
            v[2] = a;
        }
    }
}

void tri_mesh_c::compute_normals()
{
    const bool keep = has(smoothing) || reflection != 0.0f;
    if (keep)
        for (uint32_t i = 0; i < vertex_count; ++i)
            vertices[i].normal = {};
    // Unit face normals are summed, so a large face weighs no more than a small one at a shared
    // vertex.
    for (uint32_t i = 0; i < triangle_count; ++i) {
        triangle_c& t = triangles[i];
        const vec3_c& a = *t.vertex[0]->point;
        t.normal = normalize(cross(*t.vertex[1]->point - a, *t.vertex[2]->point - a));
        if (keep)
            for (vertex_c* corner : t.vertex)
                corner->normal = corner->normal + t.normal;
    }
    if (keep)
        for (uint32_t i = 0; i < vertex_count; ++i)
            vertices[i].normal = normalize(vertices[i].normal);
}

uint32_t tri_mesh_c::select_visible(const camera_c& camera, int32_t stamp)
{
    front_count = back_count = 0;
    const bool both_sides = has(double_sided);
    for (uint32_t i = 0; i < triangle_count; ++i) {
        triangle_c* t = &triangles[i];
        // A face seen exactly edge-on gives 0 and counts as back.
        const bool front = dot(*t->vertex[0]->point - camera.eye, t->normal) < 0.0f;
        if (front) {
            front_list[front_count++] = t;
            if (!both_sides)
                for (vertex_c* corner : t->vertex)
                    corner->stamp = stamp;
        } else if (both_sides) {
            back_list[back_count++] = t;
        }
    }
    // With both sides kept, each triangle is in exactly one list, so the total is the whole mesh.
    return both_sides ? triangle_count : front_count;
}

void tri_mesh_c::light(const scene_c& scene, const camera_c& camera, int32_t stamp, float dissolve)
{
    if ((diffusion == 0.0f && specularity == 0.0f) || front_count + back_count == 0)
        return;
    // Shades are written when a batch fills, and the last ones by the destructor, so they are
    // complete only once this function returns.
    point_lighter_c lighter(*this, scene, camera, dissolve);
    if (has(smoothing)) {
        // Double-sided culling stamps nothing, so there every vertex is lit.
        const bool stamped_only = !has(double_sided);
        for (uint32_t i = 0; i < vertex_count; ++i) {
            vertex_c& v = vertices[i];
            if (!stamped_only || v.stamp == stamp)
                lighter.add(*v.point, v.normal, v.shade);
        }
        return;
    }
    const auto light_face = [&](triangle_c& t) {
        const vec3_c middle = (*t.vertex[0]->point + *t.vertex[1]->point) * 0.5f;
        lighter.add(middle, t.normal, t.shade);
    };
    if (has(double_sided))
        for (uint32_t i = 0; i < triangle_count; ++i)
            light_face(triangles[i]);
    else
        for (uint32_t i = 0; i < front_count; ++i)
            light_face(*front_list[i]);
}

void tri_mesh_c::draw(renderer_c& renderer, bool translucent_pass)
{
    const auto batch = [&](triangle_c** list, uint32_t count) {
        if (count)
            renderer.draw_triangles(list, static_cast<int32_t>(count), this);
    };
    // Back faces go first here so that the front ones blend over them.
    if (translucent_pass) {
        batch(back_list.get(), back_count);
        batch(front_list.get(), front_count);
    } else {
        batch(front_list.get(), front_count);
        batch(back_list.get(), back_count);
    }
}

size_t tri_mesh_c::memory_size() const
{
    return size_t(triangle_count) * sizeof(triangle_c) + element_c::memory_size() +
           2 * size_t(triangle_count) * sizeof(triangle_c*);
}

void tri_mesh_c::dump_info(std::ostream& out) const
{
    out << "TRI-MESH MATERIAL \"" << name.c_str() << "\" (" << memory_size() / 1024 << " kb)\n";
    element_c::dump_info(out);
    out << "Triangles: " << triangle_count << "\n";
}

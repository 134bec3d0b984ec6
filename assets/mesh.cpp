/*
 * Builds a mesh, readies it for each frame and draws it. prepare does the frame's work in stages,
 * each using the one before: morph the points, test the box, select visible faces, light them, and
 * queue the mesh with the renderer. The draw calls rely on what prepare left behind. Elements live
 * in two lists, and dissolve decides in which pass the opaque ones are drawn.
 */
#include "assets/mesh.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/clip_test.h"
#include "scene/light.h"
#include "scene/scene.h"

#include <cstring>
#include <limits>

int32_t mesh_c::frame_stamp = 0;

mesh_c::mesh_c(const char* name) : object_c(name) { flags = object_visible | object_lit | object_fogged; }

mesh_c::~mesh_c() = default;

transformation_c* mesh_c::dependency() const { return morph_target; }

void mesh_c::allocate_points(uint32_t n)
{
    // The old array goes first, so the two never take up memory together, and the zero count keeps
    // the mesh consistent if the allocation throws.
    points.reset();
    point_total = 0;
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    points = std::make_unique<vec3_c[]>(n);
    point_total = n;
}

// The list is chosen once, here. Changing the element's translucency afterwards doesn't move it to
// the other list.
void mesh_c::add_element(element_c* element)
{
    (element->is_translucent() ? translucent_elements : opaque_elements).append(element);
}

void mesh_c::finish_load()
{
    if (point_total == 0)
        fatal(module_z3n, name.c_str(), "List of points not found!");
    for (dl_list_c<element_c>* list : {&opaque_elements, &translucent_elements})
        for (element_c& element : *list)
            if (!element.has(material_c::smoothing))
                element.orient_faces();
    set_box_from_points();
}

void mesh_c::set_box_from_points()
{
    // The limits start inside out, so the first point replaces both.
    const float largest = std::numeric_limits<float>::max();
    vec3_c low{largest, largest, largest};
    vec3_c high{-largest, -largest, -largest};
    for (uint32_t i = 0; i < point_total; ++i) {
        const vec3_c& p = points[i];
        low = {p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z};
        high = {p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z};
    }
    set_box(low, high);
}

void mesh_c::set_morph_target(object_c* target)
{
    // The cast yields null for a null target as well as for an object that isn't a mesh. The
    // counts must match because apply_morph walks both point arrays with one index.
    mesh_c* const mesh = dynamic_cast<mesh_c*>(target);
    if (!mesh || mesh->point_total != point_total)
        fatal(module_z3n, name.c_str(), "Inconsistent metamorph target!");
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    base_points = std::make_unique<vec3_c[]>(point_total);
    if (point_total)
        std::memcpy(base_points.get(), points.get(), sizeof(vec3_c) * point_total);
    // The current points are the shape at weight 0, so apply_morph has nothing to do until the
    // weight changes.
    last_morph = 0.0f;
    morph_target = mesh;
}

void mesh_c::apply_morph()
{
    const float m = morph;
    if (m == last_morph)
        return;
    // Blends from the saved base, not from the last result, so rounding errors don't build up over
    // frames. At weight 0.25, a base coordinate of 8 and a target of 4 give 7.
    for (uint32_t i = 0; i < point_total; ++i)
        points[i] = base_points[i] * (1.0f - m) + morph_target->points[i] * m;
    if (flags & object_visible) {
        for (dl_list_c<element_c>* list : {&opaque_elements, &translucent_elements})
            for (element_c& element : *list)
                element.compute_normals();
        set_box_from_points();
    }
    last_morph = m;
}

void mesh_c::prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float, uint32_t parent_flags)
{
    // Comes before the visibility test, so a hidden mesh still moves its points, which another
    // mesh may be using as its morph target.
    if (morph_target)
        apply_morph();
    if (!(flags & object_visible) || dissolve >= 1.0f)
        return;
    object_to_view = world_matrix * camera.clip_matrix;
    object_to_view_rotation = rotation_matrix * camera.view_rotation;
    transform_corners(object_to_view);
    // Zero means the box is out of view, and the costlier work per face is skipped.
    clip_flags = clip_test(view_corners(), corner_count(), parent_flags, scene.near_clip, scene.far_clip);
    if (!clip_flags)
        return;

    // Bringing the eye into object space lets culling and lighting use the points as stored. The
    // camera holds one eye for whichever mesh is being prepared, so this must precede
    // select_visible and light.
    const matrix34_c to_object = inverse(world_matrix);
    camera.set_eye(to_object);
    // Added as unsigned because signed overflow is undefined; after the largest positive value the
    // stamp goes on from the most negative.
    frame_stamp = static_cast<int32_t>(static_cast<uint32_t>(frame_stamp) + 1u);
    uint64_t visible = 0;
    for (dl_list_c<element_c>* list : {&opaque_elements, &translucent_elements})
        for (element_c& element : *list)
            visible += element.select_visible(camera, frame_stamp);
    if (visible == 0)
        return;

    if (flags & object_lit) {
        const matrix34_c rotation_to_object = inverse(rotation_matrix);
        // Overwrites the object-space values the lights hold, so this mesh's elements must be lit
        // before another mesh converts them.
        for (light_c& light : scene.lights)
            light.to_object_space(to_object, rotation_to_object);
        for (dl_list_c<element_c>* list : {&opaque_elements, &translucent_elements})
            for (element_c& element : *list)
                element.light(scene, camera, frame_stamp, dissolve);
    }
    renderer.add_visible(this);
}

float mesh_c::sort_depth() const { return (min_depth() + max_depth()) * 0.5f; }

// A partly dissolved mesh has nothing for the opaque pass. At dissolve 0.3 its opaque elements are
// reported by has_translucent instead, and draw_translucent draws them ahead of the translucent
// ones.
bool mesh_c::has_opaque() const { return dissolve <= 0.0f && opaque_elements.count() != 0; }

bool mesh_c::has_translucent() const
{
    return (dissolve > 0.0f && opaque_elements.count() != 0) || translucent_elements.count() != 0;
}

void mesh_c::draw_opaque(renderer_c& renderer)
{
    renderer.begin_object(this);
    for (element_c& element : opaque_elements)
        element.draw(renderer, false);
}

void mesh_c::draw_translucent(renderer_c& renderer)
{
    renderer.begin_object(this);
    if (dissolve > 0.0f)
        for (element_c& element : opaque_elements)
            element.draw(renderer, true);
    for (element_c& element : translucent_elements)
        element.draw(renderer, true);
}

// Uses the matrix stored by the last prepare that got past the visibility test.
void mesh_c::draw_bounds(renderer_c& renderer, const color_c& color) { draw_outline(renderer, color, object_to_view); }

size_t mesh_c::memory_size() const
{
    // A morphing mesh holds a second point array of the same size, the base shape.
    size_t bytes = sizeof(vec3_c) * size_t(point_total) * (base_points ? 2 : 1);
    for (const dl_list_c<element_c>* list : {&opaque_elements, &translucent_elements})
        for (const element_c& element : *list)
            bytes += element.memory_size();
    return bytes;
}

int32_t mesh_c::face_count() const
{
    uint32_t faces = 0;
    for (const dl_list_c<element_c>* list : {&opaque_elements, &translucent_elements})
        for (const element_c& element : *list)
            faces += element.primitive_count();
    return static_cast<int32_t>(faces);
}

// Each element counts as one material, even if two of them look alike.
int32_t mesh_c::material_count() const { return opaque_elements.count() + translucent_elements.count(); }

void mesh_c::dump_info(std::ostream& out) const
{
    // Whole kilobytes, rounded down: 2047 bytes show as 1.
    out << "MESH \"" << name.c_str() << "\" (" << memory_size() / 1024 << " kb)\n";
    object_c::dump_info(out);
    out << "Points: " << point_total << "\nFaces: " << face_count() << "\nMaterials: " << material_count() << "\n";
    for (const dl_list_c<element_c>* list : {&opaque_elements, &translucent_elements})
        for (const element_c& element : *list) {
            out << "\n";
            element.dump_info(out);
        }
}

/*
 * Turns the records a studio reader delivers into engine materials, meshes, lights and flares.
 * `read` runs the reader with this object as its sink, and the reader calls back for each of them.
 * Engine materials are kept in step with the reader's list, so a face's material number is valid
 * in both. A mesh gets its corner normals over all its faces first and is then split into one
 * triangle element per material in use. Results move to the target, which owns them from then on.
 */
#include "assets/import_3ds.h"

#include "assets/import_target.h"
#include "assets/mesh.h"
#include "assets/point_triangle_index.h"
#include "assets/shading_math.h"
#include "assets/studio_reader.h"
#include "assets/tri_mesh.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "render/image/flare_def.h"
#include "render/renderer.h"
#include "render/static_map.h"
#include "scene/light.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Name lengths of flares: the light's name and the whole name are each cut to this many characters.
constexpr size_t flare_name_limit = 79;

// A degenerate face has no direction: its normal stays zero rather than becoming NaN.
vec3_c unit(const vec3_c& v)
{
    // A NaN length fails the comparison as well and gives the zero vector.
    const float squared = dot(v, v);
    return squared > 0.0f ? v * (1.0f / std::sqrt(squared)) : vec3_c{};
}

// A light's colour channel in a packed colour: truncated, and what lies past either end stops there.
uint32_t channel_byte(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negation so that a NaN gives 0 too, since converting it to an integer is
    // undefined. A channel of 0.5 scales to 127.5 and gives 127; 1.2 scales to 306 and gives 255.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

void copy_numbers(const studio_material_s& from, material_c& to)
{
    // Copies plain values only and leaves the texture maps alone, so it can run again on a
    // material that already has maps.
    to.color = from.color;
    to.luminosity = from.luminosity;
    to.diffusion = from.diffusion;
    to.specularity = from.specularity;
    to.glossiness = from.glossiness;
    to.reflection = from.reflection;
    to.transparency = from.transparency;
    to.bump_amplitude = from.bump_amplitude;
    to.line_thickness = from.line_thickness;
    to.flags = static_cast<uint8_t>(
        (from.double_sided ? material_c::double_sided : 0) | (from.outline ? material_c::outline : 0) |
        (from.smoothing ? material_c::smoothing : 0) | (from.additive ? material_c::additive : 0) |
        (from.color_highlights ? material_c::color_highlights : 0));
}

// Corner normals: smoothed across the faces that share a smoothing group and a point where the
// material smooths or reflects, the face normal where the face is in no group, zero elsewhere.
// A point with too many distinct masks to be smoothed across them all is warned of, naming the object.
std::vector<vec3_c> corner_normals(const studio_mesh_s& mesh, const std::vector<studio_material_s>& materials,
                                   const std::vector<vec3_c>& face_normals)
{
    const size_t count = mesh.faces.size();
    // Corner c of face f sits at 3 * f + c, both here and in the returned normals.
    std::vector<uint32_t> corners(3 * count);
    for (size_t f = 0; f < count; ++f)
        for (int c = 0; c < 3; ++c)
            corners[3 * f + static_cast<size_t>(c)] = mesh.faces[f].point[c];
    std::vector<uint32_t> groups(count);
    for (size_t f = 0; f < count; ++f)
        groups[f] = mesh.faces[f].smoothing_groups;
    const point_triangle_index_c around(corners, static_cast<uint32_t>(mesh.points.size()));
    // The smoother returns a plain sum of normals, so each result goes through `unit`, where a sum
    // that cancels out stays zero.
    group_smoother_c smoother(around, groups, face_normals);
    std::vector<vec3_c> normals(3 * count);
    for (size_t f = 0; f < count; ++f) {
        const studio_face_s& face = mesh.faces[f];
        const studio_material_s& material = materials[static_cast<size_t>(face.material)];
        if (!material.smoothing && material.reflection == 0.0f)
            continue;
        for (int c = 0; c < 3; ++c) {
            vec3_c& normal = normals[3 * f + static_cast<size_t>(c)];
            if (face.smoothing_groups == 0) {
                normal = face_normals[f];
                continue;
            }
            // A face with two corners on the point counts twice, once per corner.
            normal = unit(smoother.smoothed_sum(face.point[c], uint32_t(f)));
        }
    }
    // Asked once after the last corner, so a mesh gives at most one such warning.
    if (smoother.cut_short())
        warning(module_z3n, mesh.name.c_str(), "Too many smoothing groups on one point!");
    return normals;
}

// Undoes the wrap of a face that crosses the texture's seam in u, then applies the material's
// scale and offset; v counts from the bottom in the file.
void transform_texture(corner_s* corner, bool u_wrap, const studio_material_s& material)
{
    if (u_wrap)
        for (const auto& [later, earlier] : {std::pair{1, 0}, {2, 1}, {0, 2}}) {
            // Each step compares with a corner already corrected. For u = 0.95, 0.05, 0.10 the
            // first step sees -0.90 and makes the second corner 1.05, the next sees -0.95 and
            // makes the third 1.10, and the last sees only -0.15 and leaves the first corner
            // alone.
            const float t = corner[later].u - corner[earlier].u;
            if (std::fabs(t) >= 0.8125f)
                corner[later].u += t >= 0.0f ? -1.0f : 1.0f;
        }
    for (int c = 0; c < 3; ++c) {
        // Scaling is about the texture's middle: with no offset and a scale of 2, a u of 1 becomes
        // 0.5 / 2 + 0.5 = 0.75. The same v also comes to 0.75 and is then flipped to 0.25.
        corner[c].u = (corner[c].u - 0.5f - material.u_offset) / material.u_scale + 0.5f;
        corner[c].v = 1.0f - ((corner[c].v - 0.5f - material.v_offset) / material.v_scale + 0.5f);
    }
}

}  // namespace

// `directory` is built from the member `file_name`, so it must stay declared after it in the
// class. A null name becomes an empty one, as a string cannot be made from null.
import_3ds_c::import_3ds_c(const char* name, renderer_c* textures_, import_target_i& target_)
    : file_name(name ? name : ""), directory(file_name.c_str()), textures(textures_), target(target_)
{
}

void import_3ds_c::read(const unsigned char* data, size_t size)
{
    studio_reader_c reader(file_name.c_str(), *this);
    reader.read(data, size);
}

void import_3ds_c::catch_up(const std::vector<studio_material_s>& list)
{
    while (materials.size() < list.size()) {
        // Pushed first, so that size() - 1 is the new material's own index: with two present, the
        // third takes list entry 2.
        materials.push_back(std::make_unique<material_c>());
        copy_numbers(list[materials.size() - 1], *materials.back());
    }
}

void import_3ds_c::material_done(const std::vector<studio_material_s>& list, size_t index)
{
    catch_up(list);
    const studio_material_s& from = list[index];
    material_c& m = *materials[index];
    // `catch_up` fills new materials only; one that existed before this call gets its current
    // numbers here.
    copy_numbers(from, m);
    if (!textures)
        return;
    // A block that named no image leaves the maps of earlier blocks; asking again for the same
    // image finds the same texture.
    if (!from.color_image.empty())
        m.color_map = from.alpha_image.empty()
                          ? textures->texture_from_file(from.color_image.c_str(), true, true, false)
                          : textures->texture_from_files(from.color_image.c_str(), from.alpha_image.c_str(), false,
                                                         true, true, false);
    if (from.specular_map && (textures->flags & render_config_c::specular_maps))
        m.specular_map = textures->specular_texture(from.specular_glossiness);
    if (!from.reflection_image.empty())
        m.reflection_map = textures->texture_from_file(from.reflection_image.c_str(), true, true, false);
}

void import_3ds_c::mesh_done(const studio_mesh_s& record, const std::vector<studio_material_s>& list)
{
    catch_up(list);
    auto mesh = std::make_unique<mesh_c>(record.name.c_str());
    // The points come before the elements, whose vertices will point into this array.
    mesh->allocate_points(static_cast<uint32_t>(record.points.size()));
    std::copy(record.points.begin(), record.points.end(), mesh->points.get());

    std::vector<vec3_c> face_normals;
    face_normals.reserve(record.faces.size());
    for (const studio_face_s& face : record.faces) {
        const uint16_t* p = face.point;
        const vec3_c &a = record.points[p[0]], &b = record.points[p[1]], &c = record.points[p[2]];
        // The order of the points decides the side the normal is on: (0,0,0), (1,0,0), (0,1,0)
        // gives (0,0,1).
        face_normals.push_back(unit(cross(b - a, c - a)));
    }
    const std::vector<vec3_c> normals = corner_normals(record, list, face_normals);

    // Counting first lets each compactor be sized for its exact number of corners and skips
    // materials that no face uses.
    std::vector<uint32_t> face_count(list.size());
    for (const studio_face_s& face : record.faces)
        ++face_count[static_cast<size_t>(face.material)];
    for (size_t m = 0; m < list.size(); ++m) {
        if (face_count[m] == 0)
            continue;
        auto element = std::make_unique<tri_mesh_c>(list[m].name.c_str(), *materials[m]);
        vertex_compactor_c compactor = element->start_corners(3 * face_count[m], mesh->point_total);
        std::vector<vec3_c> normals_of_material;
        normals_of_material.reserve(face_count[m]);
        // Runs over all faces again for each material, because `f` must stay the mesh-wide face
        // number that indexes both normal arrays. Faces keep their file order within an element.
        for (size_t f = 0; f < record.faces.size(); ++f) {
            const studio_face_s& face = record.faces[f];
            if (static_cast<size_t>(face.material) != m)
                continue;
            corner_s corner[3];
            for (int c = 0; c < 3; ++c) {
                const uint16_t index = face.point[c];
                corner[c].point = index;
                // A point without texture coordinates leaves the corner at its defaults, so a mesh
                // with none still loads.
                if (index < record.uvs.size()) {
                    corner[c].u = record.uvs[index].u;
                    corner[c].v = record.uvs[index].v;
                }
                corner[c].normal = normals[3 * f + static_cast<size_t>(c)];
            }
            normals_of_material.push_back(face_normals[f]);
            // Must come before the compactor, which merges corners by their coordinates: a point
            // on the seam then gets a separate vertex for each side.
            transform_texture(corner, face.u_wrap, list[m]);
            for (const corner_s& c : corner)
                compactor.add(c);
        }
        element->take_triangles(mesh->points.get(), compactor, normals_of_material);
        mesh->add_element(element.release());
    }
    // Called when the last element is in and before the mesh leaves for the target.
    mesh->finish_load();
    target.add_object(std::move(mesh));
}

void import_3ds_c::light_done(const studio_light_s& record)
{
    auto light = std::make_unique<light_c>(record.name.c_str());
    light->position = record.position;
    light->rotation = {record.heading, record.pitch, record.bank};
    // Clears the old type bits first, so that a light is never spot and point at once; its other
    // flags stay.
    light->light_flags =
        static_cast<uint8_t>((light->light_flags & ~light_types) | (record.spot ? light_spot : light_point));
    light->color = record.color;
    light->intensity = record.intensity;
    light->cone_angle = record.cone_angle;
    light->edge_angle = record.edge_angle;
    // Taken before the move empties `light`; the flare still needs the light, so the target has to
    // keep it alive.
    light_c& placed = *light;
    target.add_light(std::move(light));

    // Red is in the high byte: (1.0, 0.5, 0.0) packs to 0xFF7F00. A colour below 1/255 in all
    // channels packs to 0 and gets no flare, though its light has been added by then.
    const uint32_t packed =
        channel_byte(record.color.r) << 16 | channel_byte(record.color.g) << 8 | channel_byte(record.color.b);
    if (packed == 0 || record.off || !textures)
        return;
    flare_def_s definition;
    definition.color = packed;
    definition.size = 1.5f;
    definition.ring_size = 0.18f;
    definition.streak_count = 50;
    // The second cut can reach into the suffix: a light name of 75 characters keeps only ".Fla",
    // one of 79 keeps none of it.
    const std::string name = (record.name.substr(0, flare_name_limit) + ".Flare").substr(0, flare_name_limit);
    target.add_light_flare(name.c_str(), placed,
                           textures->flare_texture(definition, target.flare_size(), file_name.c_str()),
                           record.flare_intensity);
}

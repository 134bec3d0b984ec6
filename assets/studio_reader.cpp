/*
 * Walks the nested chunks of a 3D Studio file and turns them into materials, meshes and lights,
 * handing each to the sink once its chunk has been read. read finds the main chunk, read_main the
 * editor chunk, and read_editor sends material blocks and named objects to their own readers. The
 * shared state is material_list: blocks add to it or change it and faces refer to it by index, so
 * a block must precede the meshes that name it. read_studio_file runs the whole pass with a sink
 * that merely records.
 */
#include "assets/studio_reader.h"

#include "assets/chunk_reader.h"
#include "core/byte_order.h"
#include "core/module_tags.h"
#include "core/string.h"

#include <cmath>
#include <numbers>

namespace {

enum chunk_id_e : uint16_t {
    main_chunk = 0x4D4D,
    file_version = 0x0002,
    float_color = 0x0010,
    byte_color = 0x0011,
    linear_byte_color = 0x0012,
    int_percentage = 0x0030,
    editor = 0x3D3D,
    mesh_version = 0x3D3E,
    named_object = 0x4000,
    triangle_object = 0x4100,
    point_array = 0x4110,
    face_array = 0x4120,
    material_group = 0x4130,
    texture_vertices = 0x4140,
    smoothing_groups = 0x4150,
    light = 0x4600,
    spotlight = 0x4610,
    light_off = 0x4620,
    spot_roll = 0x4656,
    light_outer_range = 0x465A,
    light_multiplier = 0x465B,
    material_block = 0xAFFF,
    material_name = 0xA000,
    diffuse_color = 0xA020,
    specular_color = 0xA030,
    shininess = 0xA040,
    shininess_strength = 0xA041,
    transparency = 0xA050,
    two_sided = 0xA081,
    additive = 0xA083,
    self_illumination = 0xA084,
    wire = 0xA085,
    wire_size = 0xA087,
    wire_absolute = 0xA08E,
    shading = 0xA100,
    texture_map = 0xA200,
    opacity_map = 0xA210,
    reflection_map = 0xA220,
    bump_map = 0xA230,
    map_percentage = 0xA252,
    map_file_name = 0xA300,
    automatic_reflection = 0xA310,
    second_texture_map = 0xA33A,
    map_u_scale = 0xA354,
    map_v_scale = 0xA356,
    map_u_offset = 0xA358,
    map_v_offset = 0xA35A,
};

constexpr float degrees = std::numbers::pi_v<float> / 180.0f;

// A percentage chunk: the integer form counts, any other form is 0.
int32_t read_percentage(chunk_reader_c& chunk)
{
    chunk_s sub;
    while (chunk.next(sub))
        if (sub.id == int_percentage)
            return sub.body.i16();
    return 0;
}

// A material colour: the byte form ends the reading, its linear form counts until a byte form
// follows; colours given only as floats stay black.
color_c read_material_color(chunk_reader_c& chunk)
{
    color_c color{};
    chunk_s sub;
    while (chunk.next(sub)) {
        if (sub.id != byte_color && sub.id != linear_byte_color)
            continue;
        sub.body.require(3);
        color.r = sub.body.u8() / 255.0f;
        color.g = sub.body.u8() / 255.0f;
        color.b = sub.body.u8() / 255.0f;
        if (sub.id == byte_color)
            break;
    }
    return color;
}

// The file's z-up coordinates in the engine's y-up ones.
vec3_c read_point(chunk_reader_c& chunk)
{
    // Exchanging y and z mirrors space, so read_faces reverses the corners of each face to keep it
    // facing the same way.
    const float x = chunk.f32(), y = chunk.f32(), z = chunk.f32();
    return {x, z, y};
}

}  // namespace

// What one material block remembers until its end.
struct studio_reader_c::block_s {
    int32_t current = -1;
    color_c specular{};
    float strength = 0.0f;
    std::string color_image, alpha_image, reflection_image;
    bool absolute_wire = false;
};

// Six bytes are one chunk header: a 16-bit id and a 32-bit length.
bool is_3ds_file(const unsigned char* data, size_t size) { return size >= 6 && read_le16(data) == main_chunk; }

studio_reader_c::studio_reader_c(const char* name, studio_sink_i& sink_)
    : file_name(name ? name : ""), report(module_z3n, file_name.c_str()), sink(sink_)
{
}

void studio_reader_c::read(const unsigned char* data, size_t size)
{
    chunk_reader_c file(report, data, size);
    chunk_s chunk;
    // Only the first main chunk is read; without one the sink is told nothing.
    while (file.next(chunk))
        if (chunk.id == main_chunk) {
            read_main(chunk.body);
            return;
        }
}

void studio_reader_c::check_version(chunk_reader_c& chunk)
{
    if (chunk.u16() != 3)
        report.fatal("Invalid file version!");
}

void studio_reader_c::read_main(chunk_reader_c& main)
{
    chunk_s chunk;
    while (main.next(chunk))
        if (chunk.id == file_version)
            check_version(chunk.body);
        else if (chunk.id == editor)
            read_editor(chunk.body);
}

void studio_reader_c::read_editor(chunk_reader_c& editor_data)
{
    chunk_s chunk;
    while (editor_data.next(chunk))
        switch (chunk.id) {
        case mesh_version: check_version(chunk.body); break;
        case material_block: read_material_block(chunk.body); break;
        case named_object: read_named_object(chunk.body); break;
        default: break;
        }
}

// Ignores case and takes the first match, so "Steel" and "STEEL" are one material under the
// spelling met first.
int32_t studio_reader_c::find_material(const std::string& name) const
{
    for (size_t i = 0; i < material_list.size(); ++i)
        if (equal_nocase(material_list[i].name.c_str(), name.c_str()))
            return static_cast<int32_t>(i);
    return -1;
}

// Works in two stages. Chunks that set the block's own state or the name are dealt with in the
// first switch, whose `continue` goes on to the next chunk; the rest reach the second switch and
// change the current material directly. What depends on several chunks waits for
// end_material_block.
void studio_reader_c::read_material_block(chunk_reader_c& data)
{
    block_s block;
    chunk_s chunk;
    while (data.next(chunk)) {
        chunk_reader_c& body = chunk.body;
        // Chunks of the block's own state apply whatever the current material.
        switch (chunk.id) {
        case specular_color: block.specular = read_material_color(body); continue;
        case shininess_strength: block.strength = static_cast<float>(read_percentage(body)) * 0.01f; continue;
        case wire_absolute: block.absolute_wire = true; continue;
        // Drops an image named earlier in the block; a reflection map that follows can set one
        // again.
        case automatic_reflection: block.reflection_image.clear(); continue;
        case material_name: {
            const std::string name = body.text();
            // A known name reopens that material with the values it has, not with the defaults. If
            // a block gives two names, end_material_block finishes the last one alone.
            block.current = find_material(name);
            if (block.current < 0) {
                block.current = static_cast<int32_t>(material_list.size());
                material_list.push_back({});
                material_list.back().name = name;
            }
            continue;
        }
        default: break;
        }
        // Before the name there is no material to change, so these chunks have no effect.
        if (block.current < 0)
            continue;
        // The reference holds for this chunk only: a later name chunk can grow the list and move
        // its elements.
        studio_material_s& m = material_list[static_cast<size_t>(block.current)];
        switch (chunk.id) {
        case diffuse_color:
            // The full diffusion set here is replaced by the percentage of a texture map later in
            // the block, while that of an earlier one is overruled.
            m.color = read_material_color(body);
            m.diffusion = 1.0f;
            break;
        case shininess: m.glossiness = static_cast<float>(read_percentage(body)) * 0.2f; break;
        case transparency: m.transparency = static_cast<float>(read_percentage(body)) * 0.01f; break;
        case two_sided: m.double_sided = true; break;
        case additive: m.additive = true; break;
        case self_illumination: m.luminosity = static_cast<float>(read_percentage(body)) * 0.01f; break;
        case wire: m.outline = true; break;
        case wire_size:
            // An absolute-wire chunk counts only for sizes that follow it; a size already taken
            // stays.
            if (!block.absolute_wire)
                m.line_thickness = body.f32();
            break;
        case shading:
            if (body.u16() > 1)
                m.smoothing = true;
            break;
        case second_texture_map:
            // Read as a first texture map, but only while no colour image is named; a texture map
            // that follows can still replace it.
            if (block.color_image.empty())
                read_map(body, block, texture_map);
            break;
        case texture_map:
        case opacity_map:
        case reflection_map:
        case bump_map: read_map(body, block, chunk.id); break;
        default: break;
        }
    }
    end_material_block(block);
}

// Needs a current material, which the caller has checked. Strength and texture transform go to the
// material at once, so with several maps in a block the last value of each transform number holds,
// whichever kind of map it came from; the image name goes to the block.
void studio_reader_c::read_map(chunk_reader_c& map, block_s& block, uint16_t kind)
{
    studio_material_s& m = material_list[static_cast<size_t>(block.current)];
    int32_t percentage = 100;
    std::string image;
    chunk_s chunk;
    while (map.next(chunk))
        switch (chunk.id) {
        case int_percentage:
        case map_percentage: percentage = chunk.body.i16(); break;
        case map_file_name: image = chunk.body.text(); break;
        case map_u_scale: m.u_scale = chunk.body.f32(); break;
        case map_v_scale: m.v_scale = chunk.body.f32(); break;
        case map_u_offset: m.u_offset = chunk.body.f32(); break;
        case map_v_offset: m.v_offset = chunk.body.f32(); break;
        default: break;
        }
    const float fraction = static_cast<float>(percentage) * 0.01f;
    // At 0 percent the image is ignored but the strength is still set, so diffusion or reflection
    // becomes 0. A map without a percentage counts as 100.
    const bool named = percentage != 0 && !image.empty();
    switch (kind) {
    case texture_map:
        m.diffusion = fraction;
        if (named)
            block.color_image = image;
        break;
    case opacity_map:
        if (named)
            block.alpha_image = image;
        break;
    case reflection_map:
        m.reflection = fraction;
        if (named)
            block.reflection_image = image;
        break;
    default: m.bump_amplitude = fraction; break;
    }
}

void studio_reader_c::end_material_block(const block_s& block)
{
    if (block.current < 0)
        return;
    studio_material_s& m = material_list[static_cast<size_t>(block.current)];
    const color_c& s = block.specular;
    if (!block.color_image.empty()) {
        // With a texture, a highlight colour that is not grey takes the place of the material's
        // colour, and the strength alone is the specularity. A grey one is folded into the
        // specularity: 0.5 at strength 0.8 gives 0.4.
        if (s.r != s.g || s.r != s.b) {
            m.color = s;
            m.color_highlights = true;
            m.specularity = block.strength;
        } else {
            m.specularity = s.r * block.strength;
        }
        m.color_image = block.color_image;
        m.alpha_image = block.alpha_image;
    } else {
        // The brightness of the highlight colour; the weights add up to 1, so a grey of 0.5 at
        // strength 0.8 gives 0.4 here as well.
        m.specularity = (0.59f * s.g + 0.30f * s.r + 0.11f * s.b) * block.strength;
    }
    // Has to follow the branches above, which work out the specularity.
    if (m.smoothing && m.specularity != 0.0f) {
        m.specular_map = true;
        m.specular_glossiness = m.glossiness;
    }
    if (!block.reflection_image.empty() && m.reflection != 0.0f)
        m.reflection_image = block.reflection_image;
    // Comes last, so that the sink sees the block's final values. The same index is reported again
    // when a later block reopens the material.
    sink.material_done(material_list, static_cast<size_t>(block.current));
}

void studio_reader_c::read_named_object(chunk_reader_c& object)
{
    const std::string name = object.text();
    chunk_s chunk;
    // The first sub-chunk that yields something is the object.
    while (object.next(chunk)) {
        if (chunk.id == triangle_object) {
            studio_mesh_s mesh;
            mesh.name = name;
            // An object without points or faces yields nothing, and the search goes on to the next
            // sub-chunk.
            if (read_triangle_object(chunk.body, mesh)) {
                // Must run before the sink is told: it gives every face a valid material index and
                // may lengthen the list.
                give_default_material(mesh);
                sink.mesh_done(mesh, material_list);
                return;
            }
        } else if (chunk.id == light) {
            studio_light_s lamp;
            lamp.name = name;
            read_light(chunk.body, lamp);
            sink.light_done(lamp);
            return;
        }
    }
}

bool studio_reader_c::read_triangle_object(chunk_reader_c& triangles, studio_mesh_s& mesh)
{
    chunk_s chunk;
    while (triangles.next(chunk)) {
        chunk_reader_c& body = chunk.body;
        if (chunk.id == point_array) {
            const uint16_t count = body.u16();
            body.require(12u * count);
            mesh.points.resize(count);
            for (vec3_c& point : mesh.points)
                point = read_point(body);
        } else if (chunk.id == face_array) {
            read_faces(body, mesh);
        } else if (chunk.id == texture_vertices) {
            const uint16_t count = body.u16();
            body.require(8u * count);
            mesh.uvs.resize(count);
            for (studio_uv_s& uv : mesh.uvs) {
                uv.u = body.f32();
                uv.v = body.f32();
            }
        }
    }
    if (mesh.points.empty() || mesh.faces.empty())
        return false;
    // Checked after the loop because the faces may come before the points in the file.
    for (const studio_face_s& face : mesh.faces)
        for (const uint16_t index : face.point)
            if (index >= mesh.points.size())
                report.fatal("Point does not exist!");
    return true;
}

void studio_reader_c::read_faces(chunk_reader_c& data, studio_mesh_s& mesh)
{
    const uint16_t count = data.u16();
    // Each face takes four 16-bit values, three corners and the flags; the sub-chunks start after
    // the last face.
    data.require(8u * count);
    mesh.faces.assign(count, {});
    for (studio_face_s& face : mesh.faces) {
        const uint16_t a = data.u16(), b = data.u16(), c = data.u16(), flags = data.u16();
        face.point[0] = c;
        face.point[1] = b;
        face.point[2] = a;
        face.u_wrap = (flags & 0x08) != 0;
        face.v_wrap = (flags & 0x10) != 0;
    }
    chunk_s chunk;
    while (data.next(chunk)) {
        chunk_reader_c& body = chunk.body;
        if (chunk.id == material_group) {
            const std::string name = body.text();
            const int32_t material = find_material(name);
            if (material < 0)
                report.fatal(name.c_str(), "Material does not exist!");
            const uint16_t listed = body.u16();
            body.require(2u * listed);
            for (uint16_t i = 0; i < listed; ++i) {
                const uint16_t face = body.u16();
                if (face >= mesh.faces.size())
                    report.fatal("Face does not exist!");
                // A face listed in several groups keeps the last one's material.
                mesh.faces[face].material = material;
            }
        } else if (chunk.id == smoothing_groups) {
            // One 32-bit mask per face in face order, with no count of its own, so the length
            // comes from the faces read above.
            body.require(4 * mesh.faces.size());
            for (studio_face_s& face : mesh.faces)
                face.smoothing_groups = body.u32();
        }
    }
}

// Faces no material group named are drawn with "Default", made grey and smooth when the file has none.
void studio_reader_c::give_default_material(studio_mesh_s& mesh)
{
    // Looked up at the first face that needs it, so a mesh with every face assigned adds no
    // material. Once made, "Default" is found by name for later meshes; the sink gets no
    // material_done for it here and learns of it through mesh_done's list.
    int32_t fallback = -1;
    for (studio_face_s& face : mesh.faces) {
        if (face.material >= 0)
            continue;
        if (fallback < 0) {
            fallback = find_material("Default");
            if (fallback < 0) {
                studio_material_s made;
                made.name = "Default";
                made.color = {178.0f / 255.0f, 178.0f / 255.0f, 178.0f / 255.0f};
                made.diffusion = 1.0f;
                made.specularity = 0.71f;
                made.glossiness = 10.0f;
                made.smoothing = true;
                fallback = static_cast<int32_t>(material_list.size());
                material_list.push_back(made);
            }
        }
        face.material = fallback;
    }
}

void studio_reader_c::read_light(chunk_reader_c& data, studio_light_s& lamp)
{
    data.require(12);
    // Read first, since the spotlight's angles are measured from here.
    lamp.position = read_point(data);
    chunk_s chunk;
    while (data.next(chunk)) {
        chunk_reader_c& body = chunk.body;
        switch (chunk.id) {
        case float_color:
            body.require(12);
            lamp.color.r = body.f32();
            lamp.color.g = body.f32();
            lamp.color.b = body.f32();
            break;
        case byte_color:
            body.require(3);
            lamp.color.r = body.u8() / 255.0f;
            lamp.color.g = body.u8() / 255.0f;
            lamp.color.b = body.u8() / 255.0f;
            break;
        case spotlight: {
            body.require(20);
            lamp.spot = true;
            const vec3_c target = read_point(body);
            const float hotspot = body.f32(), falloff = body.f32();
            const vec3_c d{target.x - lamp.position.x, target.y - lamp.position.y, target.z - lamp.position.z};
            // Zero for a target along +z and a quarter turn for one along +x. For a light at (0,
            // 10, 0) and a target at (0, 0, 10), the heading is 0 and the pitch below is +45
            // degrees, in radians.
            lamp.heading = std::atan2(d.x, d.z);
            // Pitch turns the light downward, as for a light aimed through a target: a target above
            // is a negative pitch.
            lamp.pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
            lamp.bank = 0.0f;
            lamp.cone_angle = falloff * degrees;
            // The part of the falloff outside the hotspot: falloff 45 and hotspot 30 leave 15
            // degrees.
            lamp.edge_angle = (falloff - hotspot) * degrees;
            chunk_s sub;
            while (body.next(sub))
                if (sub.id == spot_roll)
                    lamp.bank = -sub.body.f32() * degrees;
            break;
        }
        case light_off: lamp.off = true; break;
        case light_outer_range: lamp.flare_intensity = body.f32(); break;
        case light_multiplier: lamp.intensity = body.f32(); break;
        default: break;
        }
    }
    // Done after the loop, as a multiplier may follow the off chunk and would otherwise light the
    // lamp again.
    if (lamp.off)
        lamp.intensity = 0.0f;
}

namespace {

class recording_sink_c : public studio_sink_i {
public:
    explicit recording_sink_c(studio_file_s& record_) : record(record_) {}
    void material_done(const std::vector<studio_material_s>&, size_t) override {}
    void mesh_done(const studio_mesh_s& mesh, const std::vector<studio_material_s>&) override
    {
        record.meshes.push_back(mesh);
    }
    void light_done(const studio_light_s& light) override { record.lights.push_back(light); }

private:
    studio_file_s& record;
};

}  // namespace

studio_file_s read_studio_file(const char* file_name, const unsigned char* data, size_t size)
{
    studio_file_s record;
    recording_sink_c sink(record);
    studio_reader_c reader(file_name, sink);
    reader.read(data, size);
    // Taken at the end, when the changes of reopened blocks and an added "Default" are in the
    // list. Recording at each material_done would list a reopened material twice, which is why the
    // sink ignores that call.
    record.materials = reader.materials();
    return record;
}

/*
 * Reads a LightWave LWOB file and builds a mesh with up to two elements per surface, one of lines
 * and one of triangles. `load` checks the header and `read_form` walks the chunks, gathering
 * points, surfaces and polygons. Surface names must precede the polygons and surface blocks that
 * refer to them, while points may come at any place, as point numbers are checked after the last
 * chunk. Then normals are computed, and `build_elements` sorts the records by surface and turns
 * them into vertices. Damaged or unsupported input ends in a fatal report.
 */
#include "assets/import_lwo.h"

#include "assets/mesh.h"
#include "assets/point_triangle_index.h"
#include "assets/shading_math.h"
#include "assets/tri_mesh.h"
#include "assets/wire_mesh.h"
#include "core/byte_order.h"
#include "core/module_tags.h"
#include "render/renderer.h"
#include "render/static_map.h"

#include <cmath>
#include <cstring>

namespace {

// LightWave's default smoothing angle, 89.5 degrees.
constexpr float default_smoothing_angle = 1.562069680534925f;

// Reads 12 bytes without a check; the callers have made sure of them.
vec3_c get_vec3(const uint8_t* p) { return {read_be_f32(p), read_be_f32(p + 4), read_be_f32(p + 8)}; }

// Compares exactly 4 bytes, because a chunk's ID has no NUL.
bool is(const char* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// A name runs to its NUL, or to the end of its data when it has none.
std::string name_in(const uint8_t* data, size_t length)
{
    const char* text = reinterpret_cast<const char*>(data);
    return std::string(text, strnlen(text, length));
}

// An empty name passes as well, but `finish_surface` takes an empty name for no image.
bool names_image(const std::string& name) { return name != "(none)"; }

}  // namespace

// The threshold is a cosine, the form `smoothed_sum` is given: 89.5 degrees is about 0.0087.
import_lwo_c::surface_s::surface_s(const char* name, uint32_t number_)
    : virtual_dl_item_c(name), number(number_), smooth_threshold(std::cos(default_smoothing_angle))
{
    // Only a starting value: a later `SURF` block for this surface can still replace both. The
    // case of the letters matters here, unlike in `read_surface`.
    if (std::strcmp(name, "Default") == 0) {
        material.color = {200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f};
        material.diffusion = 1.0f;
    }
}

bool import_lwo_c::detect(const uint8_t* data, size_t size)
{
    // The size is tested first so that both comparisons stay inside the data. `read_form` relies
    // on these 12 bytes when it reads the length at byte 4 and starts at byte 12.
    return size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "LWOB", 4) == 0;
}

std::unique_ptr<mesh_c> import_lwo_c::load(const char* object_name, const char* file_name, const uint8_t* data,
                                           size_t size, renderer_c* cache)
{
    // Null means the data is of another format; damage inside an LWOB file is fatal instead.
    if (!detect(data, size))
        return nullptr;
    auto mesh = std::make_unique<mesh_c>(object_name);
    // The reader lives for this call only, which is enough because each element has its own copy
    // of its material.
    import_lwo_c reader(file_name, data, size, cache);
    reader.read_form(*mesh);
    mesh->finish_load();
    return mesh;
}

import_lwo_c::import_lwo_c(const char* file_name, const uint8_t* data, size_t size, renderer_c* cache_)
    : error_c(module_z3n, file_name, error_oom_context), file(data), file_size(size), cache(cache_)
{
}

bool import_lwo_c::read_chunk(chunk_s& chunk)
{
    // Too few bytes for an ID and a length end the list quietly.
    if (remaining < 8)
        return false;
    std::memcpy(chunk.id, cursor, 4);
    chunk.length = read_be32(cursor + 4);
    // Data is padded to an even size that the length does not count: a length of 5 takes 6 bytes,
    // 14 with the header. The sum is made in 64 bits because 0xFFFFFFFF + 1 would wrap to 0 in 32
    // and pass the check.
    const uint64_t padded = uint64_t(chunk.length) + (chunk.length & 1);
    if (padded > remaining - 8)
        fatal("Unexpected end of file!");
    // Points into the caller's buffer. `length` stays without the pad byte, so that it is not
    // taken for data.
    chunk.data = cursor + 8;
    cursor += 8 + padded;
    remaining -= 8 + static_cast<size_t>(padded);
    return true;
}

bool import_lwo_c::read_subchunk(const uint8_t*& at, size_t& left, chunk_s& sub) const
{
    // The same walk with a 16-bit length. The position is the caller's, so stepping through a
    // surface block does not disturb `cursor`, which already stands at the next chunk.
    if (left < 6)
        return false;
    std::memcpy(sub.id, at, 4);
    sub.length = read_be16(at + 4);
    const size_t padded = sub.length + (sub.length & 1);
    if (padded > left - 6)
        fatal("Unexpected end of file!");
    sub.data = at + 6;
    at += 6 + padded;
    left -= 6 + padded;
    return true;
}

void import_lwo_c::read_form(mesh_c& mesh)
{
    // The form's length counts from byte 8 and includes the 4-byte type: a length of 104 needs a
    // file of at least 112 bytes and leaves 100 bytes of chunks.
    uint64_t form = read_be32(file + 4);
    form += form & 1;
    if (form + 8 > file_size)
        fatal("Unexpected end of file!");
    // Bytes beyond the form are not part of it.
    cursor = file + 12;
    // A form too short for its own type holds no chunks; without the test the subtraction would
    // wrap to a huge size.
    remaining = form >= 4 ? static_cast<size_t>(form) - 4 : 0;

    chunk_s chunk;
    // A chunk with another ID needs no branch, since `read_chunk` has already moved past it.
    while (read_chunk(chunk)) {
        if (is(chunk.id, "PNTS"))
            read_points(mesh, chunk);
        else if (is(chunk.id, "SRFS"))
            read_surface_names(chunk);
        else if (is(chunk.id, "POLS"))
            read_polygons(chunk);
        else if (is(chunk.id, "SURF"))
            read_surface(chunk);
    }
    if (mesh.point_total == 0)
        fatal("List of points not found!");
    if (triangles.empty() && lines.empty())
        fatal("List of polygons not found!");
    // These two passes check every point number against the final point list, and `build_elements`
    // relies on that, so they must run before it.
    compute_line_normals(mesh);
    compute_triangle_normals(mesh);
    build_elements(mesh);
}

// A later point list replaces an earlier one.
void import_lwo_c::read_points(mesh_c& mesh, const chunk_s& chunk)
{
    // Three 4-byte floats per point; left-over bytes are ignored, so 30 bytes give 2 points.
    const uint32_t count = chunk.length / 12;
    mesh.allocate_points(count);
    for (uint32_t i = 0; i < count; ++i)
        mesh.points[i] = get_vec3(chunk.data + 12 * i);
}

void import_lwo_c::read_surface_names(const chunk_s& chunk)
{
    for (size_t at = 0; at < chunk.length;) {
        const std::string name = name_in(chunk.data + at, chunk.length - at);
        // The surface goes into the list, searched by name, and into the array, indexed by number.
        // Its number counts from 0 and runs on if there is a second name chunk.
        auto* surface = new surface_s(name.c_str(), static_cast<uint32_t>(surface_by_number.size()));
        surfaces.append(surface);
        surface_by_number.push_back(surface);
        // Name and NUL are padded to an even size: "Red" takes 4 bytes, "Skin" takes 6. Even an
        // empty name advances by 2, so the loop ends.
        const size_t length = name.size() + 1;
        at += length + (length & 1);
    }
}

// Two passes: count, so that the records are allocated once, then fill. A later polygon list
// replaces an earlier one.
void import_lwo_c::read_polygons(const chunk_s& chunk)
{
    const uint8_t* const end = chunk.data + chunk.length;
    size_t triangle_total = 0, line_total = 0;
    for (const uint8_t* p = chunk.data; end - p >= 2;) {
        const uint16_t count = read_be16(p);
        if (count == 1)
            fatal("Free points not supported!");
        if (count == 0 || count > 3)
            fatal("Polygons not supported!");
        // A record is a point count, the point numbers and a surface number, 2 bytes each: 8 bytes
        // for a line, 10 for a triangle.
        if (end - p < 4 + 2 * count)
            fatal("Unexpected end of file!");
        ++(count == 3 ? triangle_total : line_total);
        p += 4 + 2 * count;
    }

    triangles.clear();
    lines.clear();
    triangles.reserve(triangle_total);
    lines.reserve(line_total);
    // Needs no length checks of its own, as the first pass has shown each record to be whole and
    // to have 2 or 3 points.
    for (const uint8_t* p = chunk.data; end - p >= 2;) {
        const uint16_t count = read_be16(p);
        // The surface number follows the points, at byte 8 of a triangle's record, and is signed
        // so that the negative numbers of detail polygons can be told apart.
        const int16_t number = static_cast<int16_t>(read_be16(p + 2 + 2 * count));
        if (number < 0)
            fatal("Detail polygons not supported!");
        // Surface numbers count from 1 in the file, hence the - 1 below. A polygon list that comes
        // before the surface names ends here.
        if (number == 0 || size_t(number) > surface_by_number.size())
            fatal("Material does not exist!");
        surface_s* surface = surface_by_number[number - 1];
        if (count == 3)
            triangles.push_back({{read_be16(p + 2), read_be16(p + 4), read_be16(p + 6)}, {}, {}, surface});
        else
            lines.push_back({{read_be16(p + 2), read_be16(p + 4)}, {}, {}, surface});
        p += 4 + 2 * count;
    }
}

void import_lwo_c::read_surface(const chunk_s& chunk)
{
    // The NUL has to lie inside the chunk, because the name is used in place as a C string.
    const void* nul = std::memchr(chunk.data, 0, chunk.length);
    if (!nul)
        fatal("Unexpected end of file!");
    const char* name = reinterpret_cast<const char*>(chunk.data);
    // Names are found without regard to letter case; the first of two that differ only in case wins.
    surface_s* surface = surfaces.first();
    while (surface && !equal_nocase(surface->name.c_str(), name))
        surface = surface->next();
    if (!surface)
        fatal(name, "Material does not exist!");
    // The name is padded as in the list of surface names, and the pad byte must be inside the
    // chunk too.
    size_t name_length = static_cast<const uint8_t*>(nul) - chunk.data + 1;
    name_length += name_length & 1;
    if (name_length > chunk.length)
        fatal("Unexpected end of file!");

    // Lasts for this block only. Maps are made after the last sub-chunk, because a colour map may
    // need the transparency image and the blending flag, which can follow its own image name.
    texture_state_s state;
    const uint8_t* at = chunk.data + name_length;
    size_t left = chunk.length - name_length;
    chunk_s sub;
    while (read_subchunk(at, left, sub))
        read_surface_property(*surface, sub, state);
    finish_surface(*surface, state);
}

// One sub-chunk of a surface. Sub-chunks too short for their value are damaged files.
void import_lwo_c::read_surface_property(surface_s& surface, const chunk_s& sub, texture_state_s& state) const
{
    material_c& m = surface.material;
    mapping_s& mapping = surface.mapping;
    const char* const surface_name = surface.name.c_str();
    auto need = [&](uint32_t bytes) {
        if (sub.length < bytes)
            fatal("Unexpected end of file!");
    };
    auto integer = [&] {
        need(2);
        return read_be16(sub.data);
    };
    auto real = [&] {
        need(4);
        return read_be_f32(sub.data);
    };
    auto vector = [&] {
        need(12);
        return get_vec3(sub.data);
    };
    // `TIMG`, `TFLG`, `TSIZ`, `TCTR` and `TAMP` belong to the texture opened by the latest
    // sub-chunk such as `CTEX` or `BTEX`, so the order within the block matters.
    const bool in_color = state.context == texture_state_s::color;

    if (is(sub.id, "COLR")) {
        need(3);
        m.color = {sub.data[0] / 255.0f, sub.data[1] / 255.0f, sub.data[2] / 255.0f};
    } else if (is(sub.id, "FLAG")) {
        // Bits only switch things on; a clear bit undoes nothing set before. 0x104 gives smoothing
        // (0x4) and double-sided (0x100).
        const uint16_t flags = integer();
        if (flags & 0x1)
            m.luminosity = 1.0f;
        if (flags & 0x2)
            m.flags |= material_c::outline | material_c::double_sided;
        if (flags & 0x4)
            m.flags |= material_c::smoothing;
        if (flags & 0x8)
            m.flags |= material_c::color_highlights;
        if (flags & 0x100)
            m.flags |= material_c::double_sided;
        if (flags & 0x200)
            m.flags |= material_c::additive;
    } else if (is(sub.id, "LUMI")) {
        // Whole-number levels are in 1/256, so 128 gives 0.5. The forms starting with V carry the
        // same levels as floats, and whichever comes last in the file stays.
        m.luminosity = integer() / 256.0f;
    } else if (is(sub.id, "DIFF")) {
        m.diffusion = integer() / 256.0f;
    } else if (is(sub.id, "SPEC")) {
        m.specularity = integer() / 256.0f;
    } else if (is(sub.id, "REFL")) {
        m.reflection = integer() / 256.0f;
    } else if (is(sub.id, "TRAN")) {
        m.transparency = integer() / 256.0f;
    } else if (is(sub.id, "VLUM")) {
        m.luminosity = real();
    } else if (is(sub.id, "VDIF")) {
        m.diffusion = real();
    } else if (is(sub.id, "VSPC")) {
        m.specularity = real();
    } else if (is(sub.id, "VRFL")) {
        m.reflection = real();
    } else if (is(sub.id, "VTRN")) {
        m.transparency = real();
    } else if (is(sub.id, "GLOS")) {
        // Stored in eighths: 512 gives 64.
        m.glossiness = integer() * 0.125f;
    } else if (is(sub.id, "RFLT")) {
        state.reflection_mode = integer();
    } else if (is(sub.id, "RIMG")) {
        const std::string image = name_in(sub.data, sub.length);
        if (names_image(image))
            state.reflection_image = image;
    } else if (is(sub.id, "RSAN")) {
        m.seam_angle = real();
    } else if (is(sub.id, "SMAN")) {
        // The angle is taken in radians. A smaller angle gives a larger threshold: about 1.047
        // gives 0.5, and 0 gives 1.
        surface.smooth_threshold = std::cos(real());
    } else if (is(sub.id, "CTEX")) {
        state.context = texture_state_s::color;
        const std::string type = name_in(sub.data, sub.length);
        if (type == "Planar Image Map")
            mapping.flags |= mapping_s::planar;
        else if (type == "Cylindrical Image Map")
            mapping.flags |= mapping_s::cylindrical;
        else if (type == "Spherical Image Map")
            mapping.flags |= mapping_s::spherical;
        else if (type == "Cubic Image Map")
            mapping.flags |= mapping_s::cubic;
        else
            fatal(surface_name, "Unsupported map type!");
    } else if (is(sub.id, "TTEX")) {
        state.context = texture_state_s::transparency;
    } else if (is(sub.id, "BTEX")) {
        state.context = texture_state_s::bump;
    } else if (is(sub.id, "DTEX") || is(sub.id, "LTEX") || is(sub.id, "RTEX") || is(sub.id, "STEX")) {
        // These textures are not used, but they must still close the one before; otherwise their
        // image and axis would be taken for the colour texture's.
        state.context = texture_state_s::none;
    } else if (is(sub.id, "TIMG")) {
        const std::string image = name_in(sub.data, sub.length);
        if (!names_image(image))
            return;
        // In any other context the image is dropped; of a bump texture only the amplitude from
        // `TAMP` is kept.
        if (in_color)
            state.color_image = image;
        else if (state.context == texture_state_s::transparency)
            state.transparency_image = image;
    } else if (is(sub.id, "TFLG")) {
        if (!in_color)
            return;
        const uint16_t flags = integer();
        // The first axis bit set wins.
        uint32_t axis = mapping_s::z_axis;
        // For 0x22 bit 0x1 is clear and 0x2 is set, so the axis is y, and 0x20 turns pixel
        // blending on. With none of the three axis bits the file is refused.
        if (flags & 0x1)
            axis = mapping_s::x_axis;
        else if (flags & 0x2)
            axis = mapping_s::y_axis;
        else if (!(flags & 0x4))
            fatal(surface_name, "Invalid axis!");
        // Replaces an earlier axis and keeps the projection bits that `CTEX` set.
        mapping.flags = (mapping.flags & ~uint32_t(mapping_s::x_axis | mapping_s::y_axis | mapping_s::z_axis)) | axis;
        state.pixel_blending = (flags & 0x20) != 0;
    } else if (is(sub.id, "TSIZ")) {
        if (in_color)
            mapping.size = vector() * 1.01f;
    } else if (is(sub.id, "TCTR")) {
        if (in_color)
            mapping.center = vector();
    } else if (is(sub.id, "TFP0")) {
        mapping.width_wrap = real();
    } else if (is(sub.id, "TFP1")) {
        mapping.height_wrap = real();
    } else if (is(sub.id, "TAMP")) {
        if (state.context == texture_state_s::bump)
            m.bump_amplitude = real();
    }
}

void import_lwo_c::finish_surface(surface_s& surface, const texture_state_s& state) const
{
    material_c& m = surface.material;
    // The colour map's alpha carries the transparency instead.
    if (!state.transparency_image.empty())
        m.transparency = 0.0f;
    if (!cache)
        return;
    if (!state.color_image.empty()) {
        if (!state.transparency_image.empty())
            m.color_map = cache->texture_from_files(state.color_image.c_str(), state.transparency_image.c_str(), true,
                                                    true, state.pixel_blending, false);
        else
            m.color_map = cache->texture_from_file(state.color_image.c_str(), true, state.pixel_blending, false);
    }
    // The map depends on the glossiness alone and is made only for a smoothed surface with some
    // specularity, when the renderer has such maps switched on.
    if (m.has(material_c::smoothing) && m.specularity != 0.0f && (cache->flags & render_config_c::specular_maps))
        m.specular_map = cache->specular_texture(m.glossiness);
    // The image counts only if the surface reflects and `RFLT` gave mode 2 or 3; with other modes
    // its name goes unused.
    if (!state.reflection_image.empty() && m.reflection != 0.0f &&
        (state.reflection_mode == 2 || state.reflection_mode == 3))
        m.reflection_map = cache->texture_from_file(state.reflection_image.c_str(), true, true, false);
}

// Lines are lit as if they lay on a sphere around the origin.
void import_lwo_c::compute_line_normals(const mesh_c& mesh)
{
    for (wireinfo_s& line : lines) {
        if (line.point[0] >= mesh.point_total || line.point[1] >= mesh.point_total)
            fatal("Point does not exist!");
        const vec3_c& a = mesh.points[line.point[0]];
        const vec3_c& b = mesh.points[line.point[1]];
        // The direction from the origin to the middle of the line: ends (2,0,0) and (0,2,0) have
        // their middle at (1,1,0), so the normal is about (0.71, 0.71, 0).
        line.normal = normalize((a + b) * 0.5f);
        if (line.surface->material.has(material_c::smoothing)) {
            line.end_normal[0] = normalize(a);
            line.end_normal[1] = normalize(b);
        }
    }
}

// A smoothed corner's normal is the average of the faces on its point (of any surface) that lie
// within the surface's smoothing angle of its own face. The faces on a point are found through an
// index of the triangles by point, and a point crowded with faces sums them by direction.
void import_lwo_c::compute_triangle_normals(const mesh_c& mesh)
{
    // Lets a mesh without smoothed or reflecting surfaces skip the index and the smoother.
    bool any_smoothed = false;
    std::vector<vec3_c> face_normals;
    face_normals.reserve(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        triinfo_s& tri = triangles[t];
        // All triangles are checked before the index is built, which is given the point total as
        // its size.
        for (uint32_t point : tri.point)
            if (point >= mesh.point_total)
                fatal("Point does not exist!");
        const vec3_c& a = mesh.points[tri.point[0]];
        tri.normal = normalize(cross(mesh.points[tri.point[1]] - a, mesh.points[tri.point[2]] - a));
        // Kept in an array by triangle number as well, the form the smoother works on.
        face_normals.push_back(tri.normal);
        const material_c& m = tri.surface->material;
        any_smoothed = any_smoothed || m.has(material_c::smoothing) || m.reflection != 0.0f;
    }
    if (!any_smoothed)
        return;

    std::vector<uint32_t> corners(3 * triangles.size());
    // Copies three point numbers in one go, which needs `point` to be an array of three 32-bit
    // values like `corners`.
    for (size_t t = 0; t < triangles.size(); ++t)
        std::memcpy(&corners[3 * t], triangles[t].point, sizeof triangles[t].point);
    const point_triangle_index_c index(corners, mesh.point_total);
    angle_smoother_c smoother(index, face_normals);
    for (size_t t = 0; t < triangles.size(); ++t) {
        triinfo_s& tri = triangles[t];
        const material_c& m = tri.surface->material;
        if (!m.has(material_c::smoothing) && m.reflection == 0.0f)
            continue;
        // The threshold is that of the triangle's own surface, so one point can get different
        // normals on two surfaces. Such corners then stay separate vertices.
        for (int i = 0; i < 3; ++i)
            tri.corner_normal[i] =
                normalize(smoother.smoothed_sum(tri.point[i], uint32_t(t), tri.surface->smooth_threshold));
    }
}

// Surface by surface in list order: its lines, then its triangles, each in the order of the polygon
// list.
void import_lwo_c::build_elements(mesh_c& mesh)
{
    // The records of each surface, in file order, gathered by counting.
    for (const wireinfo_s& line : lines)
        ++line.surface->line_count_of_surface;
    for (const triinfo_s& tri : triangles)
        ++tri.surface->triangle_count_of_surface;
    std::vector<size_t> line_next, triangle_next;
    size_t line_start = 0, triangle_start = 0;
    // Running totals give each surface its first slot: triangle counts of 3, 0 and 2 give starts
    // of 0, 3 and 3, so the third surface fills slots 3 and 4.
    for (const surface_s* s : surface_by_number) {
        line_next.push_back(line_start);
        triangle_next.push_back(triangle_start);
        line_start += s->line_count_of_surface;
        triangle_start += s->triangle_count_of_surface;
    }
    std::vector<const wireinfo_s*> line_order(lines.size());
    std::vector<const triinfo_s*> triangle_order(triangles.size());
    // Each record takes its surface's next free slot and moves it on by one, which keeps file
    // order within a surface.
    for (const wireinfo_s& line : lines)
        line_order[line_next[line.surface->number]++] = &line;
    for (const triinfo_s& tri : triangles)
        triangle_order[triangle_next[tri.surface->number]++] = &tri;

    // One running pointer for each kind is enough, because the slots follow the same surface order
    // as the loop below; each element must therefore take exactly `count` records.
    const wireinfo_s* const* next_line = line_order.data();
    const triinfo_s* const* next_triangle = triangle_order.data();
    for (const surface_s* s : surface_by_number) {
        if (const uint32_t count = s->line_count_of_surface) {
            // Lines carry no textures and are drawn from both sides, without outline.
            material_c plain = s->material;
            // Changes a copy, since the triangles of the same surface still need the maps and
            // flags.
            plain.reflection = 0.0f;
            plain.bump_amplitude = 0.0f;
            plain.color_map.reset();
            plain.specular_map.reset();
            plain.reflection_map.reset();
            plain.bump_map.reset();
            plain.flags = static_cast<uint8_t>((plain.flags | material_c::double_sided) & ~material_c::outline);
            auto element = std::make_unique<wire_mesh_c>(s->name.c_str(), plain);
            std::vector<corner_s> ends = element->allocate_corners(2 * count);
            // The lines must exist before `compact_vertices`, which points their ends at the new
            // vertices. End e of line k is corner 2 * k + e, the order that step counts in.
            element->allocate_lines(count);
            for (uint32_t k = 0; k < count; ++k) {
                const wireinfo_s& info = **next_line++;
                element->lines[k].normal = info.normal;
                for (int e = 0; e < 2; ++e) {
                    corner_s& end = ends[2 * k + e];
                    end.point = info.point[e];
                    end.normal = info.end_normal[e];
                }
            }
            element->compact_vertices(mesh.points.get(), ends);
            mesh.add_element(element.release());
        }
        if (const uint32_t count = s->triangle_count_of_surface) {
            auto element = std::make_unique<tri_mesh_c>(s->name.c_str(), s->material);
            // Three corners per triangle, so the compactor is sized for exactly what the loop
            // adds.
            vertex_compactor_c compactor = element->start_corners(3 * count, mesh.point_total);
            std::vector<vec3_c> normals;
            normals.reserve(count);
            for (uint32_t k = 0; k < count; ++k) {
                const triinfo_s& info = **next_triangle++;
                normals.push_back(info.normal);
                corner_s corner[3];
                for (int c = 0; c < 3; ++c) {
                    corner[c].point = info.point[c];
                    corner[c].normal = info.corner_normal[c];
                }
                // Texture coordinates are needed before the corners are added, since corners merge
                // only if these agree. The three corners are mapped together, as one polygon.
                map_polygon(s->mapping, mesh.points.get(), corner, 3);
                for (const corner_s& c : corner)
                    compactor.add(c);
            }
            // Must follow the loop: the compactor then has all corners, and `normals` one entry
            // per triangle in the same order.
            element->take_triangles(mesh.points.get(), compactor, normals);
            mesh.add_element(element.release());
        }
    }
}

#include "tools/kesto-convert/lwob_triangulator.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "math/vec3.h"
#include "tools/kesto-convert/convert_module.h"
#include "tools/kesto-convert/ear_clipper.h"
#include "tools/kesto-convert/lwob_writer.h"

#include <cstring>

bool lwob_triangulator_c::detect(const uint8_t* data, size_t size)
{
    return size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "LWOB", 4) == 0;
}

lwob_triangulator_c::lwob_triangulator_c(const char* file_name_, const uint8_t* data, size_t size_)
    : file_name(file_name_), bytes(data), size(size_)
{
}

std::vector<uint8_t> lwob_triangulator_c::convert()
{
    read_chunks();
    lwob_writer_c out(file_name);
    for (const chunk_s& chunk : chunks) {
        if (std::memcmp(chunk.id, "POLS", 4) == 0) {
            write_polygons(chunk, out);
            continue;
        }
        out.begin_chunk(reinterpret_cast<const char*>(chunk.id));
        out.raw(chunk.data, chunk.length);
        out.end_chunk();
    }
    counts.points = static_cast<uint32_t>(points.size());
    if (counts.triangles == 0 && counts.lines == 0)
        ::fatal(convert_module, file_name, "Model has no triangles or lines!");
    return out.finish();
}

// The chunks of the form in their order; bytes after the form are not part of the object.
void lwob_triangulator_c::read_chunks()
{
    uint64_t form = read_be32(bytes + 4);
    form += form & 1;
    // The form's length counts its type "LWOB" too.
    if (form < 4 || form + 8 > size)
        ::fatal(convert_module, file_name, "Unexpected end of file!");
    size_t at = 12;
    const size_t end = static_cast<size_t>(form) + 8;
    while (end - at >= 8) {
        const uint32_t length = read_be32(bytes + at + 4);
        const uint64_t padded = uint64_t(length) + (length & 1);
        if (padded > end - at - 8)
            ::fatal(convert_module, file_name, "Unexpected end of file!");
        chunks.push_back({bytes + at, bytes + at + 8, length});
        at += 8 + static_cast<size_t>(padded);
    }
    for (const chunk_s& chunk : chunks) {
        if (std::memcmp(chunk.id, "PNTS", 4) == 0)
            read_points(chunk);
        if (std::memcmp(chunk.id, "SRFS", 4) == 0)
            count_surfaces(chunk);
    }
}

// Names as the engine walks them: each runs to its NUL and is padded to an even length.
void lwob_triangulator_c::count_surfaces(const chunk_s& chunk)
{
    counts.surfaces = 0;
    for (uint32_t at = 0; at < chunk.length; ++counts.surfaces) {
        const void* nul = std::memchr(chunk.data + at, 0, chunk.length - at);
        const uint32_t length =
            nul ? uint32_t(static_cast<const uint8_t*>(nul) - chunk.data - at) + 1 : chunk.length - at;
        at += length + (length & 1);
    }
}

// A later point list replaces an earlier one, as the engine reads it.
void lwob_triangulator_c::read_points(const chunk_s& chunk)
{
    points.resize(chunk.length / 12);
    for (size_t i = 0; i < points.size(); ++i) {
        const uint8_t* p = chunk.data + 12 * i;
        points[i] = {read_be_f32(p), read_be_f32(p + 4), read_be_f32(p + 8)};
    }
}

// Triangles and lines are kept; larger polygons become triangles of the same surface, in their
// winding. A detail polygon becomes an ordinary one of its surface, since the engine draws none.
// Polygons of fewer than two points, or without area, cannot be drawn and are left out.
void lwob_triangulator_c::write_polygons(const chunk_s& chunk, lwob_writer_c& out)
{
    ear_clipper_c clipper;
    std::vector<vec3_c> corners;
    out.begin_chunk("POLS");
    const uint8_t* p = chunk.data;
    const uint8_t* const end = chunk.data + chunk.length;
    while (end - p >= 2) {
        const uint16_t count = read_be16(p);
        if (end - p < 4 + 2 * ptrdiff_t(count))
            ::fatal(convert_module, file_name, "Unexpected end of file!");
        const uint8_t* const index = p + 2;
        int32_t surface = static_cast<int16_t>(read_be16(index + 2 * count));
        p += 4 + 2 * count;
        if (surface < 0) {
            if (end - p < 2)
                ::fatal(convert_module, file_name, "Unexpected end of file!");
            p += 2;
            surface = -surface;
        }
        if (surface == 0 || uint32_t(surface) > counts.surfaces)
            ::fatal(convert_module, file_name, "Material does not exist!");
        for (uint16_t k = 0; k < count; ++k)
            if (read_be16(index + 2 * k) >= points.size())
                ::fatal(convert_module, file_name, "Point does not exist!");
        if (count < 2) {
            ++counts.dropped;
            continue;
        }
        if (count <= 3) {
            out.raw(index - 2, 2 + 2 * count);
            out.u16(static_cast<uint16_t>(surface));
            ++(count == 2 ? counts.lines : counts.triangles);
            continue;
        }
        corners.resize(count);
        for (uint16_t k = 0; k < count; ++k)
            corners[k] = points[read_be16(index + 2 * k)];
        const std::vector<ear_clipper_c::triangle_t>& triangles = clipper.clip(corners.data(), count);
        if (triangles.empty())
            ++counts.dropped;
        else if (clipper.rough())
            ++counts.rough;
        for (const ear_clipper_c::triangle_t& t : triangles) {
            out.u16(3);
            for (uint32_t corner : t)
                out.raw(index + 2 * corner, 2);
            out.u16(static_cast<uint16_t>(surface));
            ++counts.triangles;
        }
    }
    out.end_chunk();
}

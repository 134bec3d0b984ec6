/*
 * Gathers surfaces, points and polygons in memory and turns them into a LightWave object only when
 * write is called. add_point and add_surface return the numbers by which later calls refer to what
 * was added: points count from 0, surfaces from 1. Polygons are kept as the flat run of 16-bit
 * words that goes into POLS, so write only copies them out. The byte layout is left to
 * lwob_writer_c, and its finished bytes go to disk in one piece.
 */
#include "tools/show-assets/lwob_model.h"

#include "tools/kesto-convert/lwob_writer.h"

#include <cstdio>
#include <stdexcept>

namespace {

void put_vec(lwob_writer_c& out, lwob_vec_s v)
{
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
}

void put_word(lwob_writer_c& out, const char* id, unsigned value)
{
    out.begin_subchunk(id);
    out.u16(static_cast<uint16_t>(value));
    out.end_subchunk();
}

void put_name(lwob_writer_c& out, const char* id, const std::string& text)
{
    out.begin_subchunk(id);
    out.name(text.c_str());
    out.end_subchunk();
}

void put_float(lwob_writer_c& out, const char* id, float value)
{
    out.begin_subchunk(id);
    out.f32(value);
    out.end_subchunk();
}

void put_vec(lwob_writer_c& out, const char* id, lwob_vec_s v)
{
    out.begin_subchunk(id);
    put_vec(out, v);
    out.end_subchunk();
}

void put_surface(lwob_writer_c& out, const lwob_surface_s& surface)
{
    out.begin_chunk("SURF");
    out.name(surface.name.c_str());
    out.begin_subchunk("COLR");
    // The fourth byte is not part of the colour; it fills COLR to 4 bytes.
    const uint8_t color[4] = {surface.color[0], surface.color[1], surface.color[2], 0};
    out.raw(color, 4);
    out.end_subchunk();
    put_word(out, "FLAG", surface.flags);
    put_word(out, "DIFF", static_cast<unsigned>(surface.diffuse));
    put_word(out, "SPEC", static_cast<unsigned>(surface.specular));
    put_word(out, "GLOS", static_cast<unsigned>(surface.glossiness));
    put_word(out, "LUMI", static_cast<unsigned>(surface.luminosity));
    put_word(out, "TRAN", static_cast<unsigned>(surface.transparency));
    // A surface without an image gets none of the texture sub-chunks. With one, CTEX must come
    // first, as it names the texture that the others then describe.
    if (!surface.image.empty()) {
        put_name(out, "CTEX", surface.map_type);
        put_name(out, "TIMG", surface.image);
        // Pixel blending on, and the projection's axis.
        put_word(out, "TFLG", 0x20u | (1u << surface.axis));
        put_vec(out, "TSIZ", surface.map_size);
        put_vec(out, "TCTR", surface.map_center);
        put_float(out, "TFP0", surface.width_wrap);
        put_float(out, "TFP1", surface.height_wrap);
    }
    out.end_chunk();
}

}  // namespace

int lwob_model_c::add_surface(const lwob_surface_s& surface)
{
    surfaces.push_back(surface);
    return static_cast<int>(surfaces.size());
}

int lwob_model_c::add_point(lwob_vec_s p)
{
    // Point indices are 16-bit in the file.
    if (points.size() >= 65536)
        throw std::length_error("more than 65,536 points");
    points.push_back(p);
    return static_cast<int>(points.size() - 1);
}

// Stored as corner count, corners, surface number: points 0, 1, 2 on surface 1 become 3, 0, 1, 2,
// 1. Cutting an index to 16 bits loses nothing that add_point can return.
void lwob_model_c::add_triangle(int a, int b, int c, int surface)
{
    // The reader's face normal is (B - A) x (C - A) of the corners in file order.
    polygons.insert(polygons.end(), {3, static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c),
                                     static_cast<uint16_t>(surface)});
}

void lwob_model_c::add_line(int a, int b, int surface)
{
    polygons.insert(polygons.end(),
                    {2, static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(surface)});
}

bool lwob_model_c::write(const char* file_name) const
{
    lwob_writer_c out(file_name);
    out.begin_chunk("PNTS");
    for (const lwob_vec_s& p : points)
        put_vec(out, p);
    out.end_chunk();
    out.begin_chunk("SRFS");
    for (const lwob_surface_s& surface : surfaces)
        out.name(surface.name.c_str());
    out.end_chunk();
    out.begin_chunk("POLS");
    for (uint16_t word : polygons)
        out.u16(word);
    out.end_chunk();
    for (const lwob_surface_s& surface : surfaces)
        put_surface(out, surface);
    const std::vector<uint8_t> bytes = out.finish();

    std::FILE* f = std::fopen(file_name, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the handle is released even after a short write; it also
    // flushes, so its failure counts as a failed write.
    return std::fclose(f) == 0 && written;
}

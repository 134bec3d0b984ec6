/*
 * Collects a LightWave object's surfaces, points and polygons, then builds the whole file as
 * strings from the inside out. The helpers append big-endian values; put_sub and put_chunk take
 * finished data, so each length is known before it is written and nothing is patched afterwards.
 * write joins PNTS, SRFS, POLS and one SURF per surface into a body and puts FORM and the body's
 * size in front. Surfaces must keep their order, as a polygon names its surface by position,
 * counted from 1.
 */
#include "tools/show-assets/lwob_writer.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

void put16(std::string& s, unsigned v)
{
    s += static_cast<char>((v >> 8) & 0xff);
    s += static_cast<char>(v & 0xff);
}

void put32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((v >> shift) & 0xff);
}

void put_float(std::string& s, float f)
{
    uint32_t bits;
    // Copying the bits hands put32 the float's own pattern, where a cast would turn the value into
    // an integer.
    std::memcpy(&bits, &f, 4);
    put32(s, bits);
}

void put_name(std::string& s, const std::string& name)
{
    s += name;
    s += '\0';
    // The terminator counts: "Ice" makes 4 bytes and gets no padding, while "Gold" makes 5 and
    // gets a second zero, so the name takes an even number of bytes.
    if ((name.size() + 1) & 1)
        s += '\0';
}

void put_chunk(std::string& s, const char* id, const std::string& data)
{
    s.append(id, 4);
    // The length leaves out the padding byte added below: 5 bytes of data are recorded as 5 but
    // take up 6.
    put32(s, static_cast<uint32_t>(data.size()));
    s += data;
    if (data.size() & 1)
        s += '\0';
}

void put_sub(std::string& s, const char* id, const std::string& data)
{
    s.append(id, 4);
    // Sub-chunk lengths have 16 bits, so data must stay below 65,536 bytes; put16 keeps only the
    // low 16 bits.
    put16(s, static_cast<unsigned>(data.size()));
    s += data;
    if (data.size() & 1)
        s += '\0';
}

std::string word(unsigned v)
{
    std::string s;
    put16(s, v);
    return s;
}

std::string name_of(const std::string& text)
{
    std::string s;
    put_name(s, text);
    return s;
}

std::string vec(lwob_vec_s v)
{
    std::string s;
    put_float(s, v.x);
    put_float(s, v.y);
    put_float(s, v.z);
    return s;
}

std::string single(float f)
{
    std::string s;
    put_float(s, f);
    return s;
}

std::string surface_chunk(const lwob_surface_s& surface)
{
    std::string s;
    put_name(s, surface.name);
    put_sub(s, "COLR", std::string{static_cast<char>(surface.color[0]), static_cast<char>(surface.color[1]),
                                   static_cast<char>(surface.color[2]), '\0'});
    put_sub(s, "FLAG", word(surface.flags));
    put_sub(s, "DIFF", word(static_cast<unsigned>(surface.diffuse)));
    put_sub(s, "SPEC", word(static_cast<unsigned>(surface.specular)));
    put_sub(s, "GLOS", word(static_cast<unsigned>(surface.glossiness)));
    put_sub(s, "LUMI", word(static_cast<unsigned>(surface.luminosity)));
    put_sub(s, "TRAN", word(static_cast<unsigned>(surface.transparency)));
    if (!surface.image.empty()) {
        put_sub(s, "CTEX", name_of(surface.map_type));
        put_sub(s, "TIMG", name_of(surface.image));
        // Pixel blending on, and the projection's axis.
        put_sub(s, "TFLG", word(0x20u | (1u << surface.axis)));
        put_sub(s, "TSIZ", vec(surface.map_size));
        put_sub(s, "TCTR", vec(surface.map_center));
        put_sub(s, "TFP0", single(surface.width_wrap));
        put_sub(s, "TFP1", single(surface.height_wrap));
    }
    return s;
}

} // namespace

int lwob_writer_c::add_surface(const lwob_surface_s& surface)
{
    surfaces.push_back(surface);
    return static_cast<int>(surfaces.size());
}

int lwob_writer_c::add_point(lwob_vec_s p)
{
    // Point indices are 16-bit in the file.
    if (points.size() >= 65536)
        throw std::length_error("more than 65,536 points");
    points.push_back(p);
    return static_cast<int>(points.size() - 1);
}

void lwob_writer_c::add_triangle(int a, int b, int c, int surface)
{
    // The reader's face normal is (B - A) x (C - A) of the corners in file order.
    polygons.insert(polygons.end(), {3, static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                                     static_cast<uint16_t>(c), static_cast<uint16_t>(surface)});
}

void lwob_writer_c::add_line(int a, int b, int surface)
{
    // The leading 2 is the corner count, by which a reader tells a line from a triangle and knows
    // where the next polygon starts.
    polygons.insert(polygons.end(),
                    {2, static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(surface)});
}

bool lwob_writer_c::write(const char* file_name) const
{
    std::string body = "LWOB";
    std::string pnts, srfs, pols;
    for (const lwob_vec_s& p : points)
        pnts += vec(p);
    for (const lwob_surface_s& surface : surfaces)
        put_name(srfs, surface.name);
    for (uint16_t w : polygons)
        put16(pols, w);
    put_chunk(body, "PNTS", pnts);
    put_chunk(body, "SRFS", srfs);
    put_chunk(body, "POLS", pols);
    for (const lwob_surface_s& surface : surfaces)
        put_chunk(body, "SURF", surface_chunk(surface));

    std::string file = "FORM";
    // The form type "LWOB" sits inside body, so its 4 bytes are counted, while the 8 of the FORM
    // header are not.
    put32(file, static_cast<uint32_t>(body.size()));
    file += body;
    std::FILE* f = std::fopen(file_name, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

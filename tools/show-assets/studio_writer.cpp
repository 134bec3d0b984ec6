/*
 * Builds the file in memory as nested byte strings. add_material appends finished chunks to
 * materials, add_mesh and add_light append to objects, and the three can be called in any mix
 * because write puts the materials ahead of the objects. write only reads the two strings, so it
 * can run again after more additions. A mesh names its material by text alone, and nothing here
 * checks that such a material was added.
 */
#include "tools/show-assets/studio_writer.h"

#include <cstdio>
#include <cstring>

namespace {

void put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& s, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        s += static_cast<char>((v >> shift) & 0xff);
}

void put_float(std::string& s, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(s, bits);
}

std::string chunk(unsigned id, const std::string& data)
{
    std::string s;
    put16(s, id);
    // The length counts the chunk's own header too, 2 bytes of id and 4 of length: the version
    // chunk's 4 bytes of data give 10. Because it also covers the data, inner chunks must be
    // finished before the outer one is made.
    put32(s, static_cast<uint32_t>(data.size() + 6));
    return s + data;
}

std::string byte_color(studio_vec_s c)
{
    std::string s;
    // The cast drops the fraction, so 0.5 becomes 127 (from 127.5) and 1 becomes 255; a component
    // has to lie in 0..1 to fit the byte.
    for (float v : {c.x, c.y, c.z})
        s += static_cast<char>(static_cast<uint8_t>(v * 255));
    return chunk(0x0011, s);
}

std::string percent(int value)
{
    std::string s;
    put16(s, static_cast<unsigned>(value));
    return chunk(0x0030, s);
}

std::string cstring(const std::string& text) { return text + '\0'; }

}  // namespace

void studio_writer_c::add_material(const std::string& name, studio_vec_s diffuse, studio_vec_s specular, int shininess,
                                   int strength)
{
    std::string shading;
    put16(shading, 3);
    materials += chunk(0xAFFF, chunk(0xA000, cstring(name)) + chunk(0xA020, byte_color(diffuse)) +
                                   chunk(0xA030, byte_color(specular)) + chunk(0xA040, percent(shininess)) +
                                   chunk(0xA041, percent(strength)) + chunk(0xA100, shading));
}

void studio_writer_c::add_mesh(const std::string& name, const std::vector<studio_vec_s>& points,
                               const std::vector<studio_face_s>& faces, const std::string& material)
{
    std::string vertices;
    // The count and the face indices are 16 bits wide, so a mesh can hold at most 65535 points.
    put16(vertices, static_cast<unsigned>(points.size()));
    for (const studio_vec_s& p : points) {
        put_float(vertices, p.x);
        put_float(vertices, p.y);
        put_float(vertices, p.z);
    }
    std::string group = cstring(material), smoothing, list;
    put16(group, static_cast<unsigned>(faces.size()));
    put16(list, static_cast<unsigned>(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i) {
        put16(list, faces[i].a);
        put16(list, faces[i].b);
        put16(list, faces[i].c);
        put16(list, 7);
        put16(group, static_cast<unsigned>(i));
        put32(smoothing, 1);
    }
    // The material group and the smoothing groups go inside the face chunk, behind the face list,
    // so its length must take them in.
    const std::string face_chunk = chunk(0x4120, list + chunk(0x4130, group) + chunk(0x4150, smoothing));
    objects += chunk(0x4000, cstring(name) + chunk(0x4100, chunk(0x4110, vertices) + face_chunk));
}

void studio_writer_c::add_light(const std::string& name, studio_vec_s position, studio_vec_s color)
{
    std::string light;
    put_float(light, position.x);
    put_float(light, position.y);
    put_float(light, position.z);
    std::string rgb;
    put_float(rgb, color.x);
    put_float(rgb, color.y);
    put_float(rgb, color.z);
    objects += chunk(0x4000, cstring(name) + chunk(0x4600, light + chunk(0x0010, rgb)));
}

bool studio_writer_c::write(const char* file_name) const
{
    std::string version;
    put16(version, 3);
    put16(version, 0);
    const std::string file =
        chunk(0x4D4D, chunk(0x0002, version) + chunk(0x3D3D, chunk(0x3D3E, version) + materials + objects));
    std::FILE* f = std::fopen(file_name, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

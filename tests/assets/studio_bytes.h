// Building 3D Studio files byte by byte for the importer's tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace studio_bytes {

// Low byte first, so 0x3D3E becomes 3E 3D. The braces build the string from two characters, which
// keeps zero bytes.
inline std::string u16(uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }

inline std::string u32(uint32_t v)
{
    return u16(static_cast<uint16_t>(v & 0xffff)) + u16(static_cast<uint16_t>(v >> 16));
}

// Copies the bits of the float unchanged, then writes them low byte first whatever the byte order
// of the machine.
inline std::string f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}

inline std::string floats(std::initializer_list<float> values)
{
    std::string out;
    for (const float v : values)
        out += f32(v);
    return out;
}

// The terminator is added as a counted character, because appending the literal "\0" would add
// nothing.
inline std::string text(const std::string& s) { return s + std::string(1, '\0'); }

// A chunk whose length counts its header and payload.
inline std::string chunk(uint16_t id, const std::string& payload)
{
    // The 6 is two bytes of id and four of length, so an empty payload gives a length of 6.
    return u16(id) + u32(static_cast<uint32_t>(payload.size() + 6)) + payload;
}

// The value sits in a chunk of its own inside the named one, as it does for colours below.
inline std::string percent(uint16_t id, int16_t value)
{
    return chunk(id, chunk(0x0030, u16(static_cast<uint16_t>(value))));
}

inline std::string byte_color(uint16_t id, uint8_t r, uint8_t g, uint8_t b)
{
    return chunk(id, chunk(0x0011, std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)}));
}

// A whole file: version 3, and editor data holding `editor`.
inline std::string file(const std::string& editor)
{
    return chunk(0x4D4D, chunk(0x0002, u32(3)) + chunk(0x3D3D, chunk(0x3D3E, u32(3)) + editor));
}

inline std::string material(const std::string& name, const std::string& rest = "")
{
    return chunk(0xAFFF, chunk(0xA000, text(name)) + rest);
}

inline std::string texture(uint16_t id, const std::string& image, int16_t percentage = 100,
                           const std::string& rest = "")
{
    return chunk(id, chunk(0x0030, u16(static_cast<uint16_t>(percentage))) + chunk(0xA300, text(image)) + rest);
}

// A named triangle object from points, faces (a, b, c, flags) and extra sub-chunks of the face list.
struct face_s {
    uint16_t a, b, c, flags;
};

// The count is of points, not floats: nine values make three points. Pass whole triples, or the
// count will not match the data.
inline std::string points(std::initializer_list<float> xyz)
{
    return chunk(0x4110, u16(static_cast<uint16_t>(xyz.size() / 3)) + floats(xyz));
}

// Each face takes eight bytes. The extra chunks go after the last face but inside the same chunk,
// so groups and smoothing become children of the face list.
inline std::string faces(std::initializer_list<face_s> list, const std::string& sub = "")
{
    std::string out = u16(static_cast<uint16_t>(list.size()));
    for (const face_s& f : list)
        out += u16(f.a) + u16(f.b) + u16(f.c) + u16(f.flags);
    return chunk(0x4120, out + sub);
}

// The list holds face numbers counted from 0 within the same object.
inline std::string group(const std::string& material, std::initializer_list<uint16_t> list)
{
    std::string out = text(material) + u16(static_cast<uint16_t>(list.size()));
    for (const uint16_t f : list)
        out += u16(f);
    return chunk(0x4130, out);
}

inline std::string object(const std::string& name, const std::string& sub) { return chunk(0x4000, text(name) + sub); }

inline std::string mesh(const std::string& sub) { return chunk(0x4100, sub); }

inline std::string light(float x, float y, float z, const std::string& sub)
{
    return chunk(0x4600, floats({x, y, z}) + sub);
}

}  // namespace studio_bytes

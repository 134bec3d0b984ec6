// LightWave objects made by hand for the reader's tests and seeds: big-endian fields, names and
// (sub-)chunks as strings of bytes, put together in any order, damaged ones included.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace lwob {

inline std::string u16s(std::initializer_list<int> words)
{
    std::string s;
    for (int w : words) {
        s += static_cast<char>((w >> 8) & 0xFF);
        s += static_cast<char>(w & 0xFF);
    }
    return s;
}

inline std::string u32(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

inline std::string floats(std::initializer_list<float> values)
{
    std::string s;
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        s += u32(bits);
    }
    return s;
}

// A NUL-terminated name padded to an even length.
inline std::string name(const std::string& text)
{
    std::string s = text + '\0';
    if (s.size() & 1)
        s += '\0';
    return s;
}

inline std::string chunk(const char* id, const std::string& data)
{
    std::string s = std::string(id, 4) + u32(static_cast<uint32_t>(data.size())) + data;
    if (data.size() & 1)
        s += '\0';
    return s;
}

inline std::string sub(const char* id, const std::string& data)
{
    std::string s = std::string(id, 4) + u16s({static_cast<int>(data.size())}) + data;
    if (data.size() & 1)
        s += '\0';
    return s;
}

inline std::string surface(const std::string& surface_name, const std::string& subchunks)
{
    return chunk("SURF", name(surface_name) + subchunks);
}

inline std::string form(const std::string& chunks)
{
    return "FORM" + u32(static_cast<uint32_t>(chunks.size() + 4)) + "LWOB" + chunks;
}

}  // namespace lwob

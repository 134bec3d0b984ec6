// Numbers as files store them, read from and written to bytes whatever the machine's own order.
#pragma once

#include <bit>
#include <cstdint>

// Big-endian (most significant byte first), as LightWave objects store every number.
inline uint16_t read_be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline uint32_t read_be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// An IEEE single-precision float stored big-endian.
inline float read_be_f32(const uint8_t* p) { return std::bit_cast<float>(read_be32(p)); }

inline void write_be16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

inline void write_be32(uint8_t* p, uint32_t value)
{
    write_be16(p, static_cast<uint16_t>(value >> 16));
    write_be16(p + 2, static_cast<uint16_t>(value));
}

/*
 * Builds the form in one growing buffer: each length is first written as zero, then patched once
 * the bytes after it are known. One offset is held for the open chunk and one for the open
 * sub-chunk, so neither kind can nest in itself, and a sub-chunk must be closed before its chunk.
 * Finishing comes last, as it moves the buffer out.
 */
#include "tools/kesto-convert/lwob_writer.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "tools/kesto-convert/convert_module.h"

#include <cstring>
#include <limits>

lwob_writer_c::lwob_writer_c(const char* file_name_) : file_name(file_name_)
{
    raw(reinterpret_cast<const uint8_t*>("FORM"), 4);
    u32(0);
    raw(reinterpret_cast<const uint8_t*>("LWOB"), 4);
}

void lwob_writer_c::begin_chunk(const char* id)
{
    raw(reinterpret_cast<const uint8_t*>(id), 4);
    // An offset, not a pointer, because appending may reallocate the buffer.
    chunk_start = bytes.size();
    u32(0);
}

void lwob_writer_c::end_chunk()
{
    // Five data bytes after a chunk_start of 16 give 25 - 16 - 4 = 5; the pad byte added below is
    // not counted.
    const size_t length = bytes.size() - chunk_start - 4;
    if (length > std::numeric_limits<uint32_t>::max() - 1)
        ::fatal(convert_module, file_name, "Model too large for a LightWave object!");
    set_u32(chunk_start, static_cast<uint32_t>(length));
    if (length & 1)
        bytes.push_back(0);
}

void lwob_writer_c::begin_subchunk(const char* id)
{
    raw(reinterpret_cast<const uint8_t*>(id), 4);
    subchunk_start = bytes.size();
    u16(0);
}

void lwob_writer_c::end_subchunk()
{
    const size_t length = bytes.size() - subchunk_start - 2;
    // 65535 is refused too: it is odd, and with its pad byte would no longer fit 16 bits.
    if (length > std::numeric_limits<uint16_t>::max() - 1)
        ::fatal(convert_module, file_name, "Model too large for a LightWave object!");
    write_be16(bytes.data() + subchunk_start, static_cast<uint16_t>(length));
    if (length & 1)
        bytes.push_back(0);
}

void lwob_writer_c::u16(uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

void lwob_writer_c::u32(uint32_t value)
{
    u16(static_cast<uint16_t>(value >> 16));
    u16(static_cast<uint16_t>(value));
}

void lwob_writer_c::f32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    u32(bits);
}

void lwob_writer_c::name(const char* text)
{
    // Counts the NUL: "ab" takes 3 bytes and a pad, "abc" exactly 4.
    const size_t length = std::strlen(text) + 1;
    raw(reinterpret_cast<const uint8_t*>(text), length);
    if (length & 1)
        bytes.push_back(0);
}

void lwob_writer_c::raw(const uint8_t* data, size_t count) { bytes.insert(bytes.end(), data, data + count); }

std::vector<uint8_t> lwob_writer_c::finish()
{
    // Leaves out "FORM" and the length field, but counts "LWOB" and all padding.
    const size_t length = bytes.size() - 8;
    if (length > std::numeric_limits<uint32_t>::max())
        ::fatal(convert_module, file_name, "Model too large for a LightWave object!");
    set_u32(4, static_cast<uint32_t>(length));
    return std::move(bytes);
}

void lwob_writer_c::set_u32(size_t at, uint32_t value) { write_be32(bytes.data() + at, value); }

/*
 * Walks the nested chunks of a file held in memory without copying their data. next reads a header
 * through u16 and u32, hands out a smaller window over the body and steps past it; the value
 * readers take bytes from the front. The cursor and the count of bytes left move together, and the
 * buffer must outlive the windows over it.
 */
#include "assets/chunk_reader.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/module_tags.h"

#include <cstring>

namespace {

constexpr size_t header_size = 6;

}  // namespace

void chunk_reader_c::truncated() const
{
    // A default-constructed window has no report to go through, so reading from it ends here.
    if (!report)
        fatal(module_z3n, "Unexpected end of file!");
    report->fatal("Unexpected end of file!");
}

void chunk_reader_c::require(size_t bytes) const
{
    if (left < bytes)
        truncated();
}

bool chunk_reader_c::next(chunk_s& chunk)
{
    // Up to five stray bytes at the end of a list end it quietly.
    if (left < header_size)
        return false;
    const uint16_t id = u16();
    // The stored length counts the header too: a length of 10 means 4 bytes of body. Testing for
    // less than 6 first keeps the subtraction from wrapping round.
    const uint32_t length = u32();
    // The header's six bytes are already taken from what is left.
    if (length < header_size || length - header_size > left)
        truncated();
    const size_t size = length - header_size;
    chunk.id = id;
    chunk.body = chunk_reader_c(*report, cursor, size);
    // The whole body is skipped here, so a caller may leave a chunk unread or half read and still
    // get the next one.
    cursor += size;
    left -= size;
    return true;
}

uint16_t chunk_reader_c::u16()
{
    require(2);
    const uint16_t value = read_le16(cursor);
    cursor += 2;
    left -= 2;
    return value;
}

uint32_t chunk_reader_c::u32()
{
    require(4);
    const uint32_t value = read_le32(cursor);
    cursor += 4;
    left -= 4;
    return value;
}

float chunk_reader_c::f32()
{
    const uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

unsigned char chunk_reader_c::u8()
{
    require(1);
    --left;
    return *cursor++;
}

std::string chunk_reader_c::text()
{
    // An empty window may have a null cursor, which memchr must not be given.
    const void* end = left ? std::memchr(cursor, 0, left) : nullptr;
    if (!end)
        truncated();
    const size_t length = static_cast<size_t>(static_cast<const unsigned char*>(end) - cursor);
    std::string value(reinterpret_cast<const char*>(cursor), length);
    cursor += length + 1;
    left -= length + 1;
    return value;
}

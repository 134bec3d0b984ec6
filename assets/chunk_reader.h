// A window over the bytes of one chunk of a 3D Studio file: its sub-chunks one after another, and
// little-endian values read from the front. Every read checks what is left of the window first, so
// a short chunk or a length running past its parent is "Unexpected end of file!", never a read past
// the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class error_c;

struct chunk_s;

class chunk_reader_c {
public:
    // An empty window.
    chunk_reader_c() = default;
    chunk_reader_c(const error_c& report, const unsigned char* data, size_t size)
        : report(&report), cursor(data), left(size)
    {
    }

    // The next chunk of the list this window holds; false when fewer than 6 bytes are left. A length
    // below the 6-byte header or beyond what is left is a fatal report.
    bool next(chunk_s& chunk);

    size_t remaining() const { return left; }
    // Fatal unless at least `bytes` are left: for arrays whose whole size is known before reading.
    void require(size_t bytes) const;

    uint16_t u16();
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32();
    float f32();
    unsigned char u8();
    // A NUL-terminated text; the NUL must lie inside the window.
    std::string text();

private:
    [[noreturn]] void truncated() const;

    const error_c* report = nullptr;
    const unsigned char* cursor = nullptr;
    size_t left = 0;
};

// One chunk: its ID and a window over its data (the bytes after the 6-byte header).
struct chunk_s {
    uint16_t id = 0;
    chunk_reader_c body;
};

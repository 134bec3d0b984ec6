// The bytes of a LightWave object (form "LWOB") as they are built: chunks and the sub-chunks of
// surfaces appended in order, big-endian, each length set when its chunk is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class lwob_writer_c {
public:
    // `file_name` names the reports of a form that outgrows its 32-bit lengths.
    explicit lwob_writer_c(const char* file_name);

    void begin_chunk(const char* id);
    void end_chunk();
    // Sub-chunks of a "SURF" chunk, with 16-bit lengths.
    void begin_subchunk(const char* id);
    void end_subchunk();

    void u16(uint16_t value);
    void u32(uint32_t value);
    void f32(float value);
    // A NUL-terminated name, padded with one more NUL to an even length.
    void name(const char* text);
    void raw(const uint8_t* data, size_t count);

    // The finished form, its length set.
    std::vector<uint8_t> finish();

private:
    void set_u32(size_t at, uint32_t value);

    const char* file_name;
    std::vector<uint8_t> bytes;
    size_t chunk_start = 0;
    size_t subchunk_start = 0;
};

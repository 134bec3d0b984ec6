// Rewrites an old LightWave object whose polygons have four or more points (which the engine
// refuses) with those polygons cut into triangles. Every other chunk is kept byte for byte.
#pragma once

#include "math/vec3.h"
#include "tools/kesto-convert/conversion_summary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class lwob_writer_c;

class lwob_triangulator_c {
public:
    // True when the bytes begin as a LightWave object: "FORM", a length, "LWOB".
    static bool detect(const uint8_t* data, size_t size);

    // `file_name` names the reports about the input.
    lwob_triangulator_c(const char* file_name, const uint8_t* data, size_t size);

    std::vector<uint8_t> convert();
    const conversion_summary_s& summary() const { return counts; }

private:
    struct chunk_s {
        const uint8_t* id;
        const uint8_t* data;
        uint32_t length;
    };

    void read_chunks();
    void read_points(const chunk_s& chunk);
    void count_surfaces(const chunk_s& chunk);
    void write_polygons(const chunk_s& chunk, lwob_writer_c& out);

    const char* file_name;
    const uint8_t* bytes;
    size_t size;
    std::vector<chunk_s> chunks;
    std::vector<vec3_c> points;
    conversion_summary_s counts;
};

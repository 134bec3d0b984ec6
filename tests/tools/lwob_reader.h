// A small independent reader of LightWave objects for the tests of kesto-convert: what a file
// holds, chunk by chunk, without the engine's interpretation.
#pragma once

#include "math/vec3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct lwob_polygon_s {
    std::vector<uint16_t> points;
    int16_t surface;
};

struct lwob_file_s {
    bool valid = false;
    std::vector<std::string> chunk_ids;
    std::map<std::string, std::string> chunks;  // the last chunk of each ID, as bytes
    std::vector<vec3_c> points;
    std::vector<std::string> surfaces;
    std::vector<lwob_polygon_s> polygons;
    // Sub-chunks of each surface: name → ID → data.
    std::map<std::string, std::map<std::string, std::string>> surface_data;

    uint16_t u16(const std::string& surface, const char* id) const;
    float f32(const std::string& surface, const char* id) const;
    // Twice the area vector of a polygon, by the right-hand rule over its corners in order.
    vec3_c area2(const lwob_polygon_s& polygon) const;
};

lwob_file_s read_lwob(const std::string& bytes);

/*
 * Splits the bytes of a LightWave object into its chunks and decodes points, surface names,
 * polygons and surface sub-chunks into plain containers. read_lwob fills an lwob_file_s in one
 * pass; u16, f32 and area2 then work on the filled struct. Check valid first: it turns true only
 * after the walk over the chunks, and a chunk running past the end returns early with what was
 * read so far.
 */
#include "tests/tools/lwob_reader.h"

#include <cstring>

namespace {

// Big-endian: the bytes 01 02 give 0x0102, 258. The caller keeps at + bytes within s.
uint32_t be(const std::string& s, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | static_cast<uint8_t>(s[at + i]);
    return value;
}

float be_float(const std::string& s, size_t at)
{
    const uint32_t bits = be(s, at, 4);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

}  // namespace

// at() throws for an unknown surface or sub-chunk, so a missing value cannot pass for a zero.
uint16_t lwob_file_s::u16(const std::string& surface, const char* id) const
{
    return static_cast<uint16_t>(be(surface_data.at(surface).at(id), 0, 2));
}

float lwob_file_s::f32(const std::string& surface, const char* id) const
{
    return be_float(surface_data.at(surface).at(id), 0);
}

vec3_c lwob_file_s::area2(const lwob_polygon_s& polygon) const
{
    vec3_c n;
    const size_t count = polygon.points.size();
    for (size_t i = 0; i < count; ++i) {
        // Each edge adds its share, the last one wrapping to corner 0. The square (0,0) (1,0)
        // (1,1) (0,1) gets z = 2 from its third edge alone.
        const vec3_c& a = points[polygon.points[i]];
        const vec3_c& b = points[polygon.points[(i + 1) % count]];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

lwob_file_s read_lwob(const std::string& s)
{
    lwob_file_s file;
    // FORM's length leaves out its own 8 header bytes.
    if (s.size() < 12 || s.compare(0, 4, "FORM") != 0 || s.compare(8, 4, "LWOB") != 0 || be(s, 4, 4) + 8 != s.size())
        return file;
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const uint32_t length = be(s, at + 4, 4);
        if (at + 8 + length > s.size())
            return file;
        const std::string data = s.substr(at + 8, length);
        file.chunk_ids.push_back(id);
        file.chunks[id] = data;
        if (id == "PNTS")
            for (size_t p = 0; p + 12 <= data.size(); p += 12)
                file.points.push_back({be_float(data, p), be_float(data, p + 4), be_float(data, p + 8)});
        if (id == "SRFS")
            for (size_t p = 0; p < data.size();) {
                file.surfaces.push_back(data.c_str() + p);
                const size_t n = file.surfaces.back().size() + 1;
                // Names are padded to even length: "ab" and its null take 4 bytes, not 3.
                p += n + (n & 1);
            }
        if (id == "POLS")
            for (size_t p = 0; p + 2 <= data.size();) {
                lwob_polygon_s polygon;
                const uint32_t count = be(data, p, 2);
                // Count, corners and surface number: a triangle takes 4 + 2 * 3 = 10 bytes.
                if (p + 4 + 2 * count > data.size())
                    break;
                for (uint32_t k = 0; k < count; ++k)
                    polygon.points.push_back(static_cast<uint16_t>(be(data, p + 2 + 2 * k, 2)));
                polygon.surface = static_cast<int16_t>(be(data, p + 2 + 2 * count, 2));
                file.polygons.push_back(polygon);
                p += 4 + 2 * count;
            }
        if (id == "SURF") {
            const std::string name = data.c_str();
            size_t p = name.size() + 1;
            p += p & 1;
            while (p + 6 <= data.size()) {
                const uint32_t n = be(data, p + 4, 2);
                file.surface_data[name][data.substr(p, 4)] = data.substr(p + 6, n);
                p += 6 + n + (n & 1);
            }
        }
        // The length leaves out the pad byte after an odd chunk.
        at += 8 + length + (length & 1);
    }
    file.valid = true;
    return file;
}

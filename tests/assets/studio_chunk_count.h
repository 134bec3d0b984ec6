// A separate walker of 3D Studio files for the importer's tests: it counts what the chunks say
// without the reader's code, so the reader can be checked against it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What a file holds, counted by a walker of its own: faces and points of every triangle object,
// the file's points for the bounding box, and the names of the material blocks.
struct chunk_count_s {
    std::map<std::string, std::pair<int, int>> objects;        // name: points, faces
    std::map<std::string, std::map<std::string, int>> groups;  // object: material group name, faces listed
    std::vector<std::string> materials;
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
};

inline uint32_t le(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

inline void count_chunks(const std::string& s, size_t begin, size_t end, chunk_count_s& count,
                         const std::string& object)
{
    while (begin + 6 <= end) {
        const uint32_t id = le(s, begin, 2), length = le(s, begin + 2, 4);
        const size_t data = begin + 6, next = begin + length;
        switch (id) {
        case 0x4D4D:
        case 0x3D3D:
        case 0x4100:
        case 0xAFFF: count_chunks(s, data, next, count, object); break;
        case 0x4000: {
            const size_t name_end = s.find('\0', data);
            count_chunks(s, name_end + 1, next, count, s.substr(data, name_end - data));
            break;
        }
        case 0xA000: count.materials.push_back(s.substr(data, s.find('\0', data) - data)); break;
        case 0x4110: {
            const uint32_t n = le(s, data, 2);
            count.objects[object].first = static_cast<int>(n);
            for (uint32_t i = 0; i < n; ++i)
                for (int axis = 0; axis < 3; ++axis) {
                    const uint32_t bits = le(s, data + 2 + 12 * i + 4 * axis, 4);
                    float v;
                    std::memcpy(&v, &bits, 4);
                    count.low[axis] = std::min(count.low[axis], v);
                    count.high[axis] = std::max(count.high[axis], v);
                }
            break;
        }
        case 0x4120: {
            const uint32_t n = le(s, data, 2);
            count.objects[object].second = static_cast<int>(n);
            count_chunks(s, data + 2 + 8 * n, next, count, object);
            break;
        }
        case 0x4130: {
            const size_t name_end = s.find('\0', data);
            count.groups[object][s.substr(data, name_end - data)] += static_cast<int>(le(s, name_end + 1, 2));
            break;
        }
        default: break;
        }
        begin = next;
    }
}

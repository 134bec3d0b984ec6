#include "assets/element.h"

#include "assets/point_lighter.h"
#include "core/error.h"
#include "core/module_tags.h"

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Bits of a float as equality sees it: both zeros are one value.
uint32_t equality_bits(float value) { return std::bit_cast<uint32_t>(value == 0.0f ? 0.0f : value); }

// Never equal to anything, itself included: a corner with such a component shares with nothing.
bool has_nan(const corner_s& c)
{
    return std::isnan(c.u) || std::isnan(c.v) || std::isnan(c.normal.x) || std::isnan(c.normal.y) ||
           std::isnan(c.normal.z);
}

bool same_corner(const corner_s& a, const corner_s& b)
{
    return a.point == b.point && a.u == b.u && a.v == b.v && a.normal.x == b.normal.x && a.normal.y == b.normal.y &&
           a.normal.z == b.normal.z;
}

uint64_t mix(uint64_t h, uint64_t value)
{
    h ^= value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t corner_hash(const corner_s& c)
{
    uint64_t h = c.point;
    h = mix(h, equality_bits(c.u) | uint64_t(equality_bits(c.v)) << 32);
    h = mix(h, equality_bits(c.normal.x) | uint64_t(equality_bits(c.normal.y)) << 32);
    h = mix(h, equality_bits(c.normal.z));
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

// Compaction runs in place: every corner that equals none before it moves down to the next free
// place at the front of the records, in the order of first use, and every corner gets the index of
// the kept corner it equals. Every place before the next free one has been read already, so a move
// overwrites nothing still needed. This gives the same answer as comparing each corner with all those
// before it. Both searches below go on from corner `from` with `kept` corners kept and return how
// many are kept in all.

// Through an open-addressed table of the kept corners.
uint32_t compact_hashed(corner_s* corners, uint32_t count, uint32_t* new_index, uint32_t from, uint32_t kept)
{
    size_t size = 16;
    while (size < 2 * size_t(count))
        size *= 2;
    std::vector<uint32_t> slots(size, UINT32_MAX);
    const size_t mask = size - 1;
    // The slot of the kept corner equal to `c`, or the free slot where it belongs.
    const auto slot_of = [&](const corner_s& c) {
        size_t slot = corner_hash(c) & mask;
        while (slots[slot] != UINT32_MAX && !same_corner(corners[slots[slot]], c))
            slot = (slot + 1) & mask;
        return slot;
    };
    for (uint32_t k = 0; k < kept; ++k)
        if (!has_nan(corners[k]))
            slots[slot_of(corners[k])] = k;
    for (uint32_t i = from; i < count; ++i) {
        if (!has_nan(corners[i])) {
            uint32_t& slot = slots[slot_of(corners[i])];
            if (slot != UINT32_MAX) {
                new_index[i] = slot;
                continue;
            }
            slot = kept;
        }
        corners[kept] = corners[i];
        new_index[i] = kept++;
    }
    return kept;
}

// Through a list of the kept corners on each point. An importer's corners on one point are near one
// another and its points are in one array, so the lists are read in the order of the points and stay
// in the cache where a table as large as the corners would not. Points a list size apart share a list
// and are told apart by the comparison. Many distinct corners on one point would make the search
// quadratic: past a budget of comparisons the table takes over.
uint32_t compact_by_point(corner_s* corners, uint32_t count, uint32_t* new_index)
{
    size_t size = 16;
    while (size < size_t(count))
        size *= 2;
    std::vector<uint32_t> newest(size, UINT32_MAX);  // by list, its latest kept corner
    const auto earlier =
        std::make_unique_for_overwrite<uint32_t[]>(count);  // by kept corner, the one before on its list
    const size_t mask = size - 1;
    uint64_t budget = 8 * uint64_t(count) + 1024;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!has_nan(corners[i])) {
            uint32_t& list = newest[corners[i].point & mask];
            uint32_t k = list;
            for (; k != UINT32_MAX && !same_corner(corners[k], corners[i]); k = earlier[k])
                if (--budget == 0)
                    return compact_hashed(corners, count, new_index, i, kept);
            if (k != UINT32_MAX) {
                new_index[i] = k;
                continue;
            }
            earlier[kept] = list;
            list = kept;
        }
        corners[kept] = corners[i];
        new_index[i] = kept++;
    }
    return kept;
}

}  // namespace

element_c::element_c(const char* name) : virtual_dl_item_c(name) {}

element_c::element_c(const char* name, const material_c& material) : virtual_dl_item_c(name), material_c(material) {}

element_c::~element_c() = default;

size_t element_c::memory_size() const { return size_t(vertex_count) * sizeof(vertex_c); }

void element_c::dump_info(std::ostream& out) const
{
    dump_material(out);
    out << "Vertices: " << vertex_count << "\n";
}

void element_c::allocate_vertices(uint32_t n)
{
    vertices.reset();
    vertex_count = 0;
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    vertices = std::make_unique<vertex_c[]>(n);
    vertex_count = n;
}

std::vector<corner_s> element_c::allocate_corners(uint32_t n) const
{
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    return std::vector<corner_s>(n);
}

void element_c::compact_vertices(vec3_c* points, std::span<corner_s> corners)
{
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    const auto count = static_cast<uint32_t>(corners.size());
    const auto new_index = std::make_unique_for_overwrite<uint32_t[]>(count);
    const uint32_t unique = count == 0 ? 0 : compact_by_point(corners.data(), count, new_index.get());
    // The kept corners are the front of the records; only they become vertices.
    allocate_vertices(unique);
    for (uint32_t k = 0; k < unique; ++k) {
        const corner_s& corner = corners[k];
        vertex_c& vertex = vertices[k];
        vertex.point = points + corner.point;
        vertex.u = corner.u;
        vertex.v = corner.v;
        vertex.normal = corner.normal;
    }
    remap_vertices(new_index.get());
}

void element_c::light_point(const scene_c& scene, const camera_c& camera, const vec3_c& p, const vec3_c& n,
                            float dissolve, shade_s& result) const
{
    point_lighter_c lighter(*this, scene, camera, dissolve);
    lighter.add(p, n, result);
}

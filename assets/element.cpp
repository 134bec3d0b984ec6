#include "assets/element.h"

#include "assets/point_lighter.h"
#include "core/error.h"
#include "core/module_tags.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bits of a float as equality sees it: both zeros are one value.
uint32_t equality_bits(float value) { return std::bit_cast<uint32_t>(value == 0.0f ? 0.0f : value); }

// Never equal to anything, itself included: a vertex with such a component shares with nothing.
bool has_nan(const vertex_c& v)
{
    return std::isnan(v.u) || std::isnan(v.v) || std::isnan(v.normal.x) || std::isnan(v.normal.y) ||
           std::isnan(v.normal.z);
}

bool same_corner(const vertex_c& a, const vertex_c& b)
{
    return a.point == b.point && a.u == b.u && a.v == b.v && a.normal.x == b.normal.x && a.normal.y == b.normal.y &&
           a.normal.z == b.normal.z;
}

uint64_t mix(uint64_t h, uint64_t value)
{
    h ^= value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t corner_hash(const vertex_c& v)
{
    uint64_t h = reinterpret_cast<uintptr_t>(v.point);
    h = mix(h, equality_bits(v.u) | uint64_t(equality_bits(v.v)) << 32);
    h = mix(h, equality_bits(v.normal.x) | uint64_t(equality_bits(v.normal.y)) << 32);
    h = mix(h, equality_bits(v.normal.z));
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

// Compaction runs in place: every vertex that equals none before it moves down to the next free
// place at the front of the array, in the order of first use, and every vertex gets the index of the
// kept vertex it equals. Every place before the next free one has been read already, so a move
// overwrites nothing still needed. This gives the same answer as comparing each vertex with all those
// before it. Both searches below go on from vertex `from` with `kept` vertices kept and return how
// many are kept in all.

// Through an open-addressed table of the kept vertices.
uint32_t compact_hashed(vertex_c* vertices, uint32_t count, uint32_t* new_index, uint32_t from, uint32_t kept)
{
    size_t size = 16;
    while (size < 2 * size_t(count))
        size *= 2;
    std::vector<uint32_t> slots(size, UINT32_MAX);
    const size_t mask = size - 1;
    // The slot of the kept vertex equal to `v`, or the free slot where it belongs.
    const auto slot_of = [&](const vertex_c& v) {
        size_t slot = corner_hash(v) & mask;
        while (slots[slot] != UINT32_MAX && !same_corner(vertices[slots[slot]], v))
            slot = (slot + 1) & mask;
        return slot;
    };
    for (uint32_t k = 0; k < kept; ++k)
        if (!has_nan(vertices[k]))
            slots[slot_of(vertices[k])] = k;
    for (uint32_t i = from; i < count; ++i) {
        if (!has_nan(vertices[i])) {
            uint32_t& slot = slots[slot_of(vertices[i])];
            if (slot != UINT32_MAX) {
                new_index[i] = slot;
                continue;
            }
            slot = kept;
        }
        vertices[kept] = vertices[i];
        new_index[i] = kept++;
    }
    return kept;
}

// Through a list of the kept vertices on each point. An importer's corners on one point are near one
// another and its points are in one array, so the lists are read in the order of the points and stay
// in the cache where a table as large as the corners would not. Points a list size apart share a list
// and are told apart by the comparison. Many distinct vertices on one point would make the search
// quadratic: past a budget of comparisons the table takes over.
uint32_t compact_by_point(vertex_c* vertices, uint32_t count, uint32_t* new_index)
{
    size_t size = 16;
    while (size < size_t(count))
        size *= 2;
    std::vector<uint32_t> newest(size, UINT32_MAX);  // by list, its latest kept vertex
    const auto earlier =
        std::make_unique_for_overwrite<uint32_t[]>(count);  // by kept vertex, the one before on its list
    const size_t mask = size - 1;
    uint64_t budget = 8 * uint64_t(count) + 1024;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!has_nan(vertices[i])) {
            uint32_t& list = newest[(reinterpret_cast<uintptr_t>(vertices[i].point) / sizeof(vec3_c)) & mask];
            uint32_t k = list;
            for (; k != UINT32_MAX && !same_corner(vertices[k], vertices[i]); k = earlier[k])
                if (--budget == 0)
                    return compact_hashed(vertices, count, new_index, i, kept);
            if (k != UINT32_MAX) {
                new_index[i] = k;
                continue;
            }
            earlier[kept] = list;
            list = kept;
        }
        vertices[kept] = vertices[i];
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

void element_c::compact_vertices()
{
    if (vertex_count == 0)
        return;
    const error_c context(module_z3n, name.c_str(), error_oom_context);
    const auto new_index = std::make_unique_for_overwrite<uint32_t[]>(vertex_count);
    const uint32_t unique = compact_by_point(vertices.get(), vertex_count, new_index.get());
    if (unique == vertex_count)
        return;
    // The kept vertices are the front of the old array; they move to one of their own size.
    auto kept = std::make_unique<vertex_c[]>(unique);
    std::copy(vertices.get(), vertices.get() + unique, kept.get());
    remap_vertices(vertices.get(), kept.get(), new_index.get());
    vertices = std::move(kept);
    vertex_count = unique;
}

void element_c::light_point(const scene_c& scene, const camera_c& camera, const vec3_c& p, const vec3_c& n,
                            float dissolve, shade_s& result) const
{
    point_lighter_c lighter(*this, scene, camera, dissolve);
    lighter.add(p, n, result);
}

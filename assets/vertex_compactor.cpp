/*
 * Finds for each corner the index of the kept one equal to it. Lists by point serve first; once
 * their budget of comparisons is spent, a hash table built from the kept corners takes over for
 * good and the lists are no longer read. Both compare with same_corner, so the indices come out
 * the same either way.
 */
#include "assets/vertex_compactor.h"

#include <algorithm>
#include <bit>

namespace {

// Bits of a float as equality sees it: both zeros are one value.
uint32_t equality_bits(float value) { return std::bit_cast<uint32_t>(value == 0.0f ? 0.0f : value); }

uint64_t mix(uint64_t h, uint64_t value)
{
    h ^= value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Corners that same_corner calls equal must hash alike, hence equality_bits. The last steps carry
// high bits down, since find_slot keeps only the low ones.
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

size_t power_of_two_from(size_t least) { return std::max<size_t>(16, std::bit_ceil(least)); }

}  // namespace

// For 300 corners on 100 points this gives 128 lists, a mask of 127 and a budget of 3424
// comparisons.
vertex_compactor_c::vertex_compactor_c(uint32_t corner_count, uint32_t point_count)
    : newest(power_of_two_from(std::min(corner_count, point_count)), UINT32_MAX),
      list_mask(uint32_t(newest.size() - 1)), expected(corner_count), budget(8 * uint64_t(corner_count) + 1024)
{
    // Reserved, not filled: only what the corners use is ever touched.
    kept_corners.reserve(corner_count);
    vertex_index.reserve(corner_count);
    earlier.reserve(corner_count);
}

void vertex_compactor_c::add_elsewhere(const corner_s& corner)
{
    // While the lists still serve, a NaN corner gets an entry in `earlier` too, which keeps that
    // array in step with kept_corners.
    const auto next = static_cast<uint32_t>(kept_corners.size());
    if (has_nan(corner)) {
        // On no list and in no table: nothing is ever found equal to it.
        if (slots.empty())
            earlier.push_back(UINT32_MAX);
    } else {
        if (slots.empty())
            start_hashing(2 * std::max<size_t>(expected, size_t(next) + 1));
        else if (2 * (size_t(next) + 1) > slots.size())
            start_hashing(2 * slots.size());
        // Growing has to come before this lookup, as it rebuilds the slots. It also leaves at
        // least half of them free, so probing ends.
        uint32_t& slot = slots[find_slot(corner)];
        if (slot != UINT32_MAX) {
            vertex_index.push_back(slot);
            return;
        }
        slot = next;
    }
    kept_corners.push_back(corner);
    vertex_index.push_back(next);
}

size_t vertex_compactor_c::find_slot(const corner_s& corner) const
{
    const size_t mask = slots.size() - 1;
    size_t slot = corner_hash(corner) & mask;
    while (slots[slot] != UINT32_MAX && !same_corner(kept_corners[slots[slot]], corner))
        slot = (slot + 1) & mask;
    return slot;
}

void vertex_compactor_c::start_hashing(size_t least_size)
{
    slots.assign(power_of_two_from(least_size), UINT32_MAX);
    for (uint32_t k = 0; k < kept_corners.size(); ++k)
        if (!has_nan(kept_corners[k]))
            slots[find_slot(kept_corners[k])] = k;
}

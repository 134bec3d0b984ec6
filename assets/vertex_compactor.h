// Equal corners of an element's primitives share one vertex. An importer hands the corners over one
// by one as it makes them, so that no record per corner is ever stored: only the kept ones are.
#pragma once

#include "assets/vertex.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

class vertex_compactor_c {
public:
    // Room for `corner_count` corners without growing. The kept corners are searched through a list
    // per point: one list for each of `point_count` points when that is fewer than the corners,
    // otherwise points a list count apart share a list and are told apart by the comparison.
    vertex_compactor_c(uint32_t corner_count, uint32_t point_count);

    // The next corner, counted primitive by primitive: it shares the vertex of the first corner
    // before it with the same point, texture coordinates and normal, or is kept as a new one. A
    // corner with a component that is not a number equals nothing and is always kept.
    void add(const corner_s& corner)
    {
        // Most corners find their equal, or its absence, on a short list.
        if (!slots.empty() || has_nan(corner))
            return add_elsewhere(corner);
        uint32_t& list = newest[corner.point & list_mask];
        for (uint32_t k = list; k != UINT32_MAX; k = earlier[k]) {
            if (same_corner(kept_corners[k], corner)) {
                vertex_index.push_back(k);
                return;
            }
            if (--budget == 0)
                return add_elsewhere(corner);
        }
        const auto next = static_cast<uint32_t>(kept_corners.size());
        earlier.push_back(list);
        list = next;
        kept_corners.push_back(corner);
        vertex_index.push_back(next);
    }

    // The kept corners in the order of their first use, one per vertex.
    std::span<const corner_s> kept() const { return kept_corners; }
    // By corner in the order given, the index of its vertex among the kept ones.
    std::span<const uint32_t> vertex_of() const { return vertex_index; }

private:
    static bool has_nan(const corner_s& c)
    {
        return std::isnan(c.u) || std::isnan(c.v) || std::isnan(c.normal.x) || std::isnan(c.normal.y) ||
               std::isnan(c.normal.z);
    }
    static bool same_corner(const corner_s& a, const corner_s& b)
    {
        return a.point == b.point && a.u == b.u && a.v == b.v && a.normal.x == b.normal.x && a.normal.y == b.normal.y &&
               a.normal.z == b.normal.z;
    }
    // A corner that is not a number, or any corner once the table has taken over.
    void add_elsewhere(const corner_s& corner);
    // Many distinct corners on one point would make the lists' search quadratic: past a budget of
    // comparisons an open-addressed table of the kept corners takes over, the same answer.
    void start_hashing(size_t least_size);
    // The slot of the kept corner equal to `corner`, or the free slot where it belongs.
    size_t find_slot(const corner_s& corner) const;

    std::vector<corner_s> kept_corners;
    std::vector<uint32_t> vertex_index;
    std::vector<uint32_t> newest;   // by list, its latest kept corner
    std::vector<uint32_t> earlier;  // by kept corner, the one before it on its list
    std::vector<uint32_t> slots;    // the table, once hashing has taken over; empty before
    uint32_t list_mask;
    uint32_t expected;  // the corners announced
    uint64_t budget;    // comparisons the lists may still make
};

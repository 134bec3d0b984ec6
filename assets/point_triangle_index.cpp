/*
 * Sorts a mesh's triangles by the points they touch and adds up, for one corner of a face, the
 * normals of the faces on its point that pass an angle or group test. The index is built once;
 * both smoothers borrow it and walk a point's triangles through triangles_at. An ordinary point is
 * summed afresh on each call, while a crowded point gets a summary on the first call that later
 * calls reuse. Those summaries are never refreshed, so normals and groups must keep their values
 * while a smoother is in use.
 */
#include "assets/point_triangle_index.h"

#include "assets/shading_math.h"

#include <bit>
#include <cmath>

// A counting sort by point: count, add up, place. Corners {0,1,2, 2,1,3} on 4 points give counts
// 1, 2, 2, 1, hence start = {0,1,3,5,6} and triangle_of = {0,0,1,0,1,1}; point 2 owns entries 3
// and 4, which are triangles 0 and 1.
point_triangle_index_c::point_triangle_index_c(std::span<const uint32_t> corners, uint32_t point_count)
    : start(size_t(point_count) + 1, 0), triangle_of(std::make_unique_for_overwrite<uint32_t[]>(corners.size()))
{
    for (uint32_t point : corners)
        ++start[point + 1];
    for (uint32_t p = 0; p < point_count; ++p)
        start[p + 1] += start[p];
    // The fill moves these copies forward, so `start` keeps its offsets; going through the corners
    // in order keeps each list in triangle order.
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t corner = 0; corner < corners.size(); ++corner)
        triangle_of[next[corners[corner]]++] = static_cast<uint32_t>(corner / 3);
}

namespace {

// The cube's faces are cut into this many cells along each edge: cells about 6 degrees wide.
constexpr int cells_per_edge = 16;
constexpr int cell_count = 6 * cells_per_edge * cells_per_edge;

// The cell a unit direction points through, or -1 for a face without a direction (a degenerate
// triangle's normal is not a number).
int direction_cell(const vec3_c& n)
{
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Written as a negated test so that a NaN, which compares false, is turned away too. A unit
    // vector's components add up to at least 1 in size, so 0.5 leaves room for rounding.
    if (!(ax + ay + az > 0.5f) || !std::isfinite(ax + ay + az))
        return -1;
    int axis = 0;
    float major = n.x, u = n.y, v = n.z;
    if (ay >= ax && ay >= az) {
        axis = 1;
        major = n.y, u = n.z, v = n.x;
    } else if (az >= ax && az >= ay) {
        axis = 2;
        major = n.z, u = n.x, v = n.y;
    }
    // Maps u and v from -|major|..|major| onto 0..16; the upper end itself gives 16 and is clamped
    // to 15. For (1, 0, 0) the scale is 8 and both steps are 8, so the cell is (0 * 16 + 8) * 16 +
    // 8 = 136.
    const float scale = 0.5f * cells_per_edge / std::fabs(major);
    const auto step = [&](float t) {
        const int i = static_cast<int>((t + std::fabs(major)) * scale);
        return i < 0 ? 0 : i >= cells_per_edge ? cells_per_edge - 1 : i;
    };
    const int face = 2 * axis + (major < 0.0f ? 1 : 0);
    return (face * cells_per_edge + step(u)) * cells_per_edge + step(v);
}

uint64_t answer_key(uint32_t cell, float threshold)
{
    return uint64_t(cell) << 32 | std::bit_cast<uint32_t>(threshold);
}

}  // namespace

struct angle_smoother_c::crowded_point_s {
    struct cell_s {
        vec3_c sum{};
        vec3_c direction{};
    };
    std::vector<int32_t> cell_of;  // cell number to index in `cells`, -1 when empty
    std::vector<cell_s> cells;
    std::unordered_map<uint64_t, vec3_c> answers;  // by the query's cell and threshold

    vec3_c sum_within(const vec3_c& direction, float threshold) const
    {
        vec3_c sum{};
        for (const cell_s& cell : cells)
            if (dot(cell.direction, direction) >= threshold)
                sum = sum + cell.sum;
        return sum;
    }
};

angle_smoother_c::angle_smoother_c(const point_triangle_index_c& index_, std::span<const vec3_c> face_normals_)
    : index(index_), face_normals(face_normals_)
{
}

angle_smoother_c::~angle_smoother_c() = default;

angle_smoother_c::crowded_point_s& angle_smoother_c::crowded_point(uint32_t point)
{
    std::unique_ptr<crowded_point_s>& made = crowded_points[point];
    if (made)
        return *made;
    made = std::make_unique<crowded_point_s>();
    made->cell_of.assign(cell_count, -1);
    for (uint32_t triangle : index.triangles_at(point)) {
        const vec3_c& normal = face_normals[triangle];
        const int cell = direction_cell(normal);
        if (cell < 0)
            continue;  // no direction: within no angle of anything
        int32_t& at = made->cell_of[size_t(cell)];
        if (at < 0) {
            at = int32_t(made->cells.size());
            made->cells.emplace_back();
        }
        made->cells[size_t(at)].sum = made->cells[size_t(at)].sum + normal;
    }
    // Normals in one cell agree in the sign of their largest component, so their sum cannot cancel
    // to zero before it is normalised.
    for (crowded_point_s::cell_s& cell : made->cells)
        cell.direction = normalize(cell.sum);
    return *made;
}

vec3_c angle_smoother_c::smoothed_sum(uint32_t point, uint32_t triangle, float threshold)
{
    const vec3_c& normal = face_normals[triangle];
    if (!index.crowded(point)) {
        vec3_c sum{};
        for (uint32_t other : index.triangles_at(point))
            if (dot(face_normals[other], normal) >= threshold)
                sum = sum + face_normals[other];
        return sum;
    }
    crowded_point_s& crowded = crowded_point(point);
    const int cell = direction_cell(normal);
    // A normal without a cell has no key to be remembered by. If it is NaN, every comparison fails
    // and the sum is zero.
    if (cell < 0)
        return crowded.sum_within(normal, threshold);
    // Every corner of a cell at one threshold has the same sum: it is found once.
    const auto [answer, made] = crowded.answers.try_emplace(answer_key(uint32_t(cell), threshold));
    // The cell is filled because crowded_point put this triangle's own normal there; that holds
    // only if `triangle` has a corner on `point`.
    if (made)
        answer->second = crowded.sum_within(crowded.cells[size_t(crowded.cell_of[size_t(cell)])].direction, threshold);
    return answer->second;
}

struct group_smoother_c::crowded_point_s {
    std::vector<uint32_t> masks;                   // the distinct masks on the point, in order of first use
    std::vector<vec3_c> sums;                      // the sum of the normals of the faces of each mask
    std::unordered_map<uint32_t, size_t> slot_of;  // a mask's place in both
    std::unordered_map<uint32_t, vec3_c> answers;
};

group_smoother_c::group_smoother_c(const point_triangle_index_c& index_, std::span<const uint32_t> groups_,
                                   std::span<const vec3_c> face_normals_)
    : index(index_), groups(groups_), face_normals(face_normals_)
{
}

group_smoother_c::~group_smoother_c() = default;

group_smoother_c::crowded_point_s& group_smoother_c::crowded_point(uint32_t point)
{
    std::unique_ptr<crowded_point_s>& made = crowded_points[point];
    if (made)
        return *made;
    made = std::make_unique<crowded_point_s>();
    for (uint32_t triangle : index.triangles_at(point)) {
        // A new mask takes the next free place and a known one keeps its own, so masks and sums
        // stay in step.
        const auto [slot, added] = made->slot_of.try_emplace(groups[triangle], made->masks.size());
        if (added) {
            made->masks.push_back(groups[triangle]);
            made->sums.emplace_back();
        }
        made->sums[slot->second] = made->sums[slot->second] + face_normals[triangle];
    }
    return *made;
}

vec3_c group_smoother_c::smoothed_sum(uint32_t point, uint32_t triangle)
{
    const uint32_t mask = groups[triangle];
    if (!index.crowded(point)) {
        vec3_c sum{};
        for (uint32_t other : index.triangles_at(point))
            if (groups[other] & mask)
                sum = sum + face_normals[other];
        return sum;
    }
    crowded_point_s& crowded = crowded_point(point);
    if (crowded.masks.size() > most_masks) {
        masks_cut = true;
        return crowded.sums[crowded.slot_of.at(mask)];
    }
    // With masks 1, 3 and 4 on a point, a corner of mask 1 gets the sums of 1 and 3, which share
    // the lowest bit, and not that of 4.
    const auto [answer, made] = crowded.answers.try_emplace(mask);
    if (made)
        for (size_t k = 0; k < crowded.masks.size(); ++k)
            if (crowded.masks[k] & mask)
                answer->second = answer->second + crowded.sums[k];
    return answer->second;
}

#include "tools/kesto-convert/ear_clipper.h"

#include <algorithm>
#include <cmath>

namespace {

// A corner whose turn has a sine below this is on the line of its neighbours: single-precision
// corners meant to lie on a line miss it by about this much, and a triangle that thin has no
// normal worth the name.
constexpr double flat_sine = 1e-7;

// The work (corners visited and looked at in tests) allowed per corner before the rest of a polygon
// is cut without tests.
constexpr uint64_t work_per_corner = 1024;
constexpr uint64_t work_floor = 1 << 20;

// Morton codes hold x in the even bits and y in the odd ones; masking one axis keeps its order.
constexpr uint32_t x_bits = 0x55555555u, y_bits = 0xAAAAAAAAu;

bool inside_cells(uint32_t z, uint32_t low, uint32_t high)
{
    return (z & x_bits) >= (low & x_bits) && (z & x_bits) <= (high & x_bits) && (z & y_bits) >= (low & y_bits) &&
           (z & y_bits) <= (high & y_bits);
}

// The smallest code above `z` whose cell lies in the box of cells from `low` to `high`, for a `z`
// between them whose cell does not: the scan of a box jumps over the stretches of the curve that
// leave it (Tropf and Herzog's BIGMIN).
uint32_t next_in_cells(uint32_t z, uint32_t low, uint32_t high)
{
    uint32_t next = high;
    for (int bit = 31; bit >= 0; --bit) {
        const uint32_t at = 1u << bit;
        const uint32_t below = (bit & 1 ? y_bits : x_bits) & (at - 1);  // this axis's lower bits
        const bool in_z = z & at, in_low = low & at, in_high = high & at;
        if (!in_z && !in_low && in_high) {
            next = ((low | at) & ~below);
            high = (high & ~at) | below;
        } else if (!in_z && in_low && in_high) {
            return low;
        } else if (in_z && !in_low && !in_high) {
            return next;
        } else if (in_z && !in_low && in_high) {
            low = (low | at) & ~below;
        }
    }
    return next;
}

}  // namespace

// Corners are tested in passes along the ring. A corner whose neighbour was cut waits for the next
// pass, so the triangles stay small instead of fanning out from one corner; a corner that is no ear
// waits until a neighbour is cut or the corner that blocked it is gone.
const std::vector<ear_clipper_c::triangle_t>& ear_clipper_c::clip(const vec3_c* corners, uint32_t count)
{
    triangles.clear();
    was_rough = false;
    if (count < 3)
        return triangles;
    flatten(corners, count);
    order_by_place();
    work = 0;
    budget = work_per_corner * count + work_floor;
    pass = 0;
    current.clear();
    upcoming.clear();
    for (uint32_t i = 0; i < count; ++i) {
        current.push_back(i);
        ring[i].queued = 0;
    }

    size_t at = 0;
    uint32_t any = 0;  // an uncut corner
    while (remaining > 3) {
        if (at == current.size()) {
            if (upcoming.empty()) {
                // No corner left to test. Corners all on one line hold no area; otherwise the polygon
                // crosses itself, and a corner is cut without a test.
                if (work <= budget && all_flat(any))
                    return triangles;
                was_rough = true;
                any = work <= budget ? most_inward(any) : any;
                const uint32_t next = ring[any].next;
                if (convex(any))
                    emit(any);
                cut(any);
                any = next;
                continue;
            }
            std::swap(current, upcoming);
            upcoming.clear();
            at = 0;
            ++pass;
            continue;
        }
        const uint32_t v = current[at++];
        if (ring[v].cut || ring[v].queued != pass)
            continue;
        ring[v].queued = none;
        ++work;
        if (!convex(v))
            continue;
        const uint32_t blocker = ear_blocker(v);
        if (blocker != none) {
            ring[v].blocker = blocker;
            blocked[blocker].push_back(v);
            continue;
        }
        any = ring[v].next;
        emit(v);
        cut(v);
    }
    if (convex(any))
        emit(any);
    else if (!flat(any))
        was_rough = true;
    return triangles;
}

void ear_clipper_c::queue(uint32_t v)
{
    if (ring[v].queued != pass + 1) {
        ring[v].queued = pass + 1;
        upcoming.push_back(v);
    }
}

// Corners that were no ear because of `k` are tested again.
void ear_clipper_c::release(uint32_t k)
{
    for (uint32_t v : blocked[k])
        if (ring[v].blocker == k) {
            ring[v].blocker = none;
            queue(v);
        }
    blocked[k].clear();
}

uint32_t ear_clipper_c::most_inward(uint32_t v)
{
    uint32_t best = v;
    double best_turn = -HUGE_VAL;
    for (uint32_t k = 0, c = v; k < remaining; ++k, c = ring[c].next) {
        const double t = turn(c);
        if (t > best_turn) {
            best_turn = t;
            best = c;
        }
    }
    work += remaining;
    return best;
}

// Lays the polygon into the plane across the largest component of its area vector, with the two
// axes ordered so that the polygon winds counter-clockwise there.
void ear_clipper_c::flatten(const vec3_c* corners, uint32_t count)
{
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        const vec3_c& a = corners[i];
        const vec3_c& b = corners[(i + 1) % count];
        nx += (double(a.y) - b.y) * (double(a.z) + b.z);
        ny += (double(a.z) - b.z) * (double(a.x) + b.x);
        nz += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    ring.resize(count);
    blocked.resize(count);
    for (std::vector<uint32_t>& list : blocked)
        list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const vec3_c& p = corners[i];
        corner_s& c = ring[i];
        if (az >= ax && az >= ay) {
            c.x = nz >= 0.0 ? p.x : p.y;
            c.y = nz >= 0.0 ? p.y : p.x;
        } else if (ax >= ay) {
            c.x = nx >= 0.0 ? p.y : p.z;
            c.y = nx >= 0.0 ? p.z : p.y;
        } else {
            c.x = ny >= 0.0 ? p.z : p.x;
            c.y = ny >= 0.0 ? p.x : p.z;
        }
        c.prev = i == 0 ? count - 1 : i - 1;
        c.next = i + 1 == count ? 0 : i + 1;
        c.blocker = none;
        c.cut = false;
        c.reflex = false;
    }
    remaining = count;
}

// Morton order on a grid of 65536 by 65536 over the polygon's box; corners that are not numbers
// go to its first cell.
void ear_clipper_c::order_by_place()
{
    double max_x = -HUGE_VAL, max_y = -HUGE_VAL;
    min_x = HUGE_VAL;
    min_y = HUGE_VAL;
    for (const corner_s& c : ring) {
        if (std::isfinite(c.x)) {
            min_x = std::min(min_x, c.x);
            max_x = std::max(max_x, c.x);
        }
        if (std::isfinite(c.y)) {
            min_y = std::min(min_y, c.y);
            max_y = std::max(max_y, c.y);
        }
    }
    x_scale = max_x > min_x ? 65535.0 / (max_x - min_x) : 0.0;
    y_scale = max_y > min_y ? 65535.0 / (max_y - min_y) : 0.0;
    places.resize(ring.size());
    for (uint32_t i = 0; i < ring.size(); ++i)
        places[i] = {ring[i].x, ring[i].y, z_of(ring[i].x, ring[i].y), i, false};
    std::sort(places.begin(), places.end(), [](const place_s& a, const place_s& b) { return a.z < b.z; });
    for (uint32_t i = 0; i < places.size(); ++i)
        ring[places[i].corner].place = i;
    for (uint32_t i = 0; i < ring.size(); ++i)
        update_reflex(i);
}

uint32_t ear_clipper_c::z_of(double x, double y) const
{
    auto spread = [](double at) {
        uint32_t v = at >= 0.0 ? static_cast<uint32_t>(std::min(at, 65535.0)) : 0;
        v = (v | v << 8) & 0x00FF00FF;
        v = (v | v << 4) & 0x0F0F0F0F;
        v = (v | v << 2) & 0x33333333;
        return (v | v << 1) & 0x55555555;
    };
    return spread((x - min_x) * x_scale) | spread((y - min_y) * y_scale) << 1;
}

void ear_clipper_c::update_reflex(uint32_t v)
{
    corner_s& c = ring[v];
    const bool was = c.reflex;
    c.reflex = !convex(v);
    places[c.place].blocks = c.reflex && !c.cut;
    if (was && !c.reflex)
        release(v);
}

double ear_clipper_c::cross(uint32_t a, uint32_t b, uint32_t c) const
{
    const corner_s &pa = ring[a], &pb = ring[b], &pc = ring[c];
    return (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
}

double ear_clipper_c::turn(uint32_t v) const { return cross(ring[v].prev, v, ring[v].next); }

bool ear_clipper_c::flat(uint32_t v) const
{
    const corner_s &a = ring[ring[v].prev], &b = ring[v], &c = ring[ring[v].next];
    const double in = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double out = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    const double t = turn(v);
    return t * t <= flat_sine * flat_sine * in * out;
}

bool ear_clipper_c::convex(uint32_t v) const { return turn(v) > 0.0 && !flat(v); }

bool ear_clipper_c::same_place(uint32_t a, uint32_t b) const
{
    return ring[a].x == ring[b].x && ring[a].y == ring[b].y;
}

bool ear_clipper_c::all_flat(uint32_t v)
{
    for (uint32_t k = 0, c = v; k < remaining; ++k, c = ring[c].next, ++work)
        if (!flat(c))
            return false;
    return true;
}

// The corner that makes `v` no ear, or `none` when it is one: no other corner inside the triangle or
// on its edges, except corners at the triangle's own places.
// A corner that turns to the inside can only be inside an ear if a reflex one is too. The corners in
// the triangle's box have a z between that of the box's lowest and highest corner.
uint32_t ear_clipper_c::ear_blocker(uint32_t v)
{
    if (work > budget) {
        was_rough = true;
        return none;
    }
    const uint32_t p = ring[v].prev, n = ring[v].next;
    const corner_s &a = ring[p], &b = ring[v], &c = ring[n];
    const double x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    const double y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    const uint32_t low = z_of(x0, y0), high = z_of(x1, y1);
    auto z_below = [](const place_s& e, uint32_t z) { return e.z < z; };
    auto at = std::lower_bound(places.begin(), places.end(), low, z_below);
    while (at != places.end() && at->z <= high) {
        ++work;
        if (!inside_cells(at->z, low, high)) {
            const uint32_t next = next_in_cells(at->z, low, high);
            at = next > at->z ? std::lower_bound(at, places.end(), next, z_below) : at + 1;
            continue;
        }
        const place_s& e = *at++;
        if (!e.blocks || e.x < x0 || e.x > x1 || e.y < y0 || e.y > y1)
            continue;
        const uint32_t k = e.corner;
        if (k == p || k == v || k == n || same_place(k, p) || same_place(k, v) || same_place(k, n))
            continue;
        if (cross(p, v, k) >= 0.0 && cross(v, n, k) >= 0.0 && cross(n, p, k) >= 0.0)
            return k;
    }
    return none;
}

void ear_clipper_c::emit(uint32_t v) { triangles.push_back({ring[v].prev, v, ring[v].next}); }

void ear_clipper_c::cut(uint32_t v)
{
    const uint32_t p = ring[v].prev, n = ring[v].next;
    ring[p].next = n;
    ring[n].prev = p;
    ring[v].cut = true;
    places[ring[v].place].blocks = false;
    --remaining;
    update_reflex(p);
    update_reflex(n);
    queue(p);
    queue(n);
    release(v);
    // Tests read past the entries of cut corners: drop them once they are half the order.
    if (places.size() > 64 && places.size() > 2 * size_t(remaining)) {
        std::erase_if(places, [&](const place_s& e) { return ring[e.corner].cut; });
        for (uint32_t i = 0; i < places.size(); ++i)
            ring[places[i].corner].place = i;
        work += places.size();
    }
}

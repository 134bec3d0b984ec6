#include "tools/kesto-convert/ear_clipper.h"

#include <algorithm>
#include <cmath>

const std::vector<ear_clipper_c::triangle_t>& ear_clipper_c::clip(const vec3_c* corners, uint32_t count)
{
    triangles.clear();
    if (count < 3)
        return triangles;
    flatten(corners, count);

    uint32_t v = first;
    uint32_t misses = 0;
    while (remaining > 3) {
        const double turn = cross(ring[v].prev, v, ring[v].next);
        if (std::fabs(turn) <= flat) {
            const uint32_t back = ring[v].prev;
            cut(v);
            v = back;
            misses = 0;
            continue;
        }
        if (turn > 0.0 && is_ear(v)) {
            triangles.push_back({ring[v].prev, v, ring[v].next});
            const uint32_t on = ring[v].next;
            cut(v);
            v = on;
            misses = 0;
            continue;
        }
        v = ring[v].next;
        if (++misses < remaining)
            continue;
        // A whole round without an ear: the polygon crosses itself. Clip the corner that turns
        // most to the inside, which always ends the loop.
        uint32_t best = v;
        double best_turn = -HUGE_VAL;
        for (uint32_t k = 0, c = v; k < remaining; ++k, c = ring[c].next) {
            const double t = cross(ring[c].prev, c, ring[c].next);
            if (t > best_turn) {
                best_turn = t;
                best = c;
            }
        }
        triangles.push_back({ring[best].prev, best, ring[best].next});
        v = ring[best].next;
        cut(best);
        misses = 0;
    }
    if (remaining == 3 && std::fabs(cross(ring[v].prev, v, ring[v].next)) > flat)
        triangles.push_back({ring[v].prev, v, ring[v].next});
    return triangles;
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
    double extent = 0.0;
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
        c.cut = false;
        extent = std::max({extent, std::fabs(c.x - ring[0].x), std::fabs(c.y - ring[0].y)});
    }
    flat = extent * extent * 1e-12;
    first = 0;
    remaining = count;
    reflex_corners.clear();
    for (uint32_t i = 0; i < count; ++i) {
        ring[i].reflex = false;
        update_reflex(i);
    }
}

void ear_clipper_c::update_reflex(uint32_t v)
{
    // Corners exactly on the line of their neighbours count: they can be alone inside an ear.
    const bool reflex = cross(ring[v].prev, v, ring[v].next) <= 0.0;
    if (reflex && !ring[v].reflex)
        reflex_corners.push_back(v);
    ring[v].reflex = reflex;
}

double ear_clipper_c::cross(uint32_t a, uint32_t b, uint32_t c) const
{
    const corner_s &pa = ring[a], &pb = ring[b], &pc = ring[c];
    return (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
}

bool ear_clipper_c::same_place(uint32_t a, uint32_t b) const
{
    return ring[a].x == ring[b].x && ring[a].y == ring[b].y;
}

// No other corner inside the triangle or on its edges, except corners at the triangle's own places.
// A corner that turns to the inside can only be inside an ear if a reflex one is too.
bool ear_clipper_c::is_ear(uint32_t v) const
{
    const uint32_t p = ring[v].prev, n = ring[v].next;
    for (uint32_t c : reflex_corners) {
        if (ring[c].cut || !ring[c].reflex || c == p || c == v || c == n)
            continue;
        if (same_place(c, p) || same_place(c, v) || same_place(c, n))
            continue;
        if (cross(p, v, c) >= 0.0 && cross(v, n, c) >= 0.0 && cross(n, p, c) >= 0.0)
            return false;
    }
    return true;
}

void ear_clipper_c::cut(uint32_t v)
{
    const uint32_t p = ring[v].prev, n = ring[v].next;
    ring[p].next = n;
    ring[n].prev = p;
    ring[v].cut = true;
    --remaining;
    update_reflex(p);
    update_reflex(n);
    // Drop the corners that were cut or turned once they are half the list.
    if (reflex_corners.size() > 64 && reflex_corners.size() > 2 * size_t(remaining))
        std::erase_if(reflex_corners, [&](uint32_t c) { return ring[c].cut || !ring[c].reflex; });
}

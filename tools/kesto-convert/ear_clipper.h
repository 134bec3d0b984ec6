// Cuts a polygon into triangles by clipping ears, so that concave polygons come out right. Polygons
// that touch themselves (a hole joined to the outline by a doubled edge) are handled too: corners at
// the same position never block an ear.
#pragma once

#include "math/vec3.h"

#include <array>
#include <cstdint>
#include <vector>

class ear_clipper_c {
public:
    using triangle_t = std::array<uint32_t, 3>;

    // Triangles of corner numbers (0 to count − 1) in the polygon's own winding. Corners that lie on
    // a straight line with their neighbours are dropped, so no triangle without area comes out.
    const std::vector<triangle_t>& clip(const vec3_c* corners, uint32_t count);

private:
    struct corner_s {
        double x, y;
        uint32_t prev, next;
        bool cut;
        bool reflex;  // not turning to the inside: only such corners can lie inside an ear
    };

    double cross(uint32_t a, uint32_t b, uint32_t c) const;
    bool same_place(uint32_t a, uint32_t b) const;
    bool is_ear(uint32_t v) const;
    void cut(uint32_t v);
    void update_reflex(uint32_t v);
    void flatten(const vec3_c* corners, uint32_t count);

    std::vector<corner_s> ring;
    std::vector<uint32_t> reflex_corners;  // may hold corners that were cut or have turned since
    std::vector<triangle_t> triangles;
    uint32_t first = 0;
    uint32_t remaining = 0;
    double flat = 0.0;  // a corner this close to the line of its neighbours (in area) is on it
};

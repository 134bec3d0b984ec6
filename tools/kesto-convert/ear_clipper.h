// Cuts a polygon into triangles by clipping ears, so that concave polygons come out right. Polygons
// that touch themselves (a hole joined to the outline by a doubled edge) are handled too: corners at
// the same position never block an ear.
//
// The corners are kept in order along a curve that fills the polygon's box, so an ear's test reads
// only the stretches of the curve inside its box, and the work on one polygon is bounded: past 1,024
// corners looked at for each corner (which only polygons that cross themselves or are very intricate
// reach, such as a fan of thousands of long triangles), the rest is cut without tests, and the
// polygon is said to be cut roughly.
#pragma once

#include "math/vec3.h"

#include <array>
#include <cstdint>
#include <vector>

class ear_clipper_c {
public:
    using triangle_t = std::array<uint32_t, 3>;

    // Triangles of corner numbers (0 to count − 1) in the polygon's own winding. A corner on the line
    // of its neighbours is cut only as part of a triangle with area; corners left on one straight line
    // at the end (no area) go without one.
    const std::vector<triangle_t>& clip(const vec3_c* corners, uint32_t count);

    // True when the last polygon crossed itself or outgrew the budget: its triangles may overlap or
    // leave gaps, though every one has the polygon's winding.
    bool rough() const { return was_rough; }

private:
    struct corner_s {
        double x, y;
        uint32_t prev, next;
        uint32_t place;    // its entry in `places`
        uint32_t queued;   // the pass whose list holds it, or `none`
        uint32_t blocker;  // the corner that made it no ear when last tested, or `none`
        bool cut;
        bool reflex;  // not turning clearly to the inside: only such corners can lie inside an ear
    };
    static constexpr uint32_t none = UINT32_MAX;

    // A corner's entry in the order along the curve; it blocks ears while it is uncut and reflex.
    struct place_s {
        double x, y;
        uint32_t z;
        uint32_t corner;
        bool blocks;
    };

    double cross(uint32_t a, uint32_t b, uint32_t c) const;
    double turn(uint32_t v) const;
    bool convex(uint32_t v) const;
    bool flat(uint32_t v) const;
    bool same_place(uint32_t a, uint32_t b) const;
    uint32_t ear_blocker(uint32_t v);
    void queue(uint32_t v);
    void release(uint32_t k);
    uint32_t most_inward(uint32_t v);
    void cut(uint32_t v);
    void update_reflex(uint32_t v);
    void flatten(const vec3_c* corners, uint32_t count);
    void order_by_place();
    uint32_t z_of(double x, double y) const;
    bool all_flat(uint32_t v);
    void emit(uint32_t v);

    std::vector<corner_s> ring;
    std::vector<place_s> places;                 // in order of z
    std::vector<std::vector<uint32_t>> blocked;  // the corners each corner made no ear, some since retested
    std::vector<uint32_t> current, upcoming;     // the corners to test in this pass and the next
    uint32_t pass = 0;
    std::vector<triangle_t> triangles;
    double min_x = 0.0, min_y = 0.0, x_scale = 0.0, y_scale = 0.0;  // from the polygon's box to z's grid
    uint32_t remaining = 0;
    uint64_t work = 0, budget = 0;
    bool was_rough = false;
};

/*
 * Draws a primitive by casting rays through a coarse grid of screen points. The constructor loads
 * the primitive, lays out the points and links the cells to them; that layout then stays fixed.
 * Each call of apply refreshes the hits and fades, derives the cells' texture coordinates from the
 * hits, and hands the whole grid to the renderer.
 */
#include "assets/grid.h"

#include "assets/mapping.h"
#include "assets/vertex.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "math/rsqrt.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/scene_limits.h"

#include <ostream>

namespace {

// A cell's record size as the memory count has it: four corners of a pointer and two floats.
constexpr size_t cell_record_size = 48;

}  // namespace

grid_c::grid_c(const char* name, renderer_c& renderer, scene_c& scene, const char* file, int32_t columns_,
               int32_t rows_, float fade_distance_)
    : process_c(name), primitive(load_rt_object(file, &renderer)), fade_distance(fade_distance_)
{
    // A grid needs a cell at least; one whose sizes would overflow the count of its bytes cannot be had.
    if (columns_ <= 0 || rows_ <= 0)
        fatal(module_z3n, file, "Invalid grid size!");
    // The product is taken in 64 bits because 65536 × 65536, for example, does not fit an int32_t.
    if (int64_t{columns_} * rows_ > point_count_limit)
        fatal(module_z3n, file, "Out of memory!");
    columns = columns_;
    rows = rows_;
    const error_c context(module_z3n, file, error_oom_context);
    // There is one more point than cells in each direction: 4 × 3 cells need 5 × 4 = 20 points.
    points = std::make_unique<point_c[]>((size_t(columns) + 1) * (size_t(rows) + 1));
    cells = std::make_unique<rectangle_c[]>(size_t(columns) * size_t(rows));

    // The screen spans -1 to 1, so the steps divide a width and a height of 2. Rows start at the
    // top, hence y falls.
    const float step_x = 2.0f / float(columns), step_y = 2.0f / float(rows);
    float y = 1.0f;
    for (int32_t i = 0; i <= rows; ++i, y -= step_y) {
        float x = -1.0f;
        for (int32_t j = 0; j <= columns; ++j, x += step_x) {
            point_c& p = points[size_t(i) * (size_t(columns) + 1) + size_t(j)];
            p.screen_x = x;
            p.screen_y = y;
        }
    }
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            rectangle_c& cell = cells[size_t(i) * size_t(columns) + size_t(j)];
            // Neighbouring cells refer to the same points, so a ray is cast once per point and not
            // four times per cell. The point array must not be replaced while the cells exist.
            point_c* row0 = &points[size_t(i) * (size_t(columns) + 1)];
            point_c* row1 = row0 + (columns + 1);
            cell.vertex[0].point = row0 + j;
            cell.vertex[1].point = row0 + j + 1;
            cell.vertex[2].point = row1 + j + 1;
            cell.vertex[3].point = row1 + j;
        }
    }
    const material_c& material = primitive->material;
    if (!material.has(material_c::additive) && material.transparency == 0.0f)
        scene.flags &= ~uint32_t(scene_clear_color_buffer);
}

void grid_c::apply(renderer_c& renderer, scene_c&, camera_c& camera, float)
{
    // These are half the width, half the height and the distance of the view rectangle. The
    // distance grows with zoom, so a zoom of 2 halves the rectangle's spread compared with 1.
    const float a = renderer.aspect * renderer.half_width;
    const float c = renderer.half_height;
    const float d = renderer.half_height * camera.zoom;
    const vec3_c top_left = transform_direction({-a, c, d}, camera.camera_rotation);
    const vec3_c top_right = transform_direction({a, c, d}, camera.camera_rotation);
    const vec3_c bottom_left = transform_direction({-a, -c, d}, camera.camera_rotation);
    // Three corners are enough: every direction is the top left one plus whole steps across and
    // down, which is also why no bottom right corner is computed.
    const vec3_c across = (top_right - top_left) * (1.0f / float(columns));
    const vec3_c down = (bottom_left - top_left) * (1.0f / float(rows));
    const vec3_c origin = camera.world_position;

    // p simply runs on through the array, so these loops must keep the constructor's order, rows
    // outermost.
    point_c* p = points.get();
    vec3_c row_start = top_left;
    for (int32_t i = 0; i <= rows; ++i, row_start = row_start + down) {
        vec3_c dir = row_start;
        for (int32_t j = 0; j <= columns; ++j, dir = dir + across, ++p) {
            // The direction gets unit length so that t is a distance, which the fade below depends
            // on.
            const vec3_c unit = dir * rsqrt(dot(dir, dir));
            // A miss, a hit behind the camera or a NaN all fail the test below and are put at the
            // largest float, where the fade is practically 0.
            float t = primitive->intersect(origin, unit);
            if (!(t > 0.0f))
                t = 3.4028235e38f;
            p->hit = origin + unit * t;
            // The value is not limited to 1: with a fade distance of 100, a hit at 50 gives 2.
            if (fade_distance != 0.0f)
                p->fade = fade_distance / t;
        }
    }

    // The projection reads positions through corner records; the cell keeps only what it gives back.
    vec3_c hit[4];
    // The numbers 0 to 3 are indexes into hit, in the corner order of the cell.
    corner_s corner[4] = {{0}, {1}, {2}, {3}};
    const size_t cell_count = size_t(columns) * size_t(rows);
    for (size_t n = 0; n < cell_count; ++n) {
        rectangle_c& cell = cells[n];
        for (int k = 0; k < 4; ++k)
            hit[k] = cell.vertex[k].point->hit;
        map_polygon(primitive->mapping, hit, corner, 4);
        for (int k = 0; k < 4; ++k) {
            // Coordinates belong to the cell and not to the shared point, so two cells can hold
            // different values for the same point.
            cell.vertex[k].u = corner[k].u;
            cell.vertex[k].v = corner[k].v;
        }
    }
    renderer.draw_grid(this);
}

size_t grid_c::memory_used() const
{
    // For 4 × 3 cells this is 20 × 24 + 12 × 48 = 1056 bytes. The fixed record size is used
    // instead of the size of rectangle_c.
    return (size_t(columns) + 1) * (size_t(rows) + 1) * sizeof(point_c) +
           size_t(columns) * size_t(rows) * cell_record_size;
}

void grid_c::dump_info(std::ostream& out) const
{
    out << "GRID \"" << name.c_str() << "\" (" << memory_used() / 1024 << " kb)\nExtent: " << columns << "x" << rows
        << '\n';
}

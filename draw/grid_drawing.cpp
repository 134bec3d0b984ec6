// The drawer's grids: the primitive's colour map over the grid's screen rectangles, shaded by distance
// when the grid fades.
#include "assets/grid.h"
#include "draw/gl_drawer.h"
#include "draw/texture_of.h"

void gl_drawer_c::draw_grid(grid_c* grid)
{
    const material_c& material = grid->primitive->material;
    const texture_c* texture = texture_of(material.color_map.get());
    if (!texture)
        return;
    const bool shaded = grid->fade_distance != 0.0f;
    const float alpha = 1.0f - material.transparency;
    cache.use_flat_screen();
    cache.use_clip_hint(false);
    cache.use_blend(material.has(material_c::additive), material.transparency != 0.0f, false, false);
    cache.use_smooth_shading(shaded);
    cache.use_identity_texture_matrix();
    cache.use_texture(texture, shaded);
    if (!shaded) {
        const float level = 1.0f / 255.0f;
        cache.set_color({level, level, level}, alpha);
    }
    const size_t cell_count = size_t(grid->columns) * size_t(grid->rows);
    glBegin(GL_QUADS);
    for (size_t n = 0; n < cell_count; ++n) {
        for (const grid_c::vertex_c& corner : grid->cells[n].vertex) {
            const grid_c::point_c& point = *corner.point;
            if (shaded)
                glColor4f(point.fade, point.fade, point.fade, alpha);
            glTexCoord2f(corner.u, corner.v);
            glVertex2f(point.screen_x, point.screen_y);
        }
    }
    glEnd();
}

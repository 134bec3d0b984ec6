// The drawer's grids: the primitive's colour map over the grid's screen rectangles, shaded by distance
// when the grid fades. A grid's corners go to GL as one vertex array and one draw.
#include "assets/grid.h"
#include "draw/gl_drawer.h"
#include "draw/texture_of.h"

namespace {

// A corner as the array holds it: position, texture coordinates, and the colour when shaded.
constexpr size_t plain_corner_floats = 4;
constexpr size_t shaded_corner_floats = 8;

}  // namespace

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
    const size_t corner_count = size_t(grid->columns) * size_t(grid->rows) * 4;
    const size_t floats = shaded ? shaded_corner_floats : plain_corner_floats;
    grid_corners.resize(corner_count * floats);
    float* out = grid_corners.data();
    for (size_t n = 0; n < corner_count / 4; ++n) {
        for (const grid_c::vertex_c& corner : grid->cells[n].vertex) {
            const grid_c::point_c& point = *corner.point;
            out[0] = point.screen_x;
            out[1] = point.screen_y;
            out[2] = corner.u;
            out[3] = corner.v;
            if (shaded) {
                out[4] = point.fade;
                out[5] = point.fade;
                out[6] = point.fade;
                out[7] = alpha;
            }
            out += floats;
        }
    }
    const auto stride = static_cast<GLsizei>(floats * sizeof(float));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, stride, grid_corners.data());
    glTexCoordPointer(2, GL_FLOAT, stride, grid_corners.data() + 2);
    if (shaded) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, grid_corners.data() + 4);
    }
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corner_count));
    // The rest of the renderer draws without arrays; the colour GL is left with is the last corner's,
    // as after drawing the corners one by one.
    if (shaded) {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(out[-4], out[-3], out[-2], out[-1]);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

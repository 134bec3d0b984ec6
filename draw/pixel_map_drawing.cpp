// The drawer's pixel maps: every tile's texture on its screen rectangle.
#include "draw/gl_drawer.h"
#include "draw/texture_of.h"
#include "scene/pixel_map.h"

void gl_drawer_c::draw_pixel_map(pixel_map_c* map)
{
    cache.use_flat_screen();
    cache.use_clip_hint(false);
    cache.use_blend(map->additive != 0, map->transparency != 0.0f, false, false);
    cache.use_smooth_shading(false);
    cache.use_identity_texture_matrix();
    // Replacing keeps the texture's colour and takes the alpha of the current colour, which carries
    // the transparency.
    const float level = 1.0f / 255.0f;
    cache.set_color({level, level, level}, 1.0f - map->transparency);
    static const float texture_corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int32_t i = 0; i < map->tile_count; ++i) {
        const pixel_map_c::rectangle_c& tile = map->tiles[i];
        const texture_c* texture = texture_of(tile.texture.get());
        if (!texture)
            continue;
        cache.use_texture(texture, false);
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2fv(texture_corners[k]);
            glVertex2fv(&tile.corner[k]->x);
        }
        glEnd();
    }
}

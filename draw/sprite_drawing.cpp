// The drawer's sprites and flares: one textured square under the sprite's billboard matrix.
#include "draw/gl_drawer.h"
#include "draw/texture_of.h"
#include "scene/sprite.h"

void gl_drawer_c::draw_sprite(sprite_c* sprite)
{
    const texture_c* texture = texture_of(sprite->map.get());
    if (!texture)
        return;
    const bool texture_alpha = texture->has_alpha();
    // The colour's alpha carries the dissolve, and the texture's alpha needs the colour to be white.
    const bool textured_alpha = sprite->dissolve > 0.0f || texture_alpha;
    cache.load_modelview(sprite->billboard_matrix);
    cache.use_clip_hint(needs_clipping(sprite->clip_flags));
    cache.use_depth_test((sprite->flags & sprite_depth_test) != 0);
    cache.use_fog_enabled((sprite->flags & object_fogged) != 0);
    cache.use_wireframe(false);
    cache.use_blend((sprite->flags & sprite_additive) != 0, sprite->dissolve > 0.0f, texture_alpha, false);
    cache.use_smooth_shading(false);
    cache.use_texture(texture, textured_alpha);
    cache.use_identity_texture_matrix();
    if (textured_alpha)
        cache.set_color({1.0f, 1.0f, 1.0f}, 1.0f - sprite->dissolve);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glEnd();
}

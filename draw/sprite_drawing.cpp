// The drawer's sprites and flares: one textured square under the sprite's billboard matrix.
#include "draw/gl_drawer.h"
#include "draw/texture_of.h"
#include "scene/sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct screen_point_s {
    float x;
    float y;
};

// Where the square's point (u, v) of its picture lands, in pixels from the screen's top left, under
// the perspective projection; false when it does not lie in front of the eye.
bool on_screen(const matrix34_c& m, const int32_t viewport[4], float u, float v, screen_point_s& out)
{
    const float x = 2.0f * u - 1.0f, y = 1.0f - 2.0f * v;
    const float px = x * m.r0.x + y * m.r1.x + m.t.x;
    const float py = x * m.r0.y + y * m.r1.y + m.t.y;
    const float pz = x * m.r0.z + y * m.r1.z + m.t.z;
    if (!(pz > 0.0f))
        return false;
    out.x = static_cast<float>(viewport[0]) + (px / pz + 1.0f) * 0.5f * static_cast<float>(viewport[2]);
    out.y = static_cast<float>(viewport[1]) + (1.0f - py / pz) * 0.5f * static_cast<float>(viewport[3]);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Whether texels at least two pixels apart on the screen along both of the picture's axes, a and b
// (the screen's step for one texel): then the library samples the base level alone, magnified.
bool magnified(screen_point_s a, screen_point_s b)
{
    const float longest = std::max(std::hypot(a.x, a.y), std::hypot(b.x, b.y));
    return 2.0f * std::numbers::sqrt2_v<float> * longest <= std::abs(a.x * b.y - a.y * b.x);
}

// The picture's range along one axis of `size` texels outside which its lit texels from `first` to
// `last` cannot reach a sample: one texel of filtering and a half of margin on each side; the whole
// range when they touch an edge, which repeating brings to the other.
void lit_range(int32_t first, int32_t last, int32_t size, float& low, float& high)
{
    low = 0.0f;
    high = 1.0f;
    if (first > 0 && last < size - 1) {
        low = std::max(0.0f, (static_cast<float>(first) - 1.5f) / static_cast<float>(size));
        high = std::min(1.0f, (static_cast<float>(last) + 2.5f) / static_cast<float>(size));
    }
}

}  // namespace

bool gl_drawer_c::lit_scissor(const sprite_c& sprite, const texture_c& texture, const int32_t in_use[4],
                              int32_t box[4]) const
{
    const int32_t* viewport = cache.viewport;
    if (!(sprite.flags & sprite_additive) || !texture.lit_known || !cache.has_state(gl_state_cache_c::frustum_loaded) ||
        viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    const int32_t width = texture.width(), height = texture.height();
    const matrix34_c& m = sprite.billboard_matrix;
    screen_point_s corner[4];  // the square's corners, clockwise from the top left
    if (!on_screen(m, viewport, 0, 0, corner[0]) || !on_screen(m, viewport, 1, 0, corner[1]) ||
        !on_screen(m, viewport, 1, 1, corner[2]) || !on_screen(m, viewport, 0, 1, corner[3]))
        return false;
    const auto step = [](screen_point_s from, screen_point_s to, int32_t texels) {
        return screen_point_s{(to.x - from.x) / static_cast<float>(texels),
                              (to.y - from.y) / static_cast<float>(texels)};
    };
    for (int c = 0; c < 4; ++c) {
        // At each corner, the steps of one texel along the picture's rows and columns.
        const screen_point_s across =
            c == 0 || c == 3 ? step(corner[0], corner[1], width) : step(corner[3], corner[2], width);
        const screen_point_s down = c < 2 ? step(corner[0], corner[3], height) : step(corner[1], corner[2], height);
        if (!magnified(across, down))
            return false;
    }

    // The screen's box around the lit part, a pixel wider on each side, within the scissor box in use.
    const int32_t limit[4] = {in_use[0], in_use[1], in_use[0] + in_use[2], in_use[1] + in_use[3]};
    if (texture.lit.empty()) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return true;
    }
    float u0, u1, v0, v1;
    lit_range(texture.lit.left, texture.lit.right, width, u0, u1);
    lit_range(texture.lit.top, texture.lit.bottom, height, v0, v1);
    screen_point_s lit[4];
    if (!on_screen(m, viewport, u0, v0, lit[0]) || !on_screen(m, viewport, u1, v0, lit[1]) ||
        !on_screen(m, viewport, u1, v1, lit[2]) || !on_screen(m, viewport, u0, v1, lit[3]))
        return false;
    float left = lit[0].x, right = lit[0].x, top = lit[0].y, bottom = lit[0].y;
    for (const screen_point_s& p : lit) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const auto pixel = [](float value) { return static_cast<int32_t>(std::clamp(value, -1.0e6f, 1.0e6f)); };
    const int32_t x0 = std::max(limit[0], pixel(std::floor(left)) - 1);
    const int32_t y0 = std::max(limit[1], pixel(std::floor(top)) - 1);
    const int32_t x1 = std::min(limit[2], pixel(std::ceil(right)) + 1);
    const int32_t y1 = std::min(limit[3], pixel(std::ceil(bottom)) + 1);
    if (x0 == limit[0] && y0 == limit[1] && x1 == limit[2] && y1 == limit[3])
        return false;
    box[0] = x0;
    box[1] = y0;
    box[2] = std::max(x1 - x0, 0);
    box[3] = std::max(y1 - y0, 0);
    return true;
}

void gl_drawer_c::draw_sprite(sprite_c* sprite)
{
    const texture_c* texture = texture_of(sprite->map.get());
    if (!texture)
        return;
    // An additive square adds nothing where its picture is black, and it writes no depth: the
    // scissor keeps the rasteriser to the part of the screen its lit texels reach.
    // A scissor box never set stands for the whole screen.
    const int32_t* set = cache.scissor;
    const int32_t in_use[4] = {std::max(set[0], 0), std::max(set[1], 0), set[2] < 0 ? cache.screen_width : set[2],
                               set[3] < 0 ? cache.screen_height : set[3]};
    int32_t box[4];
    const bool scissored = lit_scissor(*sprite, *texture, in_use, box);
    if (scissored && (box[2] == 0 || box[3] == 0))
        return;
    if (scissored)
        cache.use_scissor(box[0], box[1], box[2], box[3]);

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

    if (scissored)
        cache.use_scissor(in_use[0], in_use[1], in_use[2], in_use[3]);
}

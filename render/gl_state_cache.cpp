/*
 * Keeps a record of the GL state next to GL itself, so that repeated requests cost a comparison
 * instead of a driver call. The set_ functions issue GL calls and note the result in the state
 * bits and value arrays; the use_ functions compare a request with that record and call the setter
 * on a difference. This works only while GL state covered here is changed through these functions.
 * Matrix code also relies on GL_MODELVIEW being the selected matrix mode between calls. Some
 * requests depend on earlier ones: fog record, then fog switch, then blending.
 */
#include "render/gl_state_cache.h"

#include <algorithm>
#include <cmath>

PFNGLPOINTPARAMETERFEXTPROC gl_state_cache_c::glPointParameterfEXT = nullptr;
PFNGLPOINTPARAMETERFVEXTPROC gl_state_cache_c::glPointParameterfvEXT = nullptr;

// The high part of the value picks the byte and the low eight bits the mask: texturing_on, 0x180,
// is bit 0x80 of state[1].
bool gl_state_cache_c::has_state(state_bit_e bit) const { return (state[bit >> 8] & (bit & 0xff)) != 0; }

void gl_state_cache_c::set_state(state_bit_e bit, bool on)
{
    uint8_t& byte = state[bit >> 8];
    const auto mask = static_cast<uint8_t>(bit & 0xff);
    byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

void gl_state_cache_c::set_ortho()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    // Modelview mode is restored here because set_identity_modelview and load_modelview load their
    // matrix without selecting a mode.
    glMatrixMode(GL_MODELVIEW);
    for (float& value : frustum)
        value = -1.0f;
    depth_scale = 0.0f;
    set_state(frustum_loaded, false);
}

void gl_state_cache_c::set_frustum(float x_scale, float y_scale, float near_plane, float far_plane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The scales are half the view's width and height at distance 1, so the near plane reaches
    // near_plane * x_scale to each side: scale 0.5 at near 2 gives -1 to 1.
    glFrustum(-near_plane * x_scale, near_plane * x_scale, -near_plane * y_scale, near_plane * y_scale, near_plane,
              far_plane);
    glMatrixMode(GL_MODELVIEW);
    frustum[0] = x_scale;
    frustum[1] = y_scale;
    frustum[2] = near_plane;
    frustum[3] = far_plane;
    // Near 1 and far 5 give 5 / 4 = 1.25; the two planes must differ.
    depth_scale = far_plane / (far_plane - near_plane);
    set_state(frustum_loaded, true);
}

void gl_state_cache_c::load_modelview(const matrix34_c& m)
{
    // Row vectors laid out row after row are the column-major matrix GL expects.
    const bool perspective = has_state(frustum_loaded);
    // The frustum divides x and y by these scales, so multiplying by them here cancels that out
    // and a point is in view while |x| and |y| are at most its depth. The projection must
    // therefore be loaded before the modelview. Z is negated because GL looks down the negative
    // axis while depth here grows forwards.
    const float sx = perspective ? frustum[0] : 1.0f;
    const float sy = perspective ? frustum[1] : 1.0f;
    const GLfloat matrix[16] = {
        m.r0.x * sx, m.r0.y * sy, -m.r0.z, 0.0f, m.r1.x * sx, m.r1.y * sy, -m.r1.z, 0.0f,
        m.r2.x * sx, m.r2.y * sy, -m.r2.z, 0.0f, m.t.x * sx,  m.t.y * sy,  -m.t.z,  1.0f,
    };
    glLoadMatrixf(matrix);
    set_state(modelview_loaded, true);
}

void gl_state_cache_c::set_identity_modelview()
{
    glLoadIdentity();
    set_state(modelview_loaded, false);
}

// Without the extension neither GL nor the bit is touched. GL_FASTEST tells GL it may leave out
// clipping to the view volume, which suits geometry known to lie inside it.
void gl_state_cache_c::set_clip_hint(bool needed)
{
    if (!(caps & clip_volume_hint))
        return;
    glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, needed ? GL_DONT_CARE : GL_FASTEST);
    set_state(clip_needed, needed);
}

void gl_state_cache_c::set_depth_test(bool on)
{
    on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    set_state(depth_test_on, on);
}

void gl_state_cache_c::set_fog(const fog_c* record)
{
    // Dropping the record clears just its bit: GL fog stays on until use_fog_enabled sees that
    // bit, and the old values in fog remain for set_fog_black to read.
    if (!record) {
        set_state(fog_record_set, false);
        return;
    }
    glFogf(GL_FOG_START, record->min_distance);
    glFogf(GL_FOG_END, record->max_distance);
    // The fog colour item only sends a colour when it switches between black and the record's; while
    // it shows the record's colour, a record of another colour must reach GL here.
    const bool new_color =
        record->color.r != fog.color.r || record->color.g != fog.color.g || record->color.b != fog.color.b;
    if (new_color && !has_state(fog_color_black)) {
        const GLfloat color[4] = {record->color.r, record->color.g, record->color.b, 1.0f};
        glFogfv(GL_FOG_COLOR, color);
    }
    // Stored after the colour comparison above, which needs the previous record. While fog is
    // black the new colour is not sent; set_fog_black(false) takes it from here later.
    fog = *record;
    set_state(fog_record_set, true);
}

void gl_state_cache_c::set_fog_enabled(bool on)
{
    on ? glEnable(GL_FOG) : glDisable(GL_FOG);
    set_state(fog_on, on);
}

void gl_state_cache_c::set_point_smooth(bool on)
{
    on ? glEnable(GL_POINT_SMOOTH) : glDisable(GL_POINT_SMOOTH);
    set_state(point_smooth_on, on);
}

void gl_state_cache_c::set_line_smooth(bool on)
{
    on ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
    set_state(line_smooth_on, on);
}

void gl_state_cache_c::set_point_size(float far_size, float near_size, float near_distance, float far_distance)
{
    point_size[0] = far_size;
    point_size[1] = near_size;
    point_size[2] = near_distance;
    point_size[3] = far_distance;
    const bool attenuate = (caps & point_parameters) != 0;
    if (far_size == near_size) {
        glPointSize(near_size);
        // An earlier call may have left attenuation and a size limit behind, so the factor is put
        // back to 1 / sqrt(1) = 1 and the limit raised to the largest size GL reports.
        if (attenuate) {
            GLfloat range[2] = {1.0f, 1.0f};
            glGetFloatv(GL_POINT_SIZE_RANGE, range);
            glPointParameterfEXT(GL_POINT_SIZE_MAX_EXT, range[1]);
            const GLfloat constant[3] = {1.0f, 0.0f, 0.0f};
            glPointParameterfvEXT(GL_DISTANCE_ATTENUATION_EXT, constant);
        }
        return;
    }
    // Attenuation 1 / sqrt(p + q·d) makes points near_size at near_distance and far_size at far_distance.
    const float r = far_size / near_size;
    // Sizes far 1 and near 2 at distances 10 and 70 give r = 0.5, q = 0.75 / (0.25 * 60) = 0.05
    // and p = 0.5. At 10 the root is 1 and the size 2; at 70 it is sqrt(4) = 2 and the size 1.
    // Both sizes must be non-zero and the distances must differ.
    const float q = (1.0f - r * r) / (r * r * (far_distance - near_distance));
    const float p = 1.0f - near_distance * q;
    if (attenuate) {
        glPointSize(near_size);
        // Limits points closer than the near distance, which the formula alone would make larger
        // than near_size.
        glPointParameterfEXT(GL_POINT_SIZE_MAX_EXT, near_size);
        const GLfloat attenuation[3] = {p, q, 0.0f};
        glPointParameterfvEXT(GL_DISTANCE_ATTENUATION_EXT, attenuation);
        return;
    }
    // With no attenuation available, one size has to serve for the whole range, taken at the
    // middle distance: in the example above, 2 / sqrt(2.5), about 1.26. It never goes below one
    // pixel.
    const float size = near_size / std::sqrt(p + q * (near_distance + far_distance) * 0.5f);
    glPointSize(size < 1.0f ? 1.0f : size);
}

void gl_state_cache_c::set_wireframe(bool on)
{
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
    set_state(wireframe_on, on);
}

void gl_state_cache_c::set_line_width(float width)
{
    glLineWidth(width);
    line_width = width;
}

void gl_state_cache_c::set_depth_writes_off(bool off)
{
    // The bit has the opposite sense to GL's mask. A false mask also keeps glClear from clearing
    // the depth buffer.
    glDepthMask(off ? GL_FALSE : GL_TRUE);
    set_state(depth_writes_off, off);
}

void gl_state_cache_c::set_blend(bool additive, bool alpha, bool multiply)
{
    // Additive wins over multiply, and multiply over plain alpha. Additive with alpha weights the
    // source first: source 0.5 at alpha 0.4 over 0.3 gives 0.5. Multiply gives source times
    // destination. The bits record the three requests as passed, not the function chosen, so that
    // use_blend can compare like with like.
    if (!additive && !alpha && !multiply) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        if (additive)
            glBlendFunc(alpha ? GL_SRC_ALPHA : GL_ONE, GL_ONE);
        else if (multiply)
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    set_state(blend_additive, additive);
    set_state(blend_alpha, alpha);
    set_state(blend_multiply, multiply);
}

void gl_state_cache_c::set_fog_black(bool black)
{
    // The record in fog is left alone when black is sent, so its colour can be brought back later.
    const GLfloat color[4] = {black ? 0.0f : fog.color.r, black ? 0.0f : fog.color.g, black ? 0.0f : fog.color.b, 1.0f};
    glFogfv(GL_FOG_COLOR, color);
    set_state(fog_color_black, black);
}

void gl_state_cache_c::set_smooth_shading(bool on)
{
    glShadeModel(on ? GL_SMOOTH : GL_FLAT);
    set_state(smooth_shading_on, on);
}

void gl_state_cache_c::set_texturing(bool on)
{
    on ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    set_state(texturing_on, on);
}

void gl_state_cache_c::set_identity_texture_matrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    set_state(texture_matrix_loaded, false);
}

void gl_state_cache_c::load_texture_matrix(const float matrix[16])
{
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(matrix);
    glMatrixMode(GL_MODELVIEW);
    set_state(texture_matrix_loaded, true);
}

void gl_state_cache_c::bind_texture(const texture_c* texture, bool modulate)
{
    // The texture must not be null. Its address is kept to recognise the next request; GL_MODULATE
    // multiplies the texture by the current colour, while GL_REPLACE takes the texture's own.
    texture->bind();
    bound_texture = texture;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modulate ? GL_MODULATE : GL_REPLACE);
    set_state(texture_modulates, modulate);
}

// Not recorded, so each call reaches GL.
void gl_state_cache_c::set_color(const color_c& color, float alpha) { glColor4f(color.r, color.g, color.b, alpha); }

void gl_state_cache_c::use_ortho()
{
    if (has_state(frustum_loaded))
        set_ortho();
}

void gl_state_cache_c::use_frustum(float x_scale, float y_scale, float near_plane, float far_plane)
{
    // The bit is tested first because the array holds no usable values under the orthographic
    // projection. Exact float comparison suffices, as the values are stored just as they were
    // passed.
    if (!has_state(frustum_loaded) || frustum[0] != x_scale || frustum[1] != y_scale || frustum[2] != near_plane ||
        frustum[3] != far_plane)
        set_frustum(x_scale, y_scale, near_plane, far_plane);
}

void gl_state_cache_c::use_identity_modelview()
{
    if (has_state(modelview_loaded))
        set_identity_modelview();
}

void gl_state_cache_c::use_flat_screen()
{
    use_ortho();
    use_identity_modelview();
    use_depth_test(false);
    // Switches fog off but keeps its record, so use_fog_enabled(true) can bring it back without
    // another use_fog.
    use_fog_enabled(false);
    use_wireframe(false);
}

void gl_state_cache_c::use_clip_hint(bool needed)
{
    if (has_state(clip_needed) != needed)
        set_clip_hint(needed);
}

void gl_state_cache_c::use_depth_test(bool on)
{
    if (has_state(depth_test_on) != on)
        set_depth_test(on);
}

void gl_state_cache_c::use_fog(const fog_c* record)
{
    if (record && (record->min_height != 0.0f || record->max_height != 0.0f))
        record = nullptr;
    if (!record) {
        if (has_state(fog_record_set))
            set_fog(nullptr);
        return;
    }
    // Heights need no comparison, since a record that gets this far has both at zero.
    if (has_state(fog_record_set) && record->color.r == fog.color.r && record->color.g == fog.color.g &&
        record->color.b == fog.color.b && record->min_distance == fog.min_distance &&
        record->max_distance == fog.max_distance)
        return;
    set_fog(record);
}

void gl_state_cache_c::use_fog_enabled(bool wanted)
{
    // Reads the bit that use_fog leaves behind, so use_fog has to come first; wanting fog with no
    // record set gives no fog.
    const bool on = wanted && has_state(fog_record_set);
    if (has_state(fog_on) != on)
        set_fog_enabled(on);
}

void gl_state_cache_c::use_point_smooth(bool on)
{
    if (has_state(point_smooth_on) != on)
        set_point_smooth(on);
}

void gl_state_cache_c::use_line_smooth(bool on)
{
    if (has_state(line_smooth_on) != on)
        set_line_smooth(on);
}

void gl_state_cache_c::use_point_size(float far_size, float near_size, float near_distance, float far_distance)
{
    if (near_size == 0.0f)
        near_size = far_size;
    // Distances count only when the sizes differ. After init_gl has set sizes 1 and 1, a request
    // for far 1 and near 0 becomes 1 and 1 and sends nothing, whatever its distances.
    if (far_size != point_size[0] || near_size != point_size[1] ||
        (far_size != near_size && (near_distance != point_size[2] || far_distance != point_size[3])))
        set_point_size(far_size, near_size, near_distance, far_distance);
}

void gl_state_cache_c::use_wireframe(bool on)
{
    if (has_state(wireframe_on) != on)
        set_wireframe(on);
}

void gl_state_cache_c::use_line_width(float width)
{
    if (width != line_width)
        set_line_width(width);
}

void gl_state_cache_c::use_blend(bool additive, bool translucent, bool texture_alpha, bool multiply)
{
    // Texture alpha is left out here but counts as alpha below: a texture with cut-outs is blended
    // and still writes depth.
    const bool writes_off = additive || translucent || multiply;
    if (has_state(depth_writes_off) != writes_off)
        set_depth_writes_off(writes_off);
    const bool alpha = translucent || texture_alpha;
    if (has_state(blend_additive) != additive || has_state(blend_alpha) != alpha ||
        has_state(blend_multiply) != multiply)
        set_blend(additive, alpha, multiply);
    // Black fog lets additive surfaces fade to adding nothing instead of adding the fog colour at
    // a distance. The colour is looked at only while fog is on, so use_fog_enabled belongs before
    // this call.
    if (has_state(fog_on) && has_state(fog_color_black) != additive)
        set_fog_black(additive);
}

void gl_state_cache_c::use_smooth_shading(bool on)
{
    if (has_state(smooth_shading_on) != on)
        set_smooth_shading(on);
}

void gl_state_cache_c::use_no_texture()
{
    // The bound texture stays recorded, so use_texture with the same one and the same mode just
    // switches texturing on again.
    if (has_state(texturing_on))
        set_texturing(false);
}

void gl_state_cache_c::use_texture(const texture_c* texture, bool modulate)
{
    if (!has_state(texturing_on))
        set_texturing(true);
    if (texture != bound_texture || has_state(texture_modulates) != modulate)
        bind_texture(texture, modulate);
}

void gl_state_cache_c::use_identity_texture_matrix()
{
    if (has_state(texture_matrix_loaded))
        set_identity_texture_matrix();
}

void gl_state_cache_c::use_scissor(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (scissor[0] == x && scissor[1] == y && scissor[2] == w && scissor[3] == h)
        return;
    // screen_width and screen_height must be set by now. On a 640 by 480 screen a box at 10, 20 of
    // 100 by 50 gets the GL y 480 - 20 - 50 = 410, while 0, 0, 640, 480 switches the test off.
    if (x > 0 || y > 0 || w < screen_width || h < screen_height) {
        // A box of negative size holds nothing; GL would take it for an error that a later check reports.
        glScissor(x, screen_height - y - h, std::max(w, 0), std::max(h, 0));
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // The request is stored as passed, before the clamping of negative sizes, so that repeating it
    // matches.
    scissor[0] = x;
    scissor[1] = y;
    scissor[2] = w;
    scissor[3] = h;
}

void gl_state_cache_c::use_viewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (viewport[0] == x && viewport[1] == y && viewport[2] == w && viewport[3] == h)
        return;
    // An empty rectangle is recorded but not sent, so GL keeps its previous viewport until a
    // request with a real size arrives.
    if (w > 0 && h > 0)
        glViewport(x, screen_height - y - h, w, h);
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = w;
    viewport[3] = h;
}

void gl_state_cache_c::forget_texture(const texture_c* texture)
{
    // Textures are told apart by address alone. Clearing the record makes the next use_texture
    // bind afresh, even if a new texture was allocated at the old address.
    if (bound_texture == texture)
        bound_texture = nullptr;
}

// The GL state cache: the state a context is in, recorded as it is set, so that code that draws asks
// for the state it needs before each batch and only changes reach GL. Each item has an unconditional
// setter and a cached form. The context that holds it (gl_setup.h) probes the capabilities it reads.
#pragma once

#include "math/color.h"
#include "math/matrix34.h"
#include "render/fog.h"
#include "render/gl.h"
#include "render/texture.h"

#include <cstdint>

class gl_state_cache_c {
public:
    // Capabilities found by name in the extension string.
    enum caps_e : uint8_t {
        clip_volume_hint = 1u << 0,
        point_parameters = 1u << 1,
        multitexture = 1u << 2,
        texture_env_add = 1u << 3,
        texture_env_combine = 1u << 4,
        texture_env_combine4 = 1u << 5,
    };

    // Cached enable bits: the byte in the high half, the bit's mask in the low half.
    enum state_bit_e : uint16_t {
        frustum_loaded = 0x001,
        modelview_loaded = 0x002,
        clip_needed = 0x004,
        depth_test_on = 0x008,
        fog_record_set = 0x010,
        fog_on = 0x020,
        fog_color_black = 0x040,
        point_smooth_on = 0x080,
        line_smooth_on = 0x101,
        wireframe_on = 0x102,
        depth_writes_off = 0x104,
        blend_additive = 0x108,
        blend_alpha = 0x110,
        blend_multiply = 0x120,
        smooth_shading_on = 0x140,
        texturing_on = 0x180,
        texture_modulates = 0x201,
        texture_matrix_loaded = 0x202,
    };

    gl_state_cache_c() = default;
    gl_state_cache_c(const gl_state_cache_c&) = delete;
    gl_state_cache_c& operator=(const gl_state_cache_c&) = delete;

    bool has_state(state_bit_e bit) const;

    // Unconditional setters: each issues its GL calls and records the state.
    void set_ortho();
    void set_frustum(float x_scale, float y_scale, float near_plane, float far_plane);
    void set_identity_modelview();
    // Loads a camera-space matrix, scaled into the loaded projection's space.
    void load_modelview(const matrix34_c& matrix);
    void set_clip_hint(bool needed);
    void set_depth_test(bool on);
    void set_fog(const fog_c* record);
    void set_fog_enabled(bool on);
    void set_point_smooth(bool on);
    void set_line_smooth(bool on);
    void set_point_size(float far_size, float near_size, float near_distance, float far_distance);
    void set_wireframe(bool on);
    void set_line_width(float width);
    void set_depth_writes_off(bool off);
    void set_blend(bool additive, bool alpha, bool multiply);
    void set_fog_black(bool black);
    void set_smooth_shading(bool on);
    void set_texturing(bool on);
    void set_identity_texture_matrix();
    // A 4×4 matrix, rows of the row-vector convention one after the other.
    void load_texture_matrix(const float matrix[16]);
    void bind_texture(const texture_c* texture, bool modulate);
    void set_color(const color_c& color, float alpha);

    // Cached forms: each calls its setter only when the request differs from the recorded state.
    void use_ortho();
    void use_frustum(float x_scale, float y_scale, float near_plane, float far_plane);
    void use_identity_modelview();
    void use_clip_hint(bool needed);
    void use_depth_test(bool on);
    // A record with height fog counts as none: height fog is not drawn.
    void use_fog(const fog_c* record);
    // Fog is on only when it is wanted and a record is set.
    void use_fog_enabled(bool wanted);
    void use_point_smooth(bool on);
    void use_line_smooth(bool on);
    // A near size of 0 stands for the far size.
    void use_point_size(float far_size, float near_size, float near_distance, float far_distance);
    void use_wireframe(bool on);
    // Drawing in the screen's own pixels: the orthographic projection, no modelview, no depth test, no
    // fog, filled polygons.
    void use_flat_screen();
    void use_line_width(float width);
    // Blending, depth writes and the fog colour for one kind of drawing: depth writes stay on only
    // for opaque drawing (texture alpha alone keeps them), and additive drawing gets black fog.
    void use_blend(bool additive, bool translucent, bool texture_alpha, bool multiply);
    void use_smooth_shading(bool on);
    void use_no_texture();
    // Turns 2D texturing on and binds the texture with its environment mode.
    void use_texture(const texture_c* texture, bool modulate);
    void use_identity_texture_matrix();
    // Rectangles in pixels with the origin at the top left, turned into GL's bottom-left ones. A
    // scissor box covering the whole screen switches the test off.
    void use_scissor(int32_t x, int32_t y, int32_t w, int32_t h);
    void use_viewport(int32_t x, int32_t y, int32_t w, int32_t h);
    // A texture that is going away: the cache must not take a later one at the same address for it.
    void forget_texture(const texture_c* texture);

    // The drawable's size, which turns top-left rectangles into GL's bottom-left ones.
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    int32_t scissor[4] = {-1, -1, -1, -1};
    int32_t viewport[4] = {-1, -1, -1, -1};
    float frustum[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // x scale, y scale, near, far
    float depth_scale = 0.0f;
    fog_c fog{};
    float point_size[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // far size, near size, near distance, far distance
    float line_width = -1.0f;
    const texture_c* bound_texture = nullptr;
    uint8_t caps = 0;
    uint8_t state[3] = {};

    // Shared by every context of the process, fetched by the first one that finds point parameters.
    static PFNGLPOINTPARAMETERFEXTPROC glPointParameterfEXT;
    static PFNGLPOINTPARAMETERFVEXTPROC glPointParameterfvEXT;

private:
    void set_state(state_bit_e bit, bool on);
};

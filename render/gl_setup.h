// One OpenGL context bound to one window's drawing surface, with what the context can do and the
// cached GL state through which every state change goes.
#pragma once

#include "render/gl.h"
#include "render/gl_window.h"
#include "scene/fog.h"

#include <cstdint>
#include <cstdio>

class gl_setup_c {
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

    gl_setup_c() = default;
    gl_setup_c(const gl_setup_c&) = delete;
    gl_setup_c& operator=(const gl_setup_c&) = delete;
    virtual ~gl_setup_c() = default;

    bool setup_pixel_format(gl_device_i* dc, int32_t wanted_color_bits, int32_t wanted_depth_bits,
                            int32_t wanted_stencil_bits);
    bool create_context();
    void delete_context();
    // A pending GL error is fatal.
    void check_error() const;
    void init_gl(bool use_extensions);
    void print_capabilities(std::FILE* stream) const;

    bool has_state(state_bit_e bit) const;

    // Unconditional setters: each issues its GL calls and records the state.
    void set_ortho();
    void set_identity_modelview();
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

    gl_device_i* hdc = nullptr;
    gl_context_t hglrc = nullptr;
    int32_t max_texture_size = 0;
    int32_t texture_units = 1;
    int32_t color_bits = 0;
    int32_t depth_bits = 0;
    int32_t stencil_bits = 0;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    int32_t scissor[4] = {-1, -1, -1, -1};
    int32_t viewport[4] = {-1, -1, -1, -1};
    float frustum[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // x scale, y scale, near, far
    float depth_scale = 0.0f;
    fog_c fog{};
    float point_size[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // far size, near size, near distance, far distance
    float line_width = -1.0f;
    uint8_t caps = 0;
    uint8_t state[3] = {};

    // Shared by every context of the process, fetched by the first one that finds point parameters.
    static PFNGLPOINTPARAMETERFEXTPROC glPointParameterfEXT;
    static PFNGLPOINTPARAMETERFVEXTPROC glPointParameterfvEXT;

private:
    void set_state(state_bit_e bit, bool on);
};

// Whether a GL_VERSION text starts with a version of 1.1 or newer.
bool gl_version_at_least_1_1(const char* version);

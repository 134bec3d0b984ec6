// One OpenGL context bound to one window's drawing surface: its pixel format, the context itself and
// what it can do (the capability probe and its report), and the state cache every state change goes
// through (gl_state_cache.h).
#pragma once

#include "render/gl_state_cache.h"
#include "render/gl_window.h"

#include <cstdint>
#include <ostream>
#include <string>

// The text a fatal report gives for a GL error code: GLU's words, or the code in hex where GLU has none.
std::string gl_error_text(unsigned code);

class gl_setup_c {
public:
    gl_setup_c() = default;
    gl_setup_c(const gl_setup_c&) = delete;
    gl_setup_c& operator=(const gl_setup_c&) = delete;
    virtual ~gl_setup_c() = default;

    bool setup_pixel_format(gl_surface_i* new_surface, int32_t wanted_color_bits, int32_t wanted_depth_bits,
                            int32_t wanted_stencil_bits);
    bool create_context();
    void delete_context();
    // A pending GL error is fatal.
    void check_error() const;
    // Probes the capabilities and puts every cached state item in its first state.
    void init_gl(bool use_extensions);
    void print_capabilities(std::ostream& out) const;

    gl_surface_i* surface = nullptr;
    gl_context_t context = nullptr;
    int32_t max_texture_size = 0;
    int32_t texture_units = 1;
    int32_t color_bits = 0;
    int32_t depth_bits = 0;
    int32_t stencil_bits = 0;
    // The context's state as it was last set; the capability probe fills its `caps`.
    gl_state_cache_c cache;
};

// Whether a GL_VERSION text starts with a version of 1.1 or newer.
bool gl_version_at_least_1_1(const char* version);

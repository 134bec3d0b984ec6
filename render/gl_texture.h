// The GL renderer's textures: a texture name of its context with what was uploaded into it, and the
// choices made when uploading.
#pragma once

#include "render/gl_renderer.h"

// How a texture is stored: bits per texel for accounting (0 when the graphics library chooses) and
// the internal format asked of the library.
struct texture_format_s {
    int32_t bits;
    GLint internal_format;
};

// The storage a packing choice (0 default, 1 best quality, 2 optimal, 3 smallest size) gives a
// picture with or without alpha.
texture_format_s texture_format(uint32_t packing, bool high_quality, bool alpha);

// Bytes of a texture's texels, every level of its mipmap chain down to 1 × 1 included.
size_t texture_memory_size(int32_t width, int32_t height, int32_t bits, bool mipmapped);

class gl_renderer_c::gl_texture_c : public texture_c {
public:
    enum flags_e : uint32_t {
        alpha = 1u << 0,
        mipmapped = 1u << 1,
    };

    // A new texture name of the current context, holding nothing yet.
    explicit gl_texture_c(gl_state_cache_c& cache);
    // The state cache forgets the texture before its name goes back to the library.
    ~gl_texture_c() override;
    void bind() const override;
    bool has_alpha() const override { return (texture_flags & alpha) != 0; }
    int32_t width() const override { return texture_width; }
    int32_t height() const override { return texture_height; }
    int32_t bits() const override { return texture_bits; }
    size_t memory_size() const override
    {
        return texture_memory_size(texture_width, texture_height, texture_bits, (texture_flags & mipmapped) != 0);
    }

    GLuint gl_name = 0;
    int32_t texture_width = 0;
    int32_t texture_height = 0;
    int32_t texture_bits = 0;
    uint32_t texture_flags = 0;

private:
    gl_state_cache_c& cache;
};

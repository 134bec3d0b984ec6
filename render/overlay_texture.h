// A texture whose picture its owner replaces every frame (the frame counter's text): an alpha map
// on a power-of-two texture that grows as needed, bound through the state cache so that the cache
// stays true.
#pragma once

#include "render/gl_setup.h"
#include "render/text_font.h"

class overlay_texture_c : public texture_c {
public:
    explicit overlay_texture_c(gl_setup_c& setup);
    ~overlay_texture_c() override;

    // Makes the bitmap the texture's picture, at its top left, and leaves the texture bound with
    // texturing on. False when the bitmap is empty or larger than the graphics library allows.
    bool upload(const text_bitmap_s& bitmap);

    void bind() const override;
    bool has_alpha() const override { return true; }
    int32_t width() const override { return texture_width; }
    int32_t height() const override { return texture_height; }
    int32_t bits() const override { return 8; }
    size_t memory_size() const override
    {
        return static_cast<size_t>(texture_width) * static_cast<size_t>(texture_height);
    }

private:
    gl_setup_c& setup;
    GLuint name = 0;
    int32_t texture_width = 0;
    int32_t texture_height = 0;
};

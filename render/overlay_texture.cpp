/*
 * Keeps one alpha texture for all uploads, enlarging it when a bitmap no longer fits and otherwise
 * overwriting its top left corner. Uploads bind through the shared state cache, which must forget
 * the texture before its name is deleted.
 */
#include "render/overlay_texture.h"

namespace {

// Gives the smallest power of two that is at least `size`: 300 gives 512, 256 stays 256.
int32_t power_of_two_above(int32_t size)
{
    int32_t power = 1;
    while (power < size)
        power *= 2;
    return power;
}

}  // namespace

overlay_texture_c::overlay_texture_c(gl_setup_c& setup_) : setup(setup_) { glGenTextures(1, &name); }

overlay_texture_c::~overlay_texture_c()
{
    setup.cache.forget_texture(this);
    glDeleteTextures(1, &name);
}

void overlay_texture_c::bind() const { glBindTexture(GL_TEXTURE_2D, name); }

bool overlay_texture_c::upload(const text_bitmap_s& bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > setup.max_texture_size ||
        bitmap.height > setup.max_texture_size)
        return false;
    setup.cache.use_texture(this, true);
    // Rows of single bytes are packed without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Neither side ever shrinks: after a 300 × 20 bitmap made the texture 512 × 32, one of 100 ×
    // 40 makes it 512 × 64.
    if (bitmap.width > texture_width || bitmap.height > texture_height) {
        texture_width = power_of_two_above(bitmap.width > texture_width ? bitmap.width : texture_width);
        texture_height = power_of_two_above(bitmap.height > texture_height ? bitmap.height : texture_height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, texture_width, texture_height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     nullptr);
        // Texels map one to one onto pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    // Texels outside the bitmap keep older content or are undefined, so drawing must stay within
    // the bitmap's size.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap.width, bitmap.height, GL_ALPHA, GL_UNSIGNED_BYTE,
                    bitmap.coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

#include "render/gl_texture.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "render/image/image.h"

#include <algorithm>

texture_format_s texture_format(uint32_t packing, bool high_quality, bool alpha)
{
    int32_t bits = 0;
    switch (packing) {
    case 1: bits = 24; break;
    case 2: bits = high_quality ? 24 : 16; break;
    case 3: bits = 16; break;
    default: break;
    }
    if (bits == 0)
        return {0, alpha ? GL_RGBA : GL_RGB};
    if (bits == 16)
        return {16, alpha ? GL_RGBA4 : GL_RGB5};
    // Eight bits a channel: with alpha that is four bytes a texel.
    return alpha ? texture_format_s{32, GL_RGBA8} : texture_format_s{24, GL_RGB8};
}

size_t texture_memory_size(int32_t width, int32_t height, int32_t bits, bool mipmapped)
{
    size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (mipmapped) {
        // Each level halves both sides, a side stopping at 1, until the 1 × 1 level: the chain GL keeps
        // for a mip-mapped texture. A count that ends once the shorter side would fall below 1 leaves
        // out the last levels of a texture that is not square.
        for (int32_t w = width, h = height; w > 1 || h > 1;) {
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
            texels += static_cast<size_t>(w) * static_cast<size_t>(h);
        }
    }
    return texels * static_cast<size_t>(bits / 8);
}

gl_renderer_c::gl_texture_c::gl_texture_c(gl_state_cache_c& cache_) : cache(cache_) { glGenTextures(1, &gl_name); }

gl_renderer_c::gl_texture_c::~gl_texture_c()
{
    cache.forget_texture(this);
    glDeleteTextures(1, &gl_name);
}

void gl_renderer_c::gl_texture_c::bind() const { glBindTexture(GL_TEXTURE_2D, gl_name); }

namespace {

bool power_of_two(int32_t size) { return size > 0 && (size & (size - 1)) == 0; }

void upload(const image_c& image, GLint internal_format, bool mipmap)
{
    const GLenum format = image.depth == -32 ? GL_RGBA : GL_RGB;
    if (mipmap)
        gluBuild2DMipmaps(GL_TEXTURE_2D, internal_format, image.width, image.height, format, GL_UNSIGNED_BYTE,
                          image.pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, internal_format, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                     image.pixels);
}

// The box of the texels whose red, green or blue is not zero.
texel_box_s lit_texels(const image_c& image)
{
    const int32_t step = image.bytes_per_pixel();
    texel_box_s box{image.width, image.height, -1, -1};
    for (int32_t y = 0; y < image.height; ++y) {
        const unsigned char* pixel = image.row(y);
        for (int32_t x = 0; x < image.width; ++x, pixel += step)
            if (pixel[0] | pixel[1] | pixel[2])
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), y};
    }
    return box.right < 0 ? texel_box_s{} : box;
}

}  // namespace

std::unique_ptr<texture_c> gl_renderer_c::create_texture(const char* key, const image_c& image, bool mipmap,
                                                         bool filter, bool high_quality)
{
    const int32_t limit = gl_setup_c::max_texture_size;
    if (!power_of_two(image.width) || !power_of_two(image.height) || image.width > limit || image.height > limit)
        fatal(module_z3n_gl, key, "Incorrect texture size!");
    // Only red-green-blue bytes, with or without alpha, go to the library as they are.
    if (image.depth != -24 && image.depth != -32)
        fatal(module_z3n_gl, key, "Unsupported color depth!");
    const bool alpha = image.depth == -32;
    const texture_format_s format =
        texture_format((flags & texture_packing_mask) >> texture_packing_shift, high_quality, alpha);

    std::unique_ptr<gl_texture_c> texture;
    {
        const error_c context(module_z3n_gl, key, error_oom_context);
        texture = std::make_unique<gl_texture_c>(cache);
    }
    glBindTexture(GL_TEXTURE_2D, texture->gl_name);
    // The binding changed behind the state cache's back: the next texture asked of it is bound anew.
    cache.bound_texture = nullptr;

    // Rows are bytes without padding, each followed by the picture's spare pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, image.width + image.modulo);
    upload(image, format.internal_format, mipmap);
    const GLenum error = glGetError();
    // A library that does not know the sized format gets the unsized one; the accounting stays.
    const bool refused = error == GL_INVALID_ENUM || error == GL_INVALID_VALUE;
    if (refused)
        upload(image, alpha ? GL_RGBA : GL_RGB, mipmap);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Any other error of the upload is reported here, since reading it has cleared it.
    if (error != GL_NO_ERROR && !refused)
        fatal(module_z3n_gl, "OpenGL", gl_error_text(error).c_str());

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    filter ? (mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                           : (mipmap ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST));
    check_error();

    texture->texture_width = image.width;
    texture->texture_height = image.height;
    texture->texture_bits = format.bits;
    texture->texture_flags = (alpha ? gl_texture_c::alpha : 0u) | (mipmap ? gl_texture_c::mipmapped : 0u);
    texture->lit = lit_texels(image);
    texture->lit_known = true;
    return texture;
}

/*
 * Decodes a PNG with libpng's simplified interface: the header first, then the pixels into a
 * buffer sized from it.
 */
#include "tests/support/png_picture.h"

#include <png.h>

picture_s read_png(const std::filesystem::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    picture_s picture;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // The format must be set before the size is computed: a 2 × 2 picture then takes 12 bytes.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        picture.rgb.clear();
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

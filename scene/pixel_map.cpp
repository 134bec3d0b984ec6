#include "scene/pixel_map.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/fsfile.h"
#include "fshell/illaccess.h"
#include "render/image/image.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Tile boundaries along one side: from 0, steps of the largest power of two not above `limit` that
// still fit, halving the step whenever it would pass the side.
std::vector<int32_t> boundaries(int32_t side, int32_t limit)
{
    int32_t step = limit > 0 ? limit : 1;
    while (step > side && step > 1)
        step /= 2;
    std::vector<int32_t> at{0};
    int32_t x = 0;
    while (x < side) {
        while (x + step > side)
            step /= 2;
        x += step;
        at.push_back(x);
    }
    return at;
}

}  // namespace

std::string pixel_map_c::picture_name(const char* given)
{
    std::string name = resolved_name(given);
    current_access()->size(name.c_str());
    return name;
}

pixel_map_c::pixel_map_c(const char* name, scene_c& scene, const char* image_name, bool additive_, float transparency_)
    : process_c(name), image(image_name), transparency(transparency_), additive(additive_ ? 1 : 0)
{
    if (!additive && transparency == 0.0f)
        scene.flags &= ~uint32_t(scene_clear_color_buffer);
}

void pixel_map_c::advance(renderer_c& renderer, scene_c&, camera_c&, float)
{
    if (renderer.width != screen_width || renderer.height != screen_height)
        rebuild(renderer);
}

void pixel_map_c::apply(renderer_c& renderer, scene_c&, camera_c&, float)
{
    if (tile_count > 0)
        renderer.draw_pixel_map(this);
}

void pixel_map_c::rebuild(renderer_c& renderer)
{
    screen_width = renderer.width;
    screen_height = renderer.height;
    // The old tiles leave the cache once nothing else holds them: a window resized again and again
    // would otherwise keep a screenful of textures for every size it passed through.
    std::vector<const texture_c*> old_textures;
    for (int32_t i = 0; i < tile_count; ++i)
        if (tiles[size_t(i)].texture && tiles[size_t(i)].texture->texture)
            old_textures.push_back(tiles[size_t(i)].texture->texture);
    tiles.reset();
    corners.reset();
    tile_count = 0;
    for (const texture_c* texture : old_textures)
        renderer.purge_unreferenced(texture);
    if (screen_width <= 0 || screen_height <= 0)
        return;

    const error_c context(module_z3n, name.c_str(), error_oom_context);
    const std::vector<int32_t> xs = boundaries(screen_width, renderer.max_texture_size());
    const std::vector<int32_t> ys = boundaries(screen_height, renderer.max_texture_size());
    const size_t columns = xs.size(), rows = ys.size();
    corners = std::make_unique<corner_s[]>(columns * rows);
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < columns; ++j)
            corners[i * columns + j] = {2.0f * float(xs[j]) / float(screen_width) - 1.0f,
                                        1.0f - 2.0f * float(ys[i]) / float(screen_height)};

    image_c picture = image_c::read(image.c_str(), -24);
    // A tile holds its piece of the picture as drawn on this screen: the key says which piece, so a
    // tile of another screen size, or of another pixel map of the same picture, is never taken for it.
    const std::string picture_key = current_access()->identity(resolved_name(image.c_str()).c_str()) + " (";
    const std::string screen_key = " of " + std::to_string(screen_width) + "x" + std::to_string(screen_height) + ")";
    if (picture.width != screen_width || picture.height != screen_height)
        picture.resize(screen_width, screen_height, image_c::keep_modulo, -0.5f);
    tiles = std::make_unique<rectangle_c[]>((columns - 1) * (rows - 1));
    for (size_t i = 0; i + 1 < rows; ++i) {
        for (size_t j = 0; j + 1 < columns; ++j) {
            const int32_t w = xs[j + 1] - xs[j], h = ys[i + 1] - ys[i];
            image_c tile(w, h, -24, 0, image.c_str());
            tile.copy_from(image_c(picture, xs[j], ys[i], w, h));
            const std::string key = picture_key + std::to_string(tile_count + 1) + ": " + std::to_string(w) + "x" +
                                    std::to_string(h) + " at " + std::to_string(xs[j]) + "," + std::to_string(ys[i]) +
                                    screen_key;
            rectangle_c& r = tiles[size_t(tile_count++)];
            r.texture = renderer.texture_from_image(key.c_str(), tile, false, false, true);
            r.corner[0] = &corners[i * columns + j];
            r.corner[1] = &corners[i * columns + j + 1];
            r.corner[2] = &corners[(i + 1) * columns + j + 1];
            r.corner[3] = &corners[(i + 1) * columns + j];
        }
    }
}

void pixel_map_c::dump_info(std::ostream& out) const
{
    out << "PIXEL MAP \"" << name.c_str() << "\"\nImage \"" << image.c_str() << "\"\nMaps: " << tile_count
        << "\nScreen Size: " << screen_width << "x" << screen_height << '\n';
    if (additive)
        out << "Additive\n";
    if (transparency != 0.0f)
        out << "Transparency: " << transparency << '\n';
}

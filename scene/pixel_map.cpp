#include "scene/pixel_map.h"

#include "core/error.h"
#include "render/image/image.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <cstdio>
#include <ostream>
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

} // namespace

pixel_map_c::pixel_map_c(const char* name, scene_c& scene, const char* image_name, bool additive_,
                         float transparency_)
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
    tiles.reset();
    corners.reset();
    tile_count = 0;
    if (screen_width <= 0 || screen_height <= 0)
        return;

    const error_c context("Z3N", name.c_str(), error_oom_context);
    const std::vector<int32_t> xs = boundaries(screen_width, renderer.max_texture_size());
    const std::vector<int32_t> ys = boundaries(screen_height, renderer.max_texture_size());
    const size_t columns = xs.size(), rows = ys.size();
    corners = std::make_unique<corner_s[]>(columns * rows);
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < columns; ++j)
            corners[i * columns + j] = {2.0f * float(xs[j]) / float(screen_width) - 1.0f,
                                        1.0f - 2.0f * float(ys[i]) / float(screen_height)};

    image_c picture = image_c::read(image.c_str(), -24);
    if (picture.width != screen_width || picture.height != screen_height)
        picture.resize(screen_width, screen_height, image_c::keep_modulo, -0.5f);
    tiles = std::make_unique<rectangle_c[]>((columns - 1) * (rows - 1));
    for (size_t i = 0; i + 1 < rows; ++i) {
        for (size_t j = 0; j + 1 < columns; ++j) {
            const int32_t w = xs[j + 1] - xs[j], h = ys[i + 1] - ys[i];
            image_c tile(w, h, -24, 0, image.c_str());
            tile.copy_from(image_c(picture, xs[j], ys[i], w, h));
            char key[300];
            std::snprintf(key, sizeof key, "%s (%u)", image.c_str(), unsigned(tile_count + 1));
            rectangle_c& r = tiles[size_t(tile_count++)];
            r.texture = renderer.texture_from_image(key, tile, false, false, true);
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

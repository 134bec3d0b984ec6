// A pixel map's tiles drawn over the screen with its transparency, replacing or adding.
#include "render/image/image.h"
#include "scene/pixel_map.h"
#include "tests/draw/drawing_fixture.h"

#include <gtest/gtest.h>

namespace {

using pixel_map_drawing = drawing_test;

// Builds a pixel map by hand from two solid-colour tiles, red on the left and green on the right,
// draws it over a blue screen and reads pixels back. Each case makes a new map with its own
// blending and transparency, while the two source images are shared by all cases. Corners, tiles
// and textures must be in place before the draw call.
image_c plain(uint8_t r, uint8_t g, uint8_t b)
{
    image_c image(2, 2, -24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            image.row(y)[3 * x] = r;
            image.row(y)[3 * x + 1] = g;
            image.row(y)[3 * x + 2] = b;
        }
    return image;
}

}  // namespace

TEST_F(pixel_map_drawing, tiles_cover_their_halves_of_the_screen_at_the_maps_transparency)
{
    struct case_s {
        const char* what;
        bool additive;
        float transparency;
        rgb_s left;
        rgb_s right;
    };
    // Transparency 0 is opaque. At 0.5, red over blue gives 255 * 0.5 = 127.5 in both channels,
    // hence 128 and a tolerance of 1.
    const case_s cases[] = {
        {"opaque", false, 0.0f, {255, 0, 0}, {0, 255, 0}},
        {"half transparent over blue", false, 0.5f, {128, 0, 128}, {0, 128, 128}},
        {"added to blue", true, 0.0f, {255, 0, 255}, {0, 255, 255}},
    };
    image_c red = plain(255, 0, 0);
    image_c green = plain(0, 255, 0);
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        pixel_map_c map("Map", scene, "picture.png", c.additive, c.transparency);
        map.corners = std::make_unique<pixel_map_c::corner_s[]>(6);
        // Two rows of three, top row first, in coordinates from -1 to 1 with y upwards; x = 0 is
        // the seam.
        const pixel_map_c::corner_s at[6] = {{-1, 1}, {0, 1}, {1, 1}, {-1, -1}, {0, -1}, {1, -1}};
        std::copy(at, at + 6, map.corners.get());
        map.tiles = std::make_unique<pixel_map_c::rectangle_c[]>(2);
        map.tile_count = 2;
        map.tiles[0].texture = renderer->texture_from_image("Red", red, false, false, true);
        map.tiles[1].texture = renderer->texture_from_image("Green", green, false, false, true);
        for (int t = 0; t < 2; ++t) {
            // Tiles point into the map's corner array, so it must not be reallocated afterwards.
            // Tile 0 takes corners 0, 1, 4, 3 and tile 1 takes 1, 2, 5, 4, clockwise from the top
            // left, sharing 1 and 4.
            const pixel_map_c::corner_s* row0 = &map.corners[t];
            const pixel_map_c::corner_s* row1 = &map.corners[3 + t];
            map.tiles[t].corner[0] = row0;
            map.tiles[t].corner[1] = row0 + 1;
            map.tiles[t].corner[2] = row1 + 1;
            map.tiles[t].corner[3] = row1;
        }
        // Without a new clear, the blended cases would mix with the previous case's picture.
        renderer->clear({0, 0, 1}, true, true, false);
        renderer->draw_pixel_map(&map);
        // Opposite corners of the left half; columns 31 and 32 pin the seam from both sides.
        for (const auto& [x, y] : {std::pair{0, 0}, {31, 47}}) {
            const rgb_s seen = pixel(x, y);
            EXPECT_NEAR(seen.r, c.left.r, 1);
            EXPECT_NEAR(seen.g, c.left.g, 1);
            EXPECT_NEAR(seen.b, c.left.b, 1);
        }
        for (const auto& [x, y] : {std::pair{32, 0}, {63, 47}}) {
            const rgb_s seen = pixel(x, y);
            EXPECT_NEAR(seen.r, c.right.r, 1);
            EXPECT_NEAR(seen.g, c.right.g, 1);
            EXPECT_NEAR(seen.b, c.right.b, 1);
        }
    }
}

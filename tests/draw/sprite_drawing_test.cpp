// Sprites and lens flares drawn by the GL renderer offscreen and read back: the picture on the square
// the right way up, the dissolve, and a flare hidden by a nearer object or drawn over it.
#include "render/image/flare_def.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "scene/flare.h"
#include "tests/draw/drawing_fixture.h"

#include <gtest/gtest.h>

namespace {

using sprite_drawing = drawing_test;

// Two by two pixels: red, green on top; blue, white below.
image_c four_colours()
{
    image_c image(2, 2, -24);
    const unsigned char top[6] = {255, 0, 0, 0, 255, 0};
    const unsigned char bottom[6] = {0, 0, 255, 255, 255, 255};
    std::copy(top, top + 6, image.row(0));
    std::copy(bottom, bottom + 6, image.row(1));
    return image;
}

} // namespace

TEST_F(sprite_drawing, a_sprite_shows_its_picture_upright_facing_the_camera_and_dissolves)
{
    image_c picture = four_colours();
    sprite_c sprite("Sprite");
    sprite.map = renderer->texture_from_image("Four", picture, false, false, false);
    draw({&sprite}, {0, 0, 0});
    // The square of side 2 at z = 0 covers about 15 by 15 pixels around the middle.
    EXPECT_EQ(pixel(28, 20), (rgb_s{255, 0, 0}));
    EXPECT_EQ(pixel(35, 20), (rgb_s{0, 255, 0}));
    EXPECT_EQ(pixel(28, 27), (rgb_s{0, 0, 255}));
    EXPECT_EQ(pixel(35, 27), (rgb_s{255, 255, 255}));
    EXPECT_EQ(pixel(20, 24), (rgb_s{0, 0, 0}));
    // Its own heading turns the square before it is set facing the camera: half round, it is seen from behind.
    sprite.rotation.heading = 3.14159265f;
    draw({&sprite}, {0, 0, 0});
    EXPECT_EQ(pixel(28, 20), (rgb_s{0, 255, 0}));
    EXPECT_EQ(pixel(35, 27), (rgb_s{0, 0, 255}));
    sprite.rotation.heading = 0.0f;

    sprite.dissolve = 0.5f;
    draw({&sprite}, {0, 0, 0});
    const rgb_s half = pixel(28, 20);
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_EQ(half.g, 0);
    sprite.map.reset();
}

TEST_F(sprite_drawing, a_flare_that_hides_behind_objects_is_hidden_by_a_nearer_one_and_shown_beside_it)
{
    material_c red;
    red.color = {1, 0, 0};
    mesh_c& wall = square(red);
    wall.flags &= ~object_lit;

    flare_def_s glow;
    glow.color = 0xFFFFFF;
    glow.ring_size = 0.0f;
    flare_c flare("Flare");
    flare.map = renderer->flare_texture(glow, 64, "glow");
    flare.intensity = 0.5f;

    struct case_s {
        const char* what;
        uint32_t flags;
        int x;      // the pixel column the flare's centre is seen at, five units behind the wall
        bool seen;  // its white centre in that pixel
    } cases[] = {
        {"behind the wall", flare_fade_behind_objects, 32, false},
        {"beside the wall", flare_fade_behind_objects, 56, true},
        {"behind the wall, glowing behind objects", flare_glow_behind_objects, 32, false},
        {"beside the wall, glowing behind objects", flare_glow_behind_objects, 56, true},
        {"behind the wall, drawn over everything", 0, 32, true},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        flare.flags = (flare.flags & ~(flare_fade_behind_objects | flare_glow_behind_objects | sprite_depth_test)) |
                      c.flags;
        flare.position = on_pixel(c.x, 24, 5.0f);
        draw({&wall, &flare}, {0, 0, 0});
        const rgb_s centre = pixel(c.x, 24);
        if (c.seen) {
            EXPECT_GT(centre.g, 150) << centre;
            EXPECT_GT(centre.b, 150) << centre;
        } else {
            EXPECT_EQ(centre, (rgb_s{255, 0, 0}));
        }
        // Where the flare is seen, its glow fades outwards.
        if (c.seen) {
            EXPECT_LT(pixel(c.x, 24 + 6).b, centre.b - 50);
        }
    }
    flare.map.reset();
}

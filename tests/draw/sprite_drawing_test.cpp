// Sprites and lens flares drawn by the GL renderer offscreen and read back: the picture on the square
// the right way up, the dissolve, a flare hidden by a nearer object or drawn over it, and emitters of
// both: their particles on the screen, where they are born and how they fade.
#include "render/image/flare_def.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "scene/emitter.h"
#include "scene/flare.h"
#include "tests/draw/drawing_fixture.h"
#include "tests/render/gl_call_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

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

class emitter_drawing : public drawing_test {
protected:
    struct lit_s {
        int level;       // the brightest channel
        float distance;  // from the middle of the screen, in pixels
    };
    std::vector<lit_s> lit_pixels() const
    {
        std::vector<lit_s> lit;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const rgb_s seen = pixel(x, y);
                const int level = std::max({seen.r, seen.g, seen.b});
                if (level > 0)
                    lit.push_back({level, std::hypot(x + 0.5f - width / 2.0f, y + 0.5f - height / 2.0f)});
            }
        return lit;
    }
    // How many pixels of the middle row are brighter than a quarter.
    int middle_row_width() const
    {
        int count = 0;
        for (int x = 0; x < width; ++x) {
            const rgb_s seen = pixel(x, height / 2);
            count += std::max({seen.r, seen.g, seen.b}) > 64;
        }
        return count;
    }
};

// An explosion at z = 30 whose particles stand still for the one second they live.
void still_explosion(emitter_c& emitter, uint32_t flags, float radius)
{
    emitter.flags |= emitter_explosion | flags;
    emitter.position = {0, 0, 30};
    emitter.spawn_radius = radius;
    emitter.lifetime_min = emitter.lifetime_max = 1.0f;
    emitter.half_gravity = 0.0f;
}

}  // namespace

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
        flare.flags =
            (flare.flags & ~(flare_fade_behind_objects | flare_glow_behind_objects | sprite_depth_test)) | c.flags;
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

TEST_F(emitter_drawing, sprite_particles_appear_on_their_disc_and_dissolve_with_age)
{
    image_c white(2, 2, -24);
    std::fill(white.row(0), white.row(0) + 2 * white.stride(), 255);
    auto dot = std::make_unique<sprite_c>("Dot");
    dot->map = renderer->texture_from_image("White", white, false, false, false);
    emitter_c sparks("Sparks");
    still_explosion(sparks, emitter_dissolving, 8.0f);
    sparks.set_particles(40, std::move(dot));

    // All are born on the first frame, on a disc of radius 8 facing the camera 40 away, where a unit
    // is 1.92 pixels: within 8 units of the middle, and half a square's diagonal more.
    draw({&sparks}, {0, 0, 0}, 0.0f);
    std::vector<lit_s> lit = lit_pixels();
    ASSERT_FALSE(lit.empty());
    float farthest = 0.0f;
    for (const lit_s& p : lit) {
        EXPECT_EQ(p.level, 255);
        farthest = std::max(farthest, p.distance);
    }
    EXPECT_LE(farthest, (8.0f + std::sqrt(2.0f)) * 1.92f + 1.0f);
    EXPECT_GT(farthest, 8.0f);  // a disc, not a point

    // Half way through their lives they are half dissolved: a pixel under one particle is half white,
    // and one under more is lighter.
    draw({&sparks}, {0, 0, 0}, 0.5f);
    lit = lit_pixels();
    ASSERT_FALSE(lit.empty());
    const auto dimmest =
        std::min_element(lit.begin(), lit.end(), [](const lit_s& a, const lit_s& b) { return a.level < b.level; });
    EXPECT_NEAR(dimmest->level, 128, 1);

    // After their one second nothing is left.
    draw({&sparks}, {0, 0, 0}, 1.5f);
    EXPECT_TRUE(lit_pixels().empty());
}

TEST_F(emitter_drawing, flare_particles_shrink_as_they_fade)
{
    flare_def_s glow;
    glow.color = 0xFFFFFF;
    glow.ring_size = 0.0f;
    auto spark = std::make_unique<flare_c>("Spark");
    spark->map = renderer->flare_texture(glow, 64, "spark.flr");
    emitter_c sparks("Sparks");
    still_explosion(sparks, emitter_fading, 0.0f);
    sparks.set_particles(1, std::move(spark));
    scene.flare_intensity = 3.0f;

    // Born at 0 in the middle of the screen; its intensity, which is its size, falls from 1 to 0.
    const auto width_at = [&](float time) {
        draw({&sparks}, {0, 0, 0}, time);
        return middle_row_width();
    };
    const int born = width_at(0.0f), quarter_gone = width_at(0.25f), three_quarters_gone = width_at(0.75f);
    EXPECT_GT(born, 16);
    EXPECT_NEAR(quarter_gone, born * 0.75f, 2.0f);
    EXPECT_NEAR(three_quarters_gone, born * 0.25f, 2.0f);
    EXPECT_GT(three_quarters_gone, 0);
    EXPECT_EQ(width_at(1.25f), 0);
}

// An additive sprite magnified on the screen is drawn only where its picture is not black: the pixels
// are those of the whole square, however it is turned, stretched or cut by the screen's edge, and
// wherever the lit texels lie in the picture.
TEST_F(sprite_drawing, a_magnified_additive_sprite_is_scissored_to_its_lit_texels_with_the_same_pixels)
{
    material_c red;
    red.color = {0.5f, 0, 0};
    mesh_c& wall = square(red);
    wall.flags &= ~object_lit;
    wall.scale = {40, 40, 1};

    // The two kinds: a flare's small glow in the middle of its picture, and a sprite whose lit patch
    // lies towards its top right.
    flare_def_s glow;
    glow.color = 0x80FFC0;
    glow.glow_size = 0.5f;
    glow.ring_size = 0.0f;
    flare_c flare("Flare");
    std::unique_ptr<static_map_c> flare_map = renderer->flare_texture(glow, 16, "glow");
    texture_c& flare_texture = *flare_map->texture;
    flare.map = std::move(flare_map);
    flare.intensity = 1.6f;

    image_c patch(16, 16, -24);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                patch.row(y)[3 * x + c] = x >= 9 && x <= 12 && y >= 3 && y <= 5 ? uint8_t(60 + 40 * c) : 0;
    sprite_c sprite("Patch");
    sprite.flags |= sprite_additive;
    std::unique_ptr<static_map_c> sprite_map = renderer->texture_from_image("Patch", patch, true, true, false);
    texture_c& sprite_texture = *sprite_map->texture;
    sprite.map = std::move(sprite_map);

    const auto frame = [&] {
        std::vector<unsigned char> rgba(4 * width * height);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    struct case_s {
        const char* what;
        sprite_c& sprite;
        texture_c& texture;
        int x, y;  // the pixel the square's centre is seen at
        float rotation;
        float distortion;
        int lit_x, lit_y;  // a pixel its lit texels reach
    } cases[] = {
        {"a flare in the middle", flare, flare_texture, 32, 24, 0.0f, 1.0f, 32, 24},
        {"a flare turned and stretched", flare, flare_texture, 30, 22, 0.7f, 1.6f, 30, 22},
        {"a flare cut by the screen's edge", flare, flare_texture, 58, 4, 0.3f, 1.0f, 58, 4},
        {"a sprite with its lit patch off the middle", sprite, sprite_texture, 32, 24, 0.0f, 1.0f, 42, 8},
    };
    ASSERT_TRUE(flare_texture.lit_known);
    EXPECT_EQ((std::array{sprite_texture.lit.left, sprite_texture.lit.top, sprite_texture.lit.right,
                          sprite_texture.lit.bottom}),
              (std::array{9, 3, 12, 5}));
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        c.sprite.position = on_pixel(c.x, c.y, -7.5f);
        if (flare_c* turned = dynamic_cast<flare_c*>(&c.sprite)) {
            turned->position = on_pixel(c.x, c.y, -2.0f);
            turned->flare_rotation = c.rotation;
            turned->distortion = c.distortion;
        }
        c.texture.lit_known = true;
        reset_gl_calls();
        draw({&wall, &c.sprite}, {0, 0, 0});
        EXPECT_GE(gl_calls()["glScissor"], 1);
        const std::vector<unsigned char> scissored = frame();
        const rgb_s lit = pixel(c.lit_x, c.lit_y);
        EXPECT_GT(lit.g, 20) << lit;

        c.texture.lit_known = false;
        draw({&wall, &c.sprite}, {0, 0, 0});
        EXPECT_TRUE(scissored == frame());
        c.texture.lit_known = true;
    }
    flare.map.reset();
    sprite.map.reset();
}

// Dots drawn by the GL renderer offscreen: each lands on its pixel in its colour; and the floors of
// a dot cloud's construction.
#include "scene/dots.h"
#include "tests/draw/drawing_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using dots_drawing = drawing_test;

}  // namespace

TEST_F(dots_drawing, each_dot_lands_on_its_pixel_in_its_colour)
{
    // One pixel at every distance: far and near sizes are one screen row.
    dots_c dots("Stars", 3, 1.0f, 100.0f, 1.0f / height, 1.0f / height, 1.0f, 100.0f);
    dots.dots[0] = {on_pixel(10, 12), {1, 0, 0}};
    dots.dots[1] = {on_pixel(50, 40), {0, 1, 0}};
    dots.dots[2] = {on_pixel(32, 5, 20.0f), {1, 1, 1}};  // farther away, on the same kind of pixel
    renderer->clear({0, 0, 0}, true, true, false);
    const float full[4] = {0, 0, 1, 1};
    renderer->set_viewport_rect(full);
    camera.transform();
    camera.set_projection(*renderer);
    renderer->draw_dots(&dots, &camera);

    EXPECT_EQ(pixel(10, 12), (rgb_s{255, 0, 0}));
    EXPECT_EQ(pixel(50, 40), (rgb_s{0, 255, 0}));
    EXPECT_EQ(pixel(32, 5), (rgb_s{255, 255, 255}));
    for (const auto& [x, y] : {std::pair{9, 12}, {11, 12}, {10, 11}, {10, 13}, {49, 40}, {32, 6}})
        EXPECT_EQ(pixel(x, y), (rgb_s{0, 0, 0})) << x << ", " << y;
    GLfloat size = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_FLOAT_EQ(size, std::sqrt(0.5f));  // square points are drawn at 1/√2 of the asked size
}

TEST(dots, pairs_are_stored_smaller_first_with_their_floors_and_no_dots_is_fatal)
{
    const dots_c dots("Cloud", 2, 50.0f, 0.5f, 0.02f, 0.0f, 30.0f, -4.0f);
    EXPECT_EQ(dots.clip_near, 1.0f);
    EXPECT_EQ(dots.clip_far, 50.0f);
    EXPECT_EQ(dots.size_far, 0.00001f);
    EXPECT_EQ(dots.size_near, 0.02f);
    EXPECT_EQ(dots.distance_near, 1.0f);
    EXPECT_EQ(dots.distance_far, 30.0f);
    EXPECT_FATAL(dots_c("Empty", 0, 1, 2, 0.1f, 0.1f, 1, 2), "Z3N", "Empty", "Invalid number of dots!");
}

// kesto-capture of a scene with a light's lens flare in front of the camera: the glow is centred
// where the light is seen.
#include "render/image/image.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(kesto_capture_flare, a_lights_lens_flare_glows_centred_on_the_light)
{
    scratch_dir_c scratch;
    // The lamp is 20 units ahead of the camera, 2 to the right and 1 up.
    scratch.write("show/scenes/lamp.scn", "SCENE\nAddCamera Cam\nCameraPosition Cam {0 0 -10}\n"
                                          "AddLight Lamp POINT\nLightPosition Lamp {2 1 10}\n"
                                          "LoadObject Lamp.Flare lamp.flr\nObjectParent Lamp.Flare Lamp\n");
    scratch.write("show/scenes/lamp.flr", "FLARE\nMapSize 128\nColor {1 0.9 0.6}\nGlow POWER=8\nIntensity 0.3\n");
    scratch.write("show/show.dem",
                  "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject Lamp SCENE scenes/lamp.scn\n"
                  "Renderer.Lamp.AddEvent Play PLAY\nWaitFor 10\n");
    const std::string out = (scratch.path() / "OUT").string();
    const command_result_s run = run_command(std::string(KESTO_BINARY_DIR) +
                                             "/kesto-capture --size 160x120 --fps 10 "
                                             "--seconds 0.1 --frames '" +
                                             out + "' '" + (scratch.path() / "show").string() + "' show.dem 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    const image_c frame = image_c::read((out + "/frame-000000.png").c_str(), -24);
    ASSERT_EQ(frame.width, 160);
    ASSERT_EQ(frame.height, 120);

    // Where the camera (zoom 3.2, a 4:3 picture) sees the lamp, in pixels from the top left.
    const double lamp_x = 80.0 + 80.0 * (2.0 / 20.0) * 3.2 * 0.75;
    const double lamp_y = 60.0 - 60.0 * (1.0 / 20.0) * 3.2;
    // The glow's centre: the brightness-weighted middle of the picture, over a black background.
    double sum = 0, sum_x = 0, sum_y = 0;
    int brightest = 0, brightest_x = 0, brightest_y = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const unsigned char* p = frame.row(y) + 3 * x;
            const int level = p[0] + p[1] + p[2];
            sum += level;
            sum_x += level * (x + 0.5);
            sum_y += level * (y + 0.5);
            if (level > brightest) {
                brightest = level;
                brightest_x = x;
                brightest_y = y;
            }
        }
    ASSERT_GT(sum, 0) << "nothing was drawn";
    EXPECT_NEAR(sum_x / sum, lamp_x, 0.75);
    EXPECT_NEAR(sum_y / sum, lamp_y, 0.75);
    EXPECT_LE(std::abs(brightest_x + 0.5 - lamp_x), 1.0);
    EXPECT_LE(std::abs(brightest_y + 0.5 - lamp_y), 1.0);
    // White in the middle, dark at the picture's corners.
    EXPECT_GT(brightest, 3 * 200);
    for (const auto& [x, y] : {std::pair{0, 0}, {159, 0}, {0, 119}, {159, 119}})
        EXPECT_EQ(frame.row(y)[3 * x] + frame.row(y)[3 * x + 1] + frame.row(y)[3 * x + 2], 0) << x << ", " << y;
}

// The screen processes drawn by the GL renderer: the colour of the picture at chosen scene times,
// a pixel map's texels and a grid's picture of a plane.
#include "assets/grid.h"
#include "fshell/source.h"
#include "scene/pixel_map.h"
#include "scene/screen_processes.h"
#include "scene/starball.h"
#include "tests/draw/drawing_fixture.h"
#include "tests/render/gl_call_counter.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include <sys/resource.h>

namespace {

class process_drawing : public drawing_test {
protected:
    // The picture cleared to `under`, then `process` applied at scene time `time` with the camera placed.
    void apply(process_c& process, float time, const color_c& under) { apply(process, time, under, *renderer); }
    void apply(process_c& process, float time, const color_c& under, renderer_c& target)
    {
        target.clear(under, true, true, false);
        const float full[4] = {0, 0, 1, 1};
        target.set_viewport_rect(full);
        camera.transform();
        target.begin_scene(&scene, &camera);
        camera.set_projection(target);
        process.advance(target, scene, camera, time);
        process.apply(target, scene, camera, time);
    }
    // An 8 × 6 grid over the plane z = 5, 15 in front of the camera, where the screen spans
    // 12.5 × 9.375: the size of its map of four coloured quadrants.
    std::unique_ptr<grid_c> wall_grid(float fade_distance)
    {
        scratch_dir_c scratch;
        std::filesystem::copy_file(test_data("image/quadrants-2x2.png"), scratch.path() / "quadrants.png");
        scratch.write("wall.rto", "RTOBJECT\nPlane A=0 B=0 C=1 D=-5\nColorMap quadrants.png FILT=0 MIP=0\n"
                                  "Mapping PLANAR AXIS=Z SIZE={12.5 9.375 1}\n");
        source_c source{scratch.path().c_str()};
        return std::make_unique<grid_c>("Grid", *renderer, scene, "wall.rto", 8, 6, fade_distance);
    }
    void expect_pixel(int x, int y, rgb_s expected)
    {
        const rgb_s seen = pixel(x, y);
        EXPECT_NEAR(seen.r, expected.r, 1) << x << "," << y;
        EXPECT_NEAR(seen.g, expected.g, 1) << x << "," << y;
        EXPECT_NEAR(seen.b, expected.b, 1) << x << "," << y;
    }
};

}  // namespace

TEST_F(process_drawing, colour_processes_at_chosen_times)
{
    struct case_s {
        const char* what;
        std::unique_ptr<process_c> process;
        float time;
        color_c under;
        rgb_s expected;
    };
    const color_c white{1, 1, 1}, black{0, 0, 0}, red{1, 0, 0};
    case_s cases[] = {
        {"fade midpoint", std::make_unique<fade_c>("F", 2, 4, black, color_c{1, 0.5f, 0}), 3.0f, white, {128, 64, 0}},
        {"fade just past its end", std::make_unique<fade_c>("F", 2, 4, black, black), 4.001f, white, {255, 255, 255}},
        {"fade before its start", std::make_unique<fade_c>("F", 2, 4, black, black), 1.999f, white, {255, 255, 255}},
        {"fade of no length", std::make_unique<fade_c>("F", 2, 2, black, black), 2.0f, white, {255, 255, 255}},
        {"multiply by 0.5", std::make_unique<multiply_c>("M", color_c{0.5f, 0.5f, 0.5f}), 0.0f, white, {128, 128, 128}},
        {"blend halfway", std::make_unique<blend_c>("B", 0, 2, white, 0, 1), 1.0f, black, {128, 128, 128}},
        {"blend of equal alphas past them", std::make_unique<blend_c>("B", 0, 2, red, 0, 0), 1.0f, black, {255, 0, 0}},
        {"flash at its peak", std::make_unique<flash_c>("L", 1, 2, red, 0, 1), 1.0f, black, {255, 0, 0}},
        {"flash half before its peak", std::make_unique<flash_c>("L", 1, 2, red, 0, 1), 0.5f, black, {128, 0, 0}},
        {"flash past its end", std::make_unique<flash_c>("L", 1, 2, red, 0, 1), 2.01f, black, {0, 0, 0}},
    };
    for (case_s& c : cases) {
        SCOPED_TRACE(c.what);
        apply(*c.process, c.time, c.under);
        expect_pixel(0, 0, c.expected);
        expect_pixel(63, 47, c.expected);
    }
}

TEST_F(process_drawing, pixel_map_lays_the_picture_texel_for_texel_and_turns_off_the_colour_clear)
{
    source_c source{test_data("image").c_str()};
    pixel_map_c map("Map", scene, "quadrants-64x48.png", false, 0.0f);
    EXPECT_FALSE(scene.flags & scene_clear_color_buffer);
    apply(map, 0.0f, {0, 0, 0});
    for (const auto& [x, y, colour] : {std::tuple{0, 0, rgb_s{255, 0, 0}},
                                       {31, 23, {255, 0, 0}},
                                       {32, 0, {0, 255, 0}},
                                       {63, 23, {0, 255, 0}},
                                       {0, 24, {0, 0, 255}},
                                       {31, 47, {0, 0, 255}},
                                       {32, 24, {255, 255, 255}},
                                       {63, 47, {255, 255, 255}}})
        expect_pixel(x, y, colour);
    std::ostringstream dump;
    map.dump_info(dump);
    // 64 wide is one column; 48 high is rows of 32 and 16.
    EXPECT_EQ(dump.str(), "PIXEL MAP \"Map\"\nImage \"quadrants-64x48.png\"\nMaps: 2\nScreen Size: 64x48\n");

    // A new screen size remakes the tiles for it: 40 wide is columns of 32 and 8, each a texture of
    // its own piece, and the old tiles leave the cache.
    renderer->set_screen_size(40, 48);
    map.advance(*renderer, scene, camera, 0.0f);
    renderer->clear({0, 0, 0}, true, true, false);
    map.apply(*renderer, scene, camera, 0.0f);
    renderer->set_screen_size(width, height);
    const int32_t sizes[4][2] = {{32, 32}, {8, 32}, {32, 16}, {8, 16}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(map.tiles[i].texture->texture->width(), sizes[i][0]) << i;
        EXPECT_EQ(map.tiles[i].texture->texture->height(), sizes[i][1]) << i;
    }
    EXPECT_EQ(renderer->cache_count(), 4);
    // Drawn over the whole surface, the narrow right-hand tiles start at x 51: green above, white below.
    expect_pixel(53, 5, {0, 255, 0});
    expect_pixel(53, 40, {255, 255, 255});
    dump.str("");
    map.dump_info(dump);
    EXPECT_EQ(dump.str(), "PIXEL MAP \"Map\"\nImage \"quadrants-64x48.png\"\nMaps: 4\nScreen Size: 40x48\n");
    EXPECT_EQ(map.corners[1].x, 2.0f * 32.0f / 40.0f - 1.0f);
}

TEST_F(process_drawing, grid_shows_a_plane_facing_the_camera_through_its_planar_map)
{
    const std::unique_ptr<grid_c> made = wall_grid(0.0f);
    grid_c& grid = *made;
    EXPECT_FALSE(scene.flags & scene_clear_color_buffer);
    apply(grid, 0.0f, {0, 0, 0});
    for (const auto& [x, y, colour] :
         {std::tuple{8, 6, rgb_s{255, 0, 0}}, {56, 6, {0, 255, 0}}, {8, 42, {0, 0, 255}}, {56, 42, {255, 255, 255}}})
        expect_pixel(x, y, colour);
    // The middle ray meets the plane straight ahead.
    const grid_c::point_c& middle = grid.points[3 * 9 + 4];
    EXPECT_NEAR(middle.hit.x, 0.0f, 1e-4f);
    EXPECT_NEAR(middle.hit.y, 0.0f, 1e-4f);
    EXPECT_NEAR(middle.hit.z, 5.0f, 1e-4f);
    EXPECT_NEAR(grid.cells[0].vertex[0].u, 0.0f, 1e-3f);
    EXPECT_NEAR(grid.cells[0].vertex[0].v, 0.0f, 1e-3f);
}

// A grid fading with distance: brightest where the plane is nearest, each corner's shade carried to
// its pixels, the whole grid one draw of one array.
TEST_F(process_drawing, fading_grid_darkens_with_distance_in_one_draw)
{
    // At the plane's nearest point, 15 ahead, the shade is 1; at the corners, 16.91 away, 0.887.
    const std::unique_ptr<grid_c> grid = wall_grid(15.0f);
    reset_gl_calls();
    apply(*grid, 0.0f, {0, 0, 0});
    EXPECT_EQ(gl_calls()["glBegin"], 0);
    EXPECT_EQ(gl_calls()["glDrawArrays"], 1);
    EXPECT_LE(gl_calls()["glColor4f"], 1);
    // The white quadrant: next to the middle nearly full, at the far corner the corner's shade.
    const rgb_s middle = pixel(33, 25);
    const rgb_s corner = pixel(63, 47);
    EXPECT_GE(middle.r, 250);
    EXPECT_EQ(middle.r, middle.g);
    EXPECT_EQ(middle.r, middle.b);
    EXPECT_NEAR(corner.r, 226, 4);
    EXPECT_EQ(corner.r, corner.b);
    // The red quadrant stays red, as dark at its corner as the white.
    const rgb_s red_corner = pixel(0, 0);
    EXPECT_NEAR(red_corner.r, corner.r, 1);
    EXPECT_EQ(red_corner.g, 0);
    EXPECT_EQ(red_corner.b, 0);
}

TEST_F(process_drawing, star_ball_around_the_camera_shows_stars_of_its_colour_only)
{
    starball_c stars("Stars", 400, {0, 0, -10}, 8, 12, {0, 1, 0}, {0, 1, 0}, 0.05f, 0.05f);
    apply(stars, 0.0f, {0, 0, 0});
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const rgb_s seen = pixel(x, y);
            if (seen == rgb_s{0, 0, 0})
                continue;
            ++lit;
            EXPECT_EQ(seen.r, 0);
            EXPECT_EQ(seen.b, 0);
        }
    EXPECT_GT(lit, 10);
}

// The software GL driver allocates a frame's bins afresh for every frame: the heap keeps what it
// frees, so later frames of a full-screen grid fault in no new pages (without it, about 300 a frame).
TEST_F(process_drawing, frames_of_a_fine_grid_fault_in_no_fresh_memory)
{
    if (sanitized_build)
        GTEST_SKIP() << "the sanitizers' allocator keeps its own heap";
    offscreen_window_c screen(640, 480);
    windowed_gl_renderer_c screen_renderer(&screen, render_config_c{}, 0, 24, 0);
    scratch_dir_c scratch;
    std::filesystem::copy_file(test_data("image/quadrants-2x2.png"), scratch.path() / "quadrants.png");
    scratch.write("ball.rto", "RTOBJECT\nSphere R=40\nColorMap quadrants.png\nMapping SPHERICAL WWRAP=4 HWRAP=2\n"
                              "Transparency 0.5\n");
    source_c source{scratch.path().c_str()};
    grid_c grid("Grid", screen_renderer, scene, "ball.rto", 64, 48, 20.0f);
    const auto frame = [&] {
        apply(grid, 0.0f, {0, 0, 0}, screen_renderer);
        glFinish();
    };
    const auto minor_faults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    for (int warm_up = 0; warm_up < 5; ++warm_up)
        frame();
    const long before = minor_faults();
    for (int later = 0; later < 20; ++later)
        frame();
    EXPECT_LT(minor_faults() - before, 200);
}

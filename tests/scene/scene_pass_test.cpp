// The scene's frame pass: its fixed order, the clear flags, the animation clocks, a scene drawn as an
// object of another, the box around a scene's objects, the scene's dump; and the pixels of a pass in
// an offscreen context.
#include "core/error.h"
#include "scene/scene.h"
#include "tests/render/offscreen_renderer.h"
#include "tests/scene/scene_test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// A scene whose camera stands at z = −10 looking along +z.
struct camera_scene_s {
    // The scene's list takes over the new camera, and the pointer kept beside it lets the tests
    // reach that camera directly. It must not be used once cameras.destroy_all() has run.
    explicit camera_scene_s(const char* name = "Demo") : scene(name)
    {
        camera = new camera_c("Cam");
        camera->position = {0, 0, -10};
        scene.cameras.append(camera);
    }
    scene_c scene;
    camera_c* camera;
};

// A reflection map for tests that need no more than its presence, so binding it does nothing.
class map_stub_c : public map_c {
public:
    std::unique_ptr<map_c> clone() const override { return std::make_unique<map_stub_c>(); }
    void bind() const override {}
    bool has_alpha() const override { return false; }
};

}  // namespace

TEST(scene_pass, runs_in_its_fixed_order_and_clears_only_what_the_flags_ask)
{
    struct case_s {
        uint32_t clear_flags;
        const char* clear;  // the clear call, or none
    } cases[] = {
        {scene_clear_flags, "clear colour depth stencil"},
        {scene_clear_depth_buffer, "clear depth"},
        {scene_clear_color_buffer | scene_clear_stencil_buffer, "clear colour stencil"},
        {0, nullptr},
    };
    for (const case_s& c : cases) {
        call_log_t log;
        logging_renderer_c renderer(log);
        camera_scene_s s;
        // Swaps the clear bits for the case's own and keeps the scene's other flags, so the cases
        // differ in nothing but the clear call.
        s.scene.flags = (s.scene.flags & ~scene_clear_flags) | c.clear_flags;
        // The rectangles hold x, y, width and height as fractions of the screen. On 640 × 480 the
        // background starts at 0.5 × 640 = 320 and is 320 wide, which gives the scissor expected
        // below, and the viewport is 0.5 × 480 = 240 high. They differ so that a pass that mixed
        // them up would fail.
        s.scene.background_rect[0] = 0.5f;
        s.scene.background_rect[2] = 0.5f;
        s.scene.viewport_rect[3] = 0.5f;
        s.scene.pre_processes.append(new logging_process_c("Pre", log));
        s.scene.post_processes.append(new logging_process_c("Post", log));
        s.scene.objects.append(new logging_object_c("A", log));
        s.scene.objects.append(new logging_object_c("B", log));
        s.scene.finish_load();

        EXPECT_TRUE(s.scene.render(renderer, nullptr, 2.5f));
        // The scissor is expected in the case without clear flags too: it does not depend on a
        // clear following it.
        call_log_t expected = {"scissor 320 0 320 480"};
        if (c.clear)
            expected.push_back(c.clear);
        // Nothing visible: the processes run all the same.
        expected.insert(expected.end(), {"viewport 0 0 640 240", "begin_scene", "apply Pre 2.500000", "prepare A 0",
                                         "prepare B 0", "draw_visible", "apply Post 2.500000"});
        // Comparing the whole log catches an extra call as well as a wrong order, such as an
        // object prepared before begin_scene or Post applied before draw_visible.
        EXPECT_EQ(log, expected);
        // The camera has its projection from the viewport just set.
        EXPECT_FLOAT_EQ(s.camera->scale_y, 1.0f / 3.2f);
        // The view matrix brings the world into the camera's space, so an unturned camera at z =
        // −10 shifts it by +10.
        EXPECT_FLOAT_EQ(s.camera->view_matrix.t.z, 10.0f);
    }
}

TEST(scene_pass, every_clock_runs_each_frame_and_one_that_ended_ends_the_pass)
{
    call_log_t log;
    logging_renderer_c renderer(log);
    camera_scene_s s;
    std::vector<float> once, looping;
    add_clock(s.scene, 2, false, once);
    add_clock(s.scene, 4, true, looping);
    s.scene.ambient_color = {1, 0.5f, 0};
    s.scene.ambient_intensity = 0.5f;
    // The time given to render is a point in time, not a step: the later call at 6 puts the
    // looping clock at 6 − 4 = 2, where adding the two calls up would give 7 − 4 = 3.
    EXPECT_TRUE(s.scene.render(renderer, nullptr, 1.0f));
    // The pass multiplies colour by intensity: green is 0.5 × 0.5.
    EXPECT_EQ(s.scene.ambient.g, 0.25f);
    // The clock that ended comes first: the one after it still runs (6 wraps to 2).
    EXPECT_FALSE(s.scene.render(renderer, nullptr, 6.0f));
    EXPECT_EQ(once, (std::vector<float>{1, 2}));
    EXPECT_EQ(looping, (std::vector<float>{1, 2}));
    // The duration is that of the longer clock, 4 frames at one per second, and looping does not
    // make it endless.
    EXPECT_EQ(s.scene.duration(), 4.0f);

    // Time 5 lies past the end of both clocks, so the two results below differ by the repeat
    // setting alone.
    s.scene.set_repeat(true);
    EXPECT_TRUE(s.scene.render(renderer, nullptr, 5.0f));
    s.scene.set_repeat(false);
    EXPECT_FALSE(s.scene.render(renderer, nullptr, 5.0f));
}

TEST(scene_pass, a_scene_inside_a_scene_is_culled_as_one_box_and_hands_its_result_to_its_objects)
{
    struct case_s {
        // Ten units ahead, the right edge of the view lies at about 10 × 4/3 / 3.2 = 4.2. At x = 4
        // the box reaches from 3 to 5 and crosses it. A clip value of 127 has its seven low bits
        // set, and 123 is 127 − 4.
        float x;           // where the inner scene stands
        const char* seen;  // how its object is prepared, or none when the box is culled
    } cases[] = {
        {0.0f, "prepare Thing 127"},  // wholly inside: its objects test no plane
        {4.0f, "prepare Thing 123"},  // across the right plane: that bit stays clear
        {100.0f, nullptr},
    };
    for (const case_s& c : cases) {
        call_log_t log;
        logging_renderer_c renderer(log);
        camera_scene_s outer("Outer");
        auto* inner = new scene_c("Inner");
        inner->objects.append(new logging_object_c("Thing", log, {-1, -1, -1}, {1, 1, 1}));
        // The inner scene takes its box from its objects here, so Thing has to be in the list
        // first. The position set afterwards moves that box without changing its corners.
        inner->finish_load();
        inner->position = {c.x, 0, 0};
        outer.scene.objects.append(inner);
        outer.scene.finish_load();
        outer.scene.render(renderer, nullptr, 0.0f);
        // For the culled case the search is for an empty string, which matches no log entry, so
        // `prepared` comes out false.
        const bool prepared = std::find(log.begin(), log.end(), std::string(c.seen ? c.seen : "")) != log.end();
        EXPECT_EQ(prepared, c.seen != nullptr) << c.x;
        // One scissor, clear, viewport, begin_scene and draw_visible make five entries, and a
        // prepared object makes six. A sixth entry in the culled case, or a seventh in the others,
        // would mean the inner scene ran a pass of its own.
        EXPECT_EQ(log.size(), c.seen ? 6u : 5u) << c.x;
    }
}

TEST(scene_pass, a_scene_inside_a_scene_whose_clock_ended_stays_hidden)
{
    call_log_t log;
    logging_renderer_c renderer(log);
    camera_scene_s outer("Outer");
    auto* inner = new scene_c("Inner");
    inner->objects.append(new logging_object_c("Thing", log, {-1, -1, -1}, {1, 1, 1}));
    std::vector<float> frames;
    add_clock(*inner, 2, false, frames);
    inner->finish_load();
    outer.scene.objects.append(inner);
    outer.scene.finish_load();

    outer.scene.render(renderer, nullptr, 1.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "prepare Thing 127"), 1);
    // At 3 the clock is past its last frame: it is evaluated once more, at 2, and the inner scene
    // loses its visible flag before its object is prepared.
    outer.scene.render(renderer, nullptr, 3.0f);
    EXPECT_FALSE(inner->flags & object_visible);
    // Time 0 is within the clock's range again, but going back in time does not restore the flag.
    outer.scene.render(renderer, nullptr, 0.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "prepare Thing 127"), 1);
    EXPECT_EQ(frames, (std::vector<float>{1, 2}));  // hidden, it no longer runs its clock
}

TEST(scene_pass, the_box_is_the_union_of_the_objects_own_corners)
{
    call_log_t log;
    scene_c scene("Box");
    scene.set_box({1, 1, 1}, {2, 2, 2});
    scene.lights.append(new light_c("Lamp"));
    scene.finish_load();
    EXPECT_EQ(scene.min_corner(), (vec3_c{1, 1, 1}));  // no objects: as it was
    EXPECT_EQ(scene.update_count(), 1);

    auto* boxed = new logging_object_c("Boxed", log, {-1, 0.5f, 2}, {1, 3, 4});
    boxed->position = {100, 100, 100};  // placement does not count
    scene.objects.append(boxed);
    scene.objects.append(new object_c("Null"));  // no extent: the origin
    scene.finish_load();
    // The union of Boxed with the origin replaces the old box rather than growing it: had (2, 2,
    // 2) still counted, the largest x would be 2, not 1.
    EXPECT_EQ(scene.min_corner(), (vec3_c{-1, 0, 0}));
    EXPECT_EQ(scene.max_corner(), (vec3_c{1, 3, 4}));
    // finish_load may run again after items are added. It rebuilds the update order instead of
    // adding to it: two objects and the lamp make 3, with the lamp after the objects.
    EXPECT_EQ(scene.update_count(), 3);
    EXPECT_EQ(scene.update_order()[2], scene.lights.first());
}

TEST(scene_pass, the_dump_lists_the_scene_then_each_item)
{
    call_log_t log;
    camera_scene_s s("Dumped");
    s.scene.pre_processes.append(new logging_process_c("Pre", log));
    s.scene.objects.append(new logging_object_c("Thing", log, {-1, 0, 2}, {1, 3, 4}));
    auto* lamp = new light_c("Lamp");
    lamp->light_flags |= light_point;
    s.scene.lights.append(lamp);
    s.scene.reflection_map = std::make_unique<map_stub_c>();
    s.scene.reflection_seam_angle = 1.5707964f;
    s.scene.finish_load();
    std::ostringstream out;
    s.scene.dump_info(out);
    // The centre is the middle of the corners, (0 + 3) / 2 = 1.5 in y, and the extent their
    // difference. The angle is set in radians and printed in degrees. \xB0 is a degree sign in one
    // byte; a hex digit written straight after it would be read as part of the escape.
    EXPECT_EQ(out.str(), "SCENE \"Dumped\" (0 kb)\n"
                         "Position: 0, 0, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n"
                         "Minimum Corner: -1, 0, 2\nMaximum Corner: 1, 3, 4\nCenter: 0, 1.5, 3\nExtent: 2x3x2\n"
                         "Objects: 1\nPoints: 0\nFaces: 0\nMaterials: 0\nLights: 1\nCameras: 1\n"
                         "Global Reflection Map\nGlobal Reflection Map Seam Angle: 90\xB0\n"
                         "\nPROCESS \"Pre\"\n"
                         "\nPosition: 0, 0, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n"
                         "\nLIGHT \"Lamp\" (Point)\nColor: 0x000000\nIntensity: 0\n"
                         "Position: 0, 0, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n"
                         "\nCAMERA \"Cam\"\nZoom: 3.2\nPosition: 0, 0, -10\nDirection: 0\xB0, 0\xB0, 0\xB0\n");
}

// The pass drawn into a 64 × 48 offscreen picture.
class scene_pixels : public offscreen_renderer_test {
protected:
    // release() gives the cube to the scene's list.
    scene_pixels() { s.scene.objects.append(red_cube().release()); }
    // GoogleTest calls this after the constructor, so the cube is already in the list when
    // finish_load runs.
    void SetUp() override
    {
        offscreen_renderer_test::SetUp();
        s.scene.finish_load();
        s.scene.clear_color = {0, 0, 1};
    }

    static constexpr rgb_s red{255, 0, 0};
    static constexpr rgb_s blue{0, 0, 255};
    static constexpr rgb_s green{0, 255, 0};
    camera_scene_s s{"Red"};
};

TEST_F(scene_pixels, the_red_cube_fills_the_centre_and_the_clear_colour_the_corners)
{
    // Green is neither the cube's colour nor the clear colour, so a pixel the pass never touched
    // can be told from both.
    fill({0, 1, 0});
    EXPECT_TRUE(s.scene.render(*renderer, nullptr, 0.0f));
    EXPECT_EQ(pixel(32, 24), red);
    // The cube's near face is 9 units away, so its half width is 3.2 / 9 × 24, about 8.5 pixels.
    // It spans roughly columns 24 to 40: 26 is inside, and 20, tested next, is outside.
    EXPECT_EQ(pixel(26, 24), red);
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {20, 24}})
        EXPECT_EQ(pixel(x, y), blue) << x << ", " << y;
}

TEST_F(scene_pixels, without_clear_flags_the_previous_picture_stays_under_the_new_one)
{
    fill({0, 1, 0});
    s.scene.flags &= ~scene_clear_flags;
    s.scene.render(*renderer, nullptr, 0.0f);
    EXPECT_EQ(pixel(32, 24), red);
    EXPECT_EQ(pixel(0, 0), green);
}

TEST_F(scene_pixels, the_background_limits_clearing_and_the_viewport_drawing)
{
    fill({0, 1, 0});
    // Background and viewport get opposite halves, so each pixel below shows which of the two
    // rectangles governed it.
    const float right_half[4] = {0.5f, 0, 0.5f, 1};
    const float left_half[4] = {0, 0, 0.5f, 1};
    std::copy(right_half, right_half + 4, s.scene.background_rect);
    std::copy(left_half, left_half + 4, s.scene.viewport_rect);
    s.scene.render(*renderer, nullptr, 0.0f);
    EXPECT_EQ(pixel(2, 2), green);   // left: not cleared, nothing drawn there
    EXPECT_EQ(pixel(16, 24), red);   // the cube in the middle of the left half
    EXPECT_EQ(pixel(61, 2), blue);   // right: cleared
    EXPECT_EQ(pixel(48, 24), blue);  // and no cube drawn there
}

TEST_F(scene_pixels, a_scene_without_a_camera_draws_nothing_and_says_so_once)
{
    fill({0, 1, 0});
    s.scene.cameras.destroy_all();
    std::string warnings;
    set_warning_output(&warnings, nullptr, nullptr);
    std::vector<float> frames;
    add_clock(s.scene, 10, false, frames);
    EXPECT_TRUE(s.scene.render(*renderer, nullptr, 1.0f));
    // A missing camera does not decide the result. The pass ends because 20 lies past the clock's
    // last frame, 10.
    EXPECT_FALSE(s.scene.render(*renderer, nullptr, 20.0f));
    // Detaches the warning output before the local string it writes to goes out of scope.
    set_warning_output(nullptr, nullptr, nullptr);
    EXPECT_EQ(pixel(32, 24), green);
    EXPECT_EQ(pixel(0, 0), green);
    EXPECT_EQ(frames, (std::vector<float>{1, 10}));  // its clock runs all the same
    // The string holds exactly one report line after two frames, so the second frame added none.
    EXPECT_EQ(warnings, format_report_line(false, "Z3N", "Red", "Scene has no camera!"));
}

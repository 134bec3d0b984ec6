// The renderer's "SCENE" child in a demo on an offscreen surface: its PLAY events and the scene times
// they draw at, its dump, and its reports.
#include "render/gl_renderer_object.h"
#include "stage/scene_object.h"
#include "tests/render/offscreen_renderer.h"
#include "tests/scene/scene_test_objects.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/demo_test_types.h"
#include "tests/support/test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

const renderer_child_type_s renderer_children[] = {{"SCENE", make_scene_object}};

class scene_object : public offscreen_video_test {
protected:
    void SetUp() override
    {
        offscreen_video_test::SetUp();
        scratch.write("cube.lwo", red_cube_lwo());
        scratch.write("red.scn", "SCENE\nAddCamera Cam\nCameraPosition Cam {0 0 -10}\nLoadObject Cube cube.lwo\n");
    }
    void TearDown() override { demo.reset(); }

    // The demo up to its first wait, with a renderer R and a scene S whose clock runs one frame per
    // second up to `last`, noting the scene times it is drawn at.
    void start(const std::string& script, int32_t last = 1000, bool repeat = true)
    {
        scratch.write("test.dem", "DEMO\nAddObject R GL_RENDERER W=64 H=48\nR.AddObject S SCENE red.scn\n" + script +
                                      "WaitFor 1000\n");
        demo.reset();
        types = {gl_renderer_type(gl_display_config_c{}, renderer_children)};
        demo = std::make_unique<demo_c>(&window, "test.dem", clock, types);
        add_clock(*object().scene, last, repeat, times);
    }
    bool frame_at(double seconds)
    {
        clock.ms = static_cast<uint32_t>(seconds * 1000.0 + 0.5);
        return demo->frame();
    }
    scene_object_c& object() { return dynamic_cast<scene_object_c&>(*demo->find_object("R")->find_child("S")); }
    std::string dump()
    {
        std::ostringstream out;
        object().dump(out);
        return out.str();
    }

    offscreen_window_c window{64, 48};
    std::vector<object_type_s> types;
    scratch_dir_c scratch;
    working_dir_c here{scratch.path()};
    fake_clock_c clock;
    std::unique_ptr<demo_c> demo;
    std::vector<float> times;
};

}  // namespace

TEST_F(scene_object, start_shifts_the_scene_time_from_the_moment_of_the_event)
{
    start("WaitFor 10\nR.S.AddEvent Play PLAY START=2\n");
    frame_at(5);
    EXPECT_TRUE(times.empty());
    frame_at(10);
    frame_at(11);
    EXPECT_EQ(times, (std::vector<float>{2, 3}));
    EXPECT_EQ(dump(), "RENDERER.SCENE Object \"S\" (1 kb)\nEvents: 1\n\nRENDERER.SCENE.PLAY Event \"Play\"\n"
                      "Relative Start Time: 2\nRelative End Time: 1000\n");
}

TEST_F(scene_object, an_end_draws_its_moment_once_and_retires_the_event)
{
    start("R.S.AddEvent Play PLAY END=5\nR.S.AddEvent Forever PLAY START=100\n");
    EXPECT_NE(dump().find("Relative End Time: 5\n"), std::string::npos);
    frame_at(3);
    frame_at(7);
    EXPECT_EQ(object().event_count(), 1);
    frame_at(8);
    // Both events draw in the same frame, each at its own time, in the order they were added.
    EXPECT_EQ(times, (std::vector<float>{3, 103, 5, 107, 108}));
    // Without an end the event runs while the scene's repeating clock does.
    EXPECT_TRUE(frame_at(900));
    EXPECT_EQ(object().event_count(), 1);
}

TEST_F(scene_object, without_an_end_the_event_finishes_with_the_scene_clock)
{
    start("R.S.AddEvent Play PLAY\n", 4, false);
    EXPECT_TRUE(frame_at(3));
    EXPECT_FALSE(frame_at(5));
    EXPECT_EQ(object().event_count(), 0);
    EXPECT_EQ(times, (std::vector<float>{3, 4}));
}

TEST_F(scene_object, remove_event_and_what_the_object_refuses)
{
    start("R.S.AddEvent Play PLAY\nR.S.RemoveEvent play\nR.S.RemoveEvent Nothing\n");
    EXPECT_EQ(object().event_count(), 0);
    scratch.write("notes.txt", "Just some words\n");
    EXPECT_FATAL(start("R.S.AddEvent Play STOP\n"), "DEMO", "STOP", "Unknown event type!");
    EXPECT_FATAL(start("R.S.Frobnicate\n"), "DEMO", "Frobnicate", "Unknown command!");
    EXPECT_FATAL(start("R.AddObject T SCENE notes.txt\n"), "Z3N", "notes.txt", "Unknown file format!");
}

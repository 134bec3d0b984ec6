// kesto-preview as a demo maker runs it, on a private X server: the title read with xdotool, keys
// pressed in the window, the picture read back with ImageMagick's import, files saved in the folder.
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A renderer filled with one colour for as long as the demo runs: a blend's alpha is full once its
// time passes STARTA when STARTA and ENDA are one.
std::string colour_demo(const char* colour)
{
    return std::string("DEMO\nAddObject Renderer GL_RENDERER\n"
                       "Renderer.AddEvent Fill BLEND TIME=1000 STARTA=0 ENDA=0 COLOR={") +
           colour + "}\nWaitFor 1000\n";
}

// A renderer playing the scene script look.scn, whose post-process fills the screen with `colour`.
const char* const scene_demo = "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject Look SCENE look.scn\n"
                               "Renderer.Look.AddEvent Play PLAY\nWaitFor 1000\n";
std::string colour_scene(const char* colour)
{
    return std::string("SCENE\nAddCamera Cam\nAddPostProcess Fill BLEND TIME=1000 STARTA=0 ENDA=0 COLOR={") + colour +
           "}\n";
}

class preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "Xvfb cannot be started here";
    }

    void start(const std::string& script_text)
    {
        scratch.write("show/demo.dem", script_text);
        child_process_c::options_s options;
        options.env = {"ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"};
        options.stderr_path = scratch.path() / "stderr";
        tool = std::make_unique<child_process_c>(
            std::vector<std::string>{KESTO_PREVIEW, (scratch.path() / "show").string(), "demo.dem"}, options);
        ASSERT_TRUE(tool->started());
    }

    // What a program prints, run to its end.
    std::string output_of(const std::vector<std::string>& args)
    {
        const fs::path out = scratch.path() / "out";
        child_process_c::options_s options;
        options.stdout_path = out;
        options.stderr_path = scratch.path() / "xerr";
        child_process_c program(args, options);
        program.wait(10.0);
        return read_whole_file(out);
    }

    // The preview's window once its title tells the time; empty when none comes within a minute (a
    // sanitized preview on a loaded machine has been seen to take over 20 seconds).
    std::string window()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::istringstream ids(output_of({"xdotool", "search", "--name", "^demo\\.dem"}));
            for (std::string id; ids >> id;)
                if (output_of({"xdotool", "getwindowname", id}).find(" s \xe2\x80\x94 ") != std::string::npos)
                    return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    // Why no window came: whether the preview still runs, and what it printed.
    std::string without_window()
    {
        const std::string state =
            tool->running() ? "the preview still runs" : "the preview ended with " + std::to_string(tool->wait());
        return state + " on display " + xvfb.display() + "; its standard error:\n" +
               read_whole_file(scratch.path() / "stderr");
    }

    std::string title()
    {
        std::string text = output_of({"xdotool", "getwindowname", window()});
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // The seconds the title shows.
    double seconds() { return seconds_in(title()); }
    double seconds_in(const std::string& text)
    {
        const size_t dash = text.find("\xe2\x80\x94 ");
        EXPECT_NE(dash, std::string::npos) << text;
        return dash == std::string::npos ? -1.0 : std::atof(text.c_str() + dash + 4);
    }

    void press(const std::string& key)
    {
        const std::string id = window();
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(run_program({"xdotool", "windowfocus", "--sync", id, "key", key}), 0);
    }

    // The pixel in the middle of the window, as ImageMagick names it ("#FF0000" style).
    std::string middle_pixel()
    {
        const std::string text = output_of(
            {"import", "-window", window(), "-gravity", "center", "-crop", "1x1+0+0", "-depth", "8", "txt:-"});
        const size_t hash = text.find('#', text.find('\n'));
        return hash == std::string::npos ? text : text.substr(hash, 7);
    }

    // Waits up to 30 seconds for `check` to hold: a loaded machine runs the sanitized preview slowly.
    template <typename F> bool eventually(F check)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (check())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return check();
    }

    void wait_for_time_past(double seconds_)
    {
        EXPECT_TRUE(eventually([&] { return seconds() > seconds_; })) << title();
    }

    xvfb_server_c xvfb;
    scratch_dir_c scratch;
    std::unique_ptr<child_process_c> tool;
};

}  // namespace

TEST_F(preview, the_time_moves_while_playing_and_stands_while_paused_and_q_ends)
{
    start(colour_demo("1 0 0"));
    ASSERT_FALSE(window().empty()) << without_window();
    wait_for_time_past(0.5);
    EXPECT_NE(title().find("\xe2\x80\x94 playing \xe2\x80\x94 "), std::string::npos) << title();
    press("space");
    EXPECT_TRUE(eventually([&] { return title().find("paused") != std::string::npos; })) << title();
    const double paused_at = seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(seconds(), paused_at);
    press("space");
    wait_for_time_past(paused_at + 0.3);
    press("q");
    EXPECT_EQ(tool->wait(20.0), 0);
}

TEST_F(preview, a_broken_save_says_why_in_the_title_and_the_next_good_save_clears_it)
{
    start(colour_demo("1 0 0"));
    ASSERT_FALSE(window().empty()) << without_window();
    scratch.write("show/demo.dem", "DEMO\nNoSuchCommand\n");
    EXPECT_TRUE(eventually([&] { return title().find("NoSuchCommand") != std::string::npos; })) << title();
    EXPECT_NE(title().find(" \xe2\x80\x94 *** DEMO Error [NoSuchCommand]: Unknown command!"), std::string::npos)
        << title();
    const double broken_at = seconds();
    wait_for_time_past(broken_at + 0.3);  // the last good demo plays on
    scratch.write("show/demo.dem", colour_demo("0 1 0"));
    EXPECT_TRUE(eventually([&] { return title().find("Error") == std::string::npos; })) << title();
    EXPECT_GE(seconds(), broken_at);
    press("q");
    EXPECT_EQ(tool->wait(20.0), 0);
}

TEST_F(preview, right_seeks_five_seconds_forward_and_home_back_to_the_start)
{
    start(colour_demo("1 0 0"));
    ASSERT_FALSE(window().empty()) << without_window();
    press("space");
    EXPECT_TRUE(eventually([&] { return title().find("paused") != std::string::npos; }));
    const double before = seconds();
    // While the seek catches up the title says "seeking" with the time reached so far; state and time
    // are read from one title.
    const auto paused_at_other_than = [&](double time) {
        const std::string text = title();
        return text.find("paused") != std::string::npos && seconds_in(text) != time;
    };
    press("Right");
    EXPECT_TRUE(eventually([&] { return paused_at_other_than(before); })) << title();
    EXPECT_NEAR(seconds(), before + 5.0, 0.011);
    const double after = seconds();
    press("Home");
    EXPECT_TRUE(eventually([&] { return paused_at_other_than(after); })) << title();
    EXPECT_EQ(seconds(), 0.0);
    press("Escape");
    EXPECT_EQ(tool->wait(20.0), 0);
}

TEST_F(preview, a_saved_scene_colour_shows_without_a_restart_and_a_broken_save_keeps_the_last_picture)
{
    scratch.write("show/look.scn", colour_scene("1 0 0"));
    start(scene_demo);
    ASSERT_FALSE(window().empty()) << without_window();
    EXPECT_TRUE(eventually([&] { return middle_pixel() == "#FF0000"; })) << middle_pixel();
    scratch.write("show/look.scn", colour_scene("0 0 1"));
    EXPECT_TRUE(eventually([&] { return middle_pixel() == "#0000FF"; })) << middle_pixel();

    scratch.write("show/look.scn", "SCENE\nNoSuchCommand\n");
    EXPECT_TRUE(eventually([&] { return title().find("NoSuchCommand") != std::string::npos; })) << title();
    EXPECT_NE(title().find("*** Z3N Error [NoSuchCommand]: Unknown command!"), std::string::npos) << title();
    // The good copy is loaded afresh, and its renderer starts by clearing the window: black until the
    // next frame is drawn.
    EXPECT_TRUE(eventually([&] { return middle_pixel() == "#0000FF"; })) << middle_pixel();
    EXPECT_NE(read_whole_file(scratch.path() / "stderr").find("*** Z3N Error [NoSuchCommand]: Unknown command!"),
              std::string::npos);
    // The next good save plays again, and the report leaves the title.
    scratch.write("show/look.scn", colour_scene("0 1 0"));
    EXPECT_TRUE(eventually([&] { return middle_pixel() == "#00FF00"; })) << middle_pixel();
    EXPECT_TRUE(eventually([&] { return title().find("Error") == std::string::npos; })) << title();
    press("q");
    EXPECT_EQ(tool->wait(20.0), 0);
}

// The player as a user runs it, on a private X server: the setup dialog answered with the keyboard
// through xdotool, the settings file, the archive in the working directory, the exit code and the
// report of a fatal error.
#include "core/registry.h"
#include "platform/user_settings_file.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class player : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "Xvfb cannot be started here";
        fs::create_directories(run_dir);
    }

    // Packs the show's files into `archive`, by default kesto-demo.qar in the player's working directory.
    void make_archive(const std::map<std::string, std::string>& files, fs::path archive = {})
    {
        if (archive.empty())
            archive = run_dir / "kesto-demo.qar";
        fs::create_directories(archive.parent_path());
        for (const auto& [name, text] : files)
            scratch.write("show/" + name, text);
        ASSERT_EQ(run_program({KESTO_QAR, "pack", (scratch.path() / "show").string(), archive.string()}), 0);
    }

    std::unique_ptr<child_process_c> start_player(std::vector<std::string> unset = {},
                                                  const std::vector<std::string>& env = {},
                                                  const std::vector<std::string>& args = {})
    {
        child_process_c::options_s options;
        options.dir = run_dir;
        options.env = {"XDG_CONFIG_HOME=" + config_home.string(), "NO_AT_BRIDGE=1",
                       // GTK and the system libraries under it keep what they allocate until exit.
                       "ASAN_OPTIONS=detect_leaks=0"};
        options.env.insert(options.env.end(), env.begin(), env.end());
        options.unset = std::move(unset);
        options.stderr_path = scratch.path() / "stderr";
        std::vector<std::string> command{KESTO_PLAYER};
        command.insert(command.end(), args.begin(), args.end());
        auto started = std::make_unique<child_process_c>(command, options);
        started_player = started.get();
        return started;
    }

    // The id of the top-level window titled exactly `title`, looked for as long as the player runs
    // (however slowly a loaded machine brings it up); empty when the player ended without it.
    std::string wait_for_window(const std::string& title)
    {
        const fs::path listing = scratch.path() / "windows";
        child_process_c::options_s options;
        options.stdout_path = listing;
        for (bool last_look = false; !last_look;) {
            last_look = !started_player->running();
            child_process_c xwininfo({"xwininfo", "-root", "-children"}, options);
            xwininfo.wait();
            std::istringstream lines(read_whole_file(listing));
            for (std::string line; std::getline(lines, line);)
                if (line.find(" \"" + title + "\"") != std::string::npos) {
                    std::istringstream words(line);
                    std::string id;
                    words >> id;
                    return id;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    // The id of the window titled `title` once it is on the screen, with xwininfo's description of
    // it; empty when the player ended first. A window that exists but is not mapped yet refuses the
    // focus, and a window is made anew for the renderer's pixel format while the demo loads.
    std::pair<std::string, std::string> wait_for_shown_window(const std::string& title)
    {
        for (;;) {
            const std::string id = wait_for_window(title);
            if (id.empty())
                return {};
            const command_result_s info = run_command("xwininfo -id " + id + " 2>/dev/null");
            if (info.status == 0 && info.output.find("IsViewable") != std::string::npos)
                return {id, info.output};
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Gives the shown window the focus and presses one key in it.
    void press(const std::string& title, const std::string& key)
    {
        const std::string id = wait_for_shown_window(title).first;
        ASSERT_FALSE(id.empty()) << "no window \"" << title << "\" came up";
        EXPECT_EQ(run_program({"xdotool", "windowfocus", "--sync", id, "key", key}), 0);
    }

    // The width and height of the shown window titled `title`, as xwininfo gives them.
    std::string window_size(const std::string& title)
    {
        const std::string info = wait_for_shown_window(title).second;
        std::smatch width, height;
        if (std::regex_search(info, width, std::regex("Width: (\\d+)")) &&
            std::regex_search(info, height, std::regex("Height: (\\d+)")))
            return width[1].str() + "x" + height[1].str();
        return "no window \"" + title + "\" shown";
    }

    std::string player_stderr() { return read_whole_file(scratch.path() / "stderr"); }

    uint32_t stored(const char* key, const char* name)
    {
        environment_c home("XDG_CONFIG_HOME", config_home.c_str());
        user_settings_file_c settings;
        const iregistry_c reg(settings, key);
        uint32_t value = 0xdeadbeef;
        EXPECT_TRUE(reg.read_dword(name, value)) << name;
        return value;
    }

    xvfb_server_c xvfb;
    child_process_c* started_player = nullptr;  // the last one started
    scratch_dir_c scratch;
    fs::path run_dir = scratch.path() / "run";
    fs::path config_home = scratch.path() / "config";
};

const char* const app_key = "Software\\Brannix\\Kesto Demo";
const char* const renderer_key = "Software\\Brannix\\Kesto Demo\\Z3N OpenGL Renderer";

}  // namespace

TEST_F(player, with_nothing_stored_runs_the_sound_script_and_saves_the_choices)
{
    make_archive({{"kesto-demo-sfx.dem", "DEMO\nWaitFor 0.5\n"}});
    auto demo = start_player();
    press("Kesto-Demo Setup", "Return");
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_EQ(player_stderr(), "");
    EXPECT_EQ(stored(app_key, "SoundFX"), 1u);
    EXPECT_EQ(stored(app_key, "BenchmarkMode"), 0u);
    for (const char* name : {"Width", "Height", "ColorBits", "DepthBits"})
        EXPECT_EQ(stored(renderer_key, name), 0u) << name;
}

TEST_F(player, the_stored_switches_choose_the_script)
{
    {
        environment_c home("XDG_CONFIG_HOME", config_home.c_str());
        user_settings_file_c settings;
        oregistry_c reg(settings, app_key);
        ASSERT_TRUE(reg.write_dword("SoundFX", 0));
        ASSERT_TRUE(reg.write_dword("BenchmarkMode", 7));
    }
    make_archive({{"kesto-demo-fps.dem", "DEMO\n"}});
    auto demo = start_player();
    press("Kesto-Demo Setup", "Return");
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_EQ(player_stderr(), "");
    EXPECT_EQ(stored(app_key, "BenchmarkMode"), 1u);
}

TEST_F(player, a_fatal_error_in_the_script_is_shown_after_the_window_closed)
{
    make_archive({{"kesto-demo-sfx.dem", "DEMO\nNoSuchCommand\n"}});
    auto demo = start_player();
    press("Kesto-Demo Setup", "Return");
    press("DEMO Error", "Return");
    EXPECT_EQ(demo->wait(), 255);
    EXPECT_EQ(player_stderr(), "");  // the box showed it
}

TEST_F(player, a_missing_archive_is_fatal_before_the_window_with_the_choices_saved)
{
    auto demo = start_player();
    press("Kesto-Demo Setup", "Return");
    press("FSHELL Error", "Return");
    EXPECT_EQ(demo->wait(), 255);
    EXPECT_EQ(stored(app_key, "SoundFX"), 1u);
}

TEST_F(player, cancel_saves_nothing)
{
    make_archive({{"kesto-demo-sfx.dem", "DEMO\n"}});
    auto demo = start_player();
    press("Kesto-Demo Setup", "Escape");
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_FALSE(fs::exists(config_home));
}

TEST_F(player, without_a_display_the_report_goes_to_standard_error)
{
    auto demo = start_player({"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(demo->wait(), 255);
    const std::string err = player_stderr();
    const std::string report = "\n*** Kesto Demo Error: Unable to open dialog box!\n";
    ASSERT_GE(err.size(), report.size()) << err;
    EXPECT_EQ(err.substr(err.size() - report.size()), report);
}

TEST_F(player, plays_a_renderer_with_a_flash_and_a_blend_to_its_end)
{
    // A screen whose one mode is the one the script asks for.
    xvfb_server_c small_screen("64x48x24");
    ASSERT_FALSE(small_screen.display().empty());
    make_archive({{"kesto-demo-sfx.dem",
                   "DEMO\nAddObject Renderer GL_RENDERER WIDTH=64 HEIGHT=48\nRenderer.AddObject Fps FPS_COUNTER\n"
                   "Renderer.AddEvent Flash FLASH TIME=1 DELAY=1 COLOR={1 0.2 0.6}\n"
                   "Renderer.AddEvent Blend BLEND TIME=0.5 DELAY=2 COLOR={0.2 1 0} STARTA=0 ENDA=1\n"
                   "WaitFor 10\n"}});
    auto demo = start_player();
    press("Kesto-Demo Setup", "Return");
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_EQ(player_stderr(), "");
}

TEST_F(player, a_renderer_without_a_size_draws_in_the_mode_stored_by_the_dialog)
{
    make_archive({{"kesto-demo-sfx.dem",
                   "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddEvent Out FADE_OUT TIME=0.5\nWaitFor 10\n"}});
    auto demo = start_player();
    press("Kesto-Demo Setup", "Return");  // "Current": the desktop's own mode, windowed
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_EQ(player_stderr(), "");
}

TEST_F(player, plays_music_to_its_end_through_the_systems_sound_output)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    make_archive({{"kesto-demo-sfx.dem", "DEMO\nAddObject Snd DSOUND_AUDIO FREQ=22050\n"
                                         "Snd.AddObject Music MP3_STREAM music.mp3\nSnd.Music.AddEvent Play PLAY\n"},
                  {"music.mp3", read_whole_file(shared_test_data("mp3/M2L3_bitrate_22_all.mp3"))}});
    // No sound card here: OpenAL Soft's null output plays in real time and is heard by no one.
    auto demo = start_player({}, {"ALSOFT_DRIVERS=null"});
    press("Kesto-Demo Setup", "Return");
    // The music lasts 12.4 seconds; the demo ends with it, however long a loaded machine takes.
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_EQ(player_stderr(), "");
}

// A renderer whose fade lasts ten minutes: the show runs until Escape.
const std::string long_show = "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddEvent In FADE_IN TIME=600\n";

TEST_F(player, plays_the_archive_it_is_given_in_a_window)
{
    // No kesto-demo.qar in the working directory: only the named archive can play.
    const fs::path other = scratch.path() / "elsewhere" / "other show.qar";
    make_archive({{"kesto-demo-sfx.dem", long_show}}, other);
    auto demo = start_player({}, {}, {other.string(), "--window"});
    press("Kesto-Demo Setup", "Return");
    // The dialog's "Current" gives the window its default size on the 1024x768 screen.
    EXPECT_EQ(window_size("Kesto Demo"), "640x480");
    press("Kesto Demo", "Escape");
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_EQ(player_stderr(), "");
}

TEST_F(player, without_the_dialog_plays_the_saved_choices_in_a_window_of_the_given_size_and_writes_nothing)
{
    make_archive({{"kesto-demo-sfx.dem", long_show}});
    auto demo = start_player({}, {}, {"--no-dialog", "--size", "320x200"});
    EXPECT_EQ(window_size("Kesto Demo"), "320x200");
    press("Kesto Demo", "Escape");
    EXPECT_EQ(demo->wait(), 0);
    EXPECT_EQ(player_stderr(), "");
    EXPECT_FALSE(fs::exists(config_home));
}

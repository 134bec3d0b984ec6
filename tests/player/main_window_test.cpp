// The player's main window on a private X server: keys, activation, the frame pump and a GL renderer
// on the window, driven from outside with xdotool as a user would.
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"
#include "render/fullscreen_gl_renderer.h"
#include "render/windowed_gl_renderer.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <link.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace {

using clock_type = std::chrono::steady_clock;

// A client that runs a small script of actions at given frames and ends on its own once no key is on
// its way and 15 seconds have passed, so that a key that never arrives fails the test instead of
// hanging it, however slowly a loaded machine delivers the keys.
class scripted_client_c : public window_client_i {
public:
    void on_create(sdl_window_c& created) override
    {
        window = &created;
        if (make_renderer)
            renderer = make_renderer(created);
    }
    void on_destroy() override
    {
        ++destroys;
        frames_at_destroy = frames;
        renderer.reset();
    }
    bool on_frame() override
    {
        ++frames;
        frame_times.push_back(clock_type::now());
        cursor_hidden_in_frames = cursor_hidden_in_frames && SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE;
        if (renderer)
            renderer->end_frame();
        if (at_frame)
            at_frame(frames);
        if (frames == 1 || (keys_on_their_way && keys_on_their_way()))
            quiet_since = clock_type::now();
        timed_out = clock_type::now() - quiet_since >= std::chrono::seconds(15);
        return !timed_out;
    }

    std::function<std::unique_ptr<gl_renderer_c>(sdl_window_c&)> make_renderer;
    std::function<void(int)> at_frame;
    std::function<bool()> keys_on_their_way;
    clock_type::time_point quiet_since;
    bool timed_out = false;
    sdl_window_c* window = nullptr;
    std::unique_ptr<gl_renderer_c> renderer;
    int frames = 0;
    int destroys = 0;
    int frames_at_destroy = -1;
    bool cursor_hidden_in_frames = true;
    std::vector<clock_type::time_point> frame_times;
};

class main_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "Xvfb cannot be started here";
        video = std::make_unique<sdl_video_c>("x11");
        ASSERT_TRUE(video->ok());
        client.keys_on_their_way = [this] { return keys && keys->running(); };
    }
    void TearDown() override { video.reset(); }

    // Creates, shows and pumps the window as the player does; the quit code.
    int run()
    {
        sdl_window_c window("Kesto Demo", client);
        if (!window.create())
            return -1;
        window.show();
        const int code = window.pump();
        keys.reset();
        return code;
    }

    void press(const std::vector<std::string>& xdotool_args)
    {
        std::vector<std::string> args{"xdotool"};
        args.insert(args.end(), xdotool_args.begin(), xdotool_args.end());
        keys = std::make_unique<child_process_c>(args);
    }

    xvfb_server_c xvfb;
    std::unique_ptr<sdl_video_c> video;
    scripted_client_c client;
    std::unique_ptr<child_process_c> keys;
};

}  // namespace

TEST_F(main_window, covers_the_screen_and_escape_ends_it_after_the_frame)
{
    client.at_frame = [&](int frame) {
        if (frame == 1) {
            SDL_Window* sdl = client.window->sdl_window();
            int x = -1, y = -1, w = 0, h = 0;
            SDL_GetWindowPosition(sdl, &x, &y);
            SDL_GetWindowSize(sdl, &w, &h);
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
            EXPECT_EQ(w, 1024);
            EXPECT_EQ(h, 768);
            EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
            EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP);
        }
        if (frame == 3)
            press({"key", "Escape"});
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(client.destroys, 1);
    EXPECT_GE(client.frames, 3);
    EXPECT_EQ(client.frames, client.frames_at_destroy);  // no frame after the window went
    EXPECT_FALSE(client.timed_out);                      // Escape ended it
    EXPECT_TRUE(client.cursor_hidden_in_frames);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(set_fatal_window(nullptr), nullptr);
}

TEST_F(main_window, alt_and_other_keys_do_nothing)
{
    int frames_after_keys = -1;
    client.at_frame = [&](int frame) {
        if (frame == 3) {
            press({"key", "alt+Escape", "a", "F10", "alt+F4", "alt"});
            keys->wait();
            frames_after_keys = frame;
        }
        if (frames_after_keys > 0 && frame == frames_after_keys + 50)
            press({"key", "Escape"});
    };
    EXPECT_EQ(run(), 0);
    EXPECT_GE(client.frames_at_destroy, frames_after_keys + 50);
}

TEST_F(main_window, frames_stop_while_another_window_has_the_focus)
{
    SDL_Window* other = nullptr;
    client.at_frame = [&](int frame) {
        if (frame == 3) {
            other = SDL_CreateWindow("Another", 100, 100, 200, 200, 0);
            SDL_SetWindowInputFocus(other);
            // Half a second later the user clicks back into the demo.
            press({"sleep", "0.5", "search", "--name", "^Kesto Demo$", "windowfocus"});
        }
        if (frame == 5)
            press({"key", "Escape"});
    };
    EXPECT_EQ(run(), 0);
    ASSERT_GE(client.frames, 5);
    EXPECT_GE(client.frame_times[3] - client.frame_times[2], std::chrono::milliseconds(400));
    SDL_DestroyWindow(other);
}

TEST_F(main_window, a_gl_renderer_gets_a_window_made_for_its_pixel_format)
{
    client.make_renderer = [](sdl_window_c& window) -> std::unique_ptr<gl_renderer_c> {
        return std::make_unique<windowed_gl_renderer_c>(&window, render_config_c{}, 0, 16, 0);
    };
    client.at_frame = [&](int frame) {
        if (frame == 1) {
            EXPECT_TRUE(SDL_GetWindowFlags(client.window->sdl_window()) & SDL_WINDOW_OPENGL);
            EXPECT_EQ(client.renderer->width, 1024);
            EXPECT_EQ(client.renderer->height, 768);
            EXPECT_GE(client.renderer->depth_bits, 16);
        }
        if (frame == 3)
            press({"key", "Escape"});
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(client.destroys, 1);
}

TEST_F(main_window, full_screen_takes_the_offered_mode_and_gives_the_desktop_back)
{
    client.make_renderer = [](sdl_window_c& window) -> std::unique_ptr<gl_renderer_c> {
        // The server offers 1024x768 at 24 bits only: 32 is refused, 24 is taken.
        return std::make_unique<fullscreen_gl_renderer_c>(&window, render_config_c{}, 1024, 768, 0, 0, 0);
    };
    client.at_frame = [&](int frame) {
        if (frame == 1) {
            EXPECT_TRUE(SDL_GetWindowFlags(client.window->sdl_window()) & SDL_WINDOW_FULLSCREEN);
        }
        if (frame == 3)
            press({"key", "Escape"});
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(client.destroys, 1);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &desktop), 0);
    EXPECT_EQ(desktop.w, 1024);
}

// The GL driver a window's context loaded outlives the window and its display: unloaded, it would
// leave what its one-time start-up allocated with no owner, a leak in every such process.
TEST_F(main_window, the_gl_driver_stays_loaded_after_the_display_closes)
{
    client.make_renderer = [](sdl_window_c& window) -> std::unique_ptr<gl_renderer_c> {
        return std::make_unique<windowed_gl_renderer_c>(&window, render_config_c{}, 0, 16, 0);
    };
    client.at_frame = [&](int frame) {
        if (frame == 1)
            press({"key", "Escape"});
    };
    EXPECT_EQ(run(), 0);
    video.reset();
    int drivers = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* count) {
            if (info->dlpi_name && std::string_view(info->dlpi_name).ends_with("_dri.so"))
                ++*static_cast<int*>(count);
            return 0;
        },
        &drivers);
    EXPECT_GT(drivers, 0);
}

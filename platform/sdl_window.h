// The player's main window over SDL: borderless, above the other windows, covering the screen. Its
// life is a series of messages to its client (create, frame, destroy, quit) driven by SDL's events,
// and its frame pump runs one frame whenever no event waits. It is also the window a fatal report tears down.
// The preview's window is the same in a windowed mode: framed, resizable, running frames with or
// without the focus, its display mode changes granted by sizing the window.
#pragma once

#include "core/error.h"
#include "platform/sdl_gl_surface.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class sdl_window_c;

// The keys a window passes on to its client.
enum class window_key_e { space, left, right, page_up, page_down, home, r, q };

// What the window's owner does when the window is created and destroyed, and in each frame.
class window_client_i {
public:
    virtual ~window_client_i() = default;
    // The create message: builds what the window shows (the demo, which loads everything).
    virtual void on_create(sdl_window_c& window) = 0;
    // The destroy message: destroys it again.
    virtual void on_destroy() = 0;
    // The frame message: false when there is nothing more to show.
    virtual bool on_frame() = 0;
    // A key pressed in the window (Escape is the window's own: it ends).
    virtual void on_key(window_key_e) {}
};

class sdl_window_c : public sdl_gl_surface_c, public fatal_window_i {
public:
    sdl_window_c(const char* title, window_client_i& client);
    // The windowed mode, `width` x `height` at first.
    sdl_window_c(const char* title, window_client_i& client, int32_t width, int32_t height);
    ~sdl_window_c() override;

    // Creates the window, hidden, makes it the fatal window and sends it the create message. False,
    // with no report, when SDL cannot create it.
    bool create();
    // Shows the window above the others and gives it the keyboard focus.
    void show();
    // Runs the frame pump until the quit message arrives; returns the quit message's code. While the
    // application is active the pump never sleeps; while it is inactive it blocks until an event arrives.
    int pump();
    // The destroy message: clears the fatal window, destroys what the client built, puts the desktop's
    // display mode back and posts the quit message with code 0. Nothing once the window is gone.
    void destroy();
    void destroy_and_drain() override;

    window_rect_s window_rect() const override;
    int32_t screen_width() const override;
    int32_t screen_height() const override;
    bool change_display_mode(int32_t width, int32_t height, int32_t bits) override;
    void restore_display_mode() override;
    bool keeps_front_buffer() const override { return false; }


    bool is_active() const { return active; }
    void set_title(const std::string& text);

protected:
    SDL_Window* create_sdl_window(bool gl) override;

private:
    void dispatch(const SDL_Event& event);
    // The frame message: 1 when the application is inactive and nothing ran, 0 when a frame ran.
    int frame_message();
    void pass_key(int32_t sym);
    void activate(bool on);
    // Moves the window to the origin and sizes it to the screen, after the display changed.
    void display_changed();
    bool from_this_window(uint32_t window_id) const;

    std::string title;
    window_client_i& client;
    std::vector<uint8_t> icon_pixels;
    SDL_Surface* icon = nullptr;
    uint32_t quit_event;
    bool alive = false;
    bool shown = false;
    bool active = false;
    bool mode_set = false;
    bool windowed = false;
    int32_t window_width = 0;  // the windowed mode's size before the window exists
    int32_t window_height = 0;
    SDL_DisplayMode mode{};
};

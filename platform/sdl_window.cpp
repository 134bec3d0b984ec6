/*
 * Runs a window's life as calls on one client: create() makes the window and lets the client build
 * its content, pump() empties SDL's queue and then draws a frame, and destroy() undoes both and
 * posts the event that ends pump(). The SDL window may be swapped for a new one made by
 * create_sdl_window(), so the title, icon, granted mode and visibility live in members and are
 * applied again there. Two flags steer most methods: `windowed`, fixed at construction, and
 * `mode_set`, true while a full-screen mode is granted.
 */
#include "platform/sdl_window.h"

#include "app/app_icon.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int inactive_wake_ms = 100;

}  // namespace

sdl_window_c::sdl_window_c(const char* title_, window_client_i& client_)
    : title(title_), client(client_), icon_pixels(make_app_icon())
{
    // The surface borrows the bytes of `icon_pixels` instead of copying them, so that vector must
    // stay as it is for as long as `icon` exists.
    icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_pixels.data(), app_icon_size, app_icon_size, 32, app_icon_size * 4,
                                              SDL_PIXELFORMAT_RGBA32);
    const Uint32 registered = SDL_RegisterEvents(1);
    // SDL_RegisterEvents gives (Uint32)-1 when no event numbers are left; SDL_USEREVENT then
    // serves as the quit event.
    quit_event = registered != static_cast<Uint32>(-1) ? registered : static_cast<Uint32>(SDL_USEREVENT);
}

sdl_window_c::sdl_window_c(const char* title_, window_client_i& client_, int32_t width, int32_t height)
    : sdl_window_c(title_, client_)
{
    windowed = true;
    window_width = width;
    window_height = height;
}

sdl_window_c::~sdl_window_c()
{
    destroy_window();
    if (icon)
        SDL_FreeSurface(icon);
}

bool sdl_window_c::create()
{
    SDL_Window* created = create_sdl_window(false);
    if (!created)
        return false;
    replace_window(created);
    alive = true;
    // Set before the client builds anything, so that a fatal report raised while it loads can
    // already tear the window down.
    set_fatal_window(this);
    client.on_create(*this);
    return true;
}

SDL_Window* sdl_window_c::create_sdl_window(bool gl)
{
    if (windowed) {
        // A window made anew for a pixel format keeps the place and size of the one it replaces.
        int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
        if (window)
            SDL_GetWindowPosition(window, &x, &y);
        const Uint32 flags =
            SDL_WINDOW_RESIZABLE | (gl ? SDL_WINDOW_OPENGL : 0) | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
        // Both sizes are read from the window being replaced, or are the requested ones when there
        // is none yet.
        SDL_Window* created = SDL_CreateWindow(title.c_str(), x, y, screen_width(), screen_height(), flags);
        if (created && icon)
            SDL_SetWindowIcon(created, icon);
        return created;
    }
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | (gl ? SDL_WINDOW_OPENGL : 0) |
                         (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* created = SDL_CreateWindow(title.c_str(), 0, 0, screen_width(), screen_height(), flags);
    if (!created)
        return nullptr;
    if (icon)
        SDL_SetWindowIcon(created, icon);
    // A new SDL window knows nothing of a mode granted earlier, perhaps before any window existed,
    // so the mode is put on it here. SDL_SetWindowDisplayMode comes first because the full-screen
    // switch uses the mode it stores.
    if (mode_set) {
        SDL_SetWindowDisplayMode(created, &mode);
        SDL_SetWindowFullscreen(created, SDL_WINDOW_FULLSCREEN);
    }
    if (shown) {
        SDL_RaiseWindow(created);
        SDL_SetWindowInputFocus(created);
    }
    return created;
}

void sdl_window_c::show()
{
    shown = true;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
}

// A frame runs only once the queue is empty, so input that came during a slow frame is handled
// before the next one.
int sdl_window_c::pump()
{
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            if (event.type == quit_event)
                return event.user.code;
            dispatch(event);
            continue;
        }
        // SDL on X11 holds back a focus change that comes during a full-screen switch until a later
        // look at the queue, so the wait wakes now and then to let it through.
        if (frame_message() != 0)
            SDL_WaitEventTimeout(nullptr, inactive_wake_ms);
    }
}

void sdl_window_c::set_title(const std::string& text)
{
    title = text;
    if (!window)
        return;
    SDL_SetWindowTitle(window, title.c_str());
    // SDL on X11 leaves the UTF-8 name as it was made when the title has characters the locale
    // lacks; window managers and xdotool read that name first, so it is set here as well.
    SDL_SysWMinfo info;
    // SDL fills in the info only for a caller that states the SDL version it was compiled with.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // Format 8 means single bytes, and the length leaves out the terminating zero.
    XChangeProperty(display, info.info.x11.window, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display);
}

int sdl_window_c::frame_message()
{
    // After destroy() the client has nothing left to draw, so pump() must wait for the quit event
    // without calling it. A windowed one goes on drawing without the focus.
    if (!alive || (!active && !windowed))
        return 1;
    if (!client.on_frame())
        destroy();
    return 0;
}

void sdl_window_c::destroy()
{
    if (!alive)
        return;
    // Cleared first, so that a call coming back here from on_destroy(), or a later close event,
    // returns at once.
    alive = false;
    set_fatal_window(nullptr);
    // The client goes first, while the window it draws on still exists. The display mode follows,
    // since leaving full screen is done on the window itself.
    client.on_destroy();
    restore_display_mode();
    destroy_window();
    // Marks the window inactive without waiting for a focus event and, in full screen, brings the
    // cursor back.
    activate(false);
    SDL_Event quit{};
    quit.type = quit_event;
    quit.user.code = 0;
    SDL_PushEvent(&quit);
}

// Handles the events still queued up to the quit event, so the teardown finishes without a return
// to pump().
void sdl_window_c::destroy_and_drain()
{
    destroy();
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == quit_event)
            return;
        dispatch(event);
    }
}

// False while there is no window, and for events still queued from a window since replaced, whose
// id differs.
bool sdl_window_c::from_this_window(uint32_t window_id) const { return window && window_id == SDL_GetWindowID(window); }

void sdl_window_c::dispatch(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (!from_this_window(event.window.windowID))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: activate(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: activate(false); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: display_changed(); break;
        case SDL_WINDOWEVENT_CLOSE: destroy(); break;
        default: break;
        }
        break;
    case SDL_DISPLAYEVENT: display_changed(); break;
    case SDL_KEYDOWN:
        // Escape ends; with Alt held it is a system key, and system keys do nothing.
        if (!from_this_window(event.key.windowID) || (event.key.keysym.mod & KMOD_ALT))
            break;
        if (event.key.keysym.sym == SDLK_ESCAPE)
            destroy();
        else
            pass_key(event.key.keysym.sym);
        break;
    case SDL_QUIT: destroy(); break;
    default: break;
    }
}

void sdl_window_c::pass_key(int32_t sym)
{
    static const struct {
        SDL_Keycode sym;
        window_key_e key;
    } keys[] = {{SDLK_SPACE, window_key_e::space},
                {SDLK_LEFT, window_key_e::left},
                {SDLK_RIGHT, window_key_e::right},
                {SDLK_PAGEUP, window_key_e::page_up},
                {SDLK_PAGEDOWN, window_key_e::page_down},
                {SDLK_HOME, window_key_e::home},
                {SDLK_r, window_key_e::r},
                {SDLK_q, window_key_e::q}};
    for (const auto& entry : keys)
        if (entry.sym == sym) {
            client.on_key(entry.key);
            return;
        }
}

void sdl_window_c::activate(bool on)
{
    active = on;
    if (windowed)
        return;
    // The cursor is hidden only while the demo runs in front.
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

void sdl_window_c::display_changed()
{
    // In a granted mode the full-screen switch sizes the window, and in the windowed mode its
    // place and size are the user's.
    if (!window || mode_set || windowed)
        return;
    SDL_SetWindowPosition(window, 0, 0);
    SDL_SetWindowSize(window, screen_width(), screen_height());
}

window_rect_s sdl_window_c::window_rect() const
{
    if (!window)
        return {};
    // A renderer takes the rectangle's right and bottom edges for the size it draws at.
    if (windowed)
        return {0, 0, screen_width(), screen_height()};
    // These are edges, not sizes: 800 x 600 at (100, 50) gives {100, 50, 900, 650}. The windowed
    // branch above starts at 0, 0, so its edges equal its size.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    return {x, y, x + w, y + h};
}

// The live window's width in the windowed mode, else the granted mode's, else the desktop's; 0
// when SDL cannot tell.
int32_t sdl_window_c::screen_width() const
{
    if (windowed) {
        int w = window_width;
        if (window)
            SDL_GetWindowSize(window, &w, nullptr);
        return w;
    }
    if (mode_set)
        return mode.w;
    SDL_DisplayMode desktop;
    return SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? desktop.w : 0;
}

int32_t sdl_window_c::screen_height() const
{
    if (windowed) {
        int h = window_height;
        if (window)
            SDL_GetWindowSize(window, nullptr, &h);
        return h;
    }
    if (mode_set)
        return mode.h;
    SDL_DisplayMode desktop;
    return SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? desktop.h : 0;
}

bool sdl_window_c::change_display_mode(int32_t width, int32_t height, int32_t bits)
{
    // A windowed demo asking for a mode gets a window of that size on the desktop as it is.
    if (windowed) {
        if (width <= 0 || height <= 0)
            return false;
        window_width = width;
        window_height = height;
        if (window)
            SDL_SetWindowSize(window, width, height);
        return true;
    }
    // Among modes that differ only in refresh rate the first one listed wins. The depth is
    // SDL_BITSPERPIXEL's count, as in sdl_display_modes(), so a format with 8 bits for each of
    // three colours and an unused byte counts as 24, not 32.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode offered;
        if (SDL_GetDisplayMode(0, i, &offered) != 0 || offered.w != width || offered.h != height ||
            static_cast<int32_t>(SDL_BITSPERPIXEL(offered.format)) != bits)
            continue;
        // Without a window the mode is only recorded, and create_sdl_window() applies it later.
        if (window && (SDL_SetWindowDisplayMode(window, &offered) != 0 ||
                       SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)) {
            // Undoes a half-made switch; `mode` and `mode_set` keep what they held before the
            // call.
            SDL_SetWindowFullscreen(window, 0);
            display_changed();
            return false;
        }
        mode = offered;
        mode_set = true;
        return true;
    }
    return false;
}

void sdl_window_c::restore_display_mode()
{
    if (!mode_set || windowed)
        return;
    // Cleared before display_changed(), which does nothing while it is set and takes its size from
    // the mode instead of the desktop.
    mode_set = false;
    if (window)
        SDL_SetWindowFullscreen(window, 0);
    display_changed();
}

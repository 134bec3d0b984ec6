// The main window, its drawing surface and the display, as the GL renderers see them: the window, the
// surface with its pixel formats and GL contexts, and the display's modes. The platform layer
// implements them over an SDL window on screen or over an offscreen surface.
#pragma once

#include "demo/window_handle.h"
#include "render/text_font.h"

#include <cstdint>
#include <memory>

using gl_context_t = void*;

// A pixel format: what is asked for, or what a chosen format really has.
struct pixel_format_s {
    bool support_opengl = false;
    bool draw_to_window = false;
    bool double_buffer = false;
    int32_t color_bits = 0;
    int32_t depth_bits = 0;  // 0 asks for the surface's usual depth buffer
    int32_t stencil_bits = 0;
    bool operator==(const pixel_format_s&) const = default;
};

// A window's drawing surface: its pixel format, its GL contexts and the picture it presents.
class gl_surface_i {
public:
    virtual ~gl_surface_i() = default;

    // The format nearest to `wanted`, as a non-zero number, or 0 when none can be had.
    virtual int choose_pixel_format(const pixel_format_s& wanted) = 0;
    virtual bool describe_pixel_format(int format, pixel_format_s& described) = 0;
    // Makes a chosen format the surface's own; a surface keeps its format while contexts live on it.
    virtual bool set_pixel_format(int format) = 0;

    // A context for the surface's format, or none.
    virtual gl_context_t create_context() = 0;
    // Makes `context` current on this surface; none releases the current one.
    virtual bool make_current(gl_context_t context) = 0;
    virtual void delete_context(gl_context_t context) = 0;

    // Presents the back buffer.
    virtual void swap_buffers() = 0;
    // A GL entry point of the current context, or none.
    virtual void* get_proc_address(const char* name) = 0;
    // True for a surface that keeps its own front buffer although GL calls its drawable single-buffered
    // (an offscreen pbuffer, which renders into its back buffer); GL's answer holds for every other one.
    virtual bool keeps_front_buffer() const = 0;

    // Dots per inch of the surface's display, vertically.
    virtual int32_t dots_per_inch() const = 0;
    // The font the system matches for a pattern such as "Arial:bold", its characters `pixel_height`
    // pixels high; none when no font can be had.
    virtual std::unique_ptr<text_font_i> create_font(const char* pattern, int32_t pixel_height) = 0;
};

struct window_rect_s {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The main window and the display it is on.
class gl_window_i {
public:
    virtual ~gl_window_i() = default;

    // The window's drawing surface, valid until it is released.
    virtual gl_surface_i* get_surface() = 0;
    virtual void release_surface(gl_surface_i* surface) = 0;
    virtual window_rect_s window_rect() const = 0;

    // The current screen (desktop) size in pixels.
    virtual int32_t screen_width() const = 0;
    virtual int32_t screen_height() const = 0;
    // Switches the display to a full-screen mode; false, with nothing changed, when it is not offered.
    virtual bool change_display_mode(int32_t width, int32_t height, int32_t bits) = 0;
    // Puts the desktop's own mode back; nothing when it is in force already.
    virtual void restore_display_mode() = 0;
};

// What the demo's window handle points to: the main window as the renderers see it.
struct native_window_s : gl_window_i {};

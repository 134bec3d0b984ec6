// The frame counter: writes the frame rate, and the mean of the rates since it started, in the
// window's top right corner. It draws its text with the system's font as a textured quad through
// the renderer's state cache, after the scenes created before it and before the screen events.
#pragma once

#include "demo/demo_object.h"
#include "render/gl_renderer.h"
#include "render/overlay_texture.h"
#include "render/text_font.h"

#include <limits>
#include <memory>

class gl_renderer_object_c;

class fps_counter_object_c : public demo_object_c {
public:
    // Bold "Arial", 11 points at the display's resolution. Without a font the counter stays silent
    // for its whole life.
    fps_counter_object_c(const char* name, gl_window_i* window, gl_surface_i* surface, gl_renderer_c& renderer);

    // Never keeps the demo alive.
    bool frame(float time) override;
    // Counts the frame's rate into the mean without writing it.
    bool advance(float time) override;
    void dump(std::ostream& out) const override;

    bool silent() const { return !font; }

    static constexpr float text_color = 0xDD / 255.0f;
    // The width of a window's sizing frame, by which the text keeps off the edges.
    static constexpr int32_t frame_size = 4;

    window_rect_s text_rect;
    float last_time = std::numeric_limits<float>::max();
    float rate = 0.0f;  // of the last frame counted
    float rate_sum = 0.0f;
    float rate_count = 0.0f;

private:
    void draw_text(const char* text);

    gl_renderer_c& renderer;
    std::unique_ptr<text_font_i> font;
    text_bitmap_s bitmap;
    std::unique_ptr<overlay_texture_c> texture;
};

// "AddObject NAME FPS_COUNTER" on a renderer object: the row of a renderer's child table.
std::unique_ptr<demo_object_c> make_fps_counter_object(gl_renderer_object_c& owner, demo_c& demo, const char* name,
                                                       const getcommand_c& params);

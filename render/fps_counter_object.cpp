/*
 * Turns the time between two frames into a rate, keeps a running sum for the mean, and draws both
 * as one textured quad. frame() has advance() do the counting and then draws, while advance()
 * alone counts silently. The font and the text rectangle are fixed at construction; the bitmap and
 * the texture are reused from one drawn frame to the next.
 */
#include "render/fps_counter_object.h"

#include "render/gl_renderer_object.h"

#include <cstdio>
#include <ostream>

fps_counter_object_c::fps_counter_object_c(const char* given_name, gl_window_i* window, gl_surface_i* surface,
                                           gl_renderer_c& renderer_)
    : demo_object_c(given_name), renderer(renderer_)
{
    // Both pointers are used at once, so neither may be null. Multiplying before dividing keeps
    // the integer size useful: 96 dpi gives 1056 / 72 = 14 pixels.
    const int32_t dpi = surface->dots_per_inch();
    font = surface->create_font("Arial:bold", dpi * 11 / 72);
    const window_rect_s window_rect = window->window_rect();
    // Relative to the window's own corner and measured just once: a 640x480 window gives 4, 4,
    // 636, 476.
    text_rect = {frame_size, frame_size, window_rect.right - window_rect.left - frame_size,
                 window_rect.bottom - window_rect.top - frame_size};
}

bool fps_counter_object_c::frame(float time)
{
    // Decided before advance() overwrites last_time. When it holds, advance() adds a rate, so
    // rate_count is at least 1 in the division below.
    const bool counted = font && time > last_time;
    advance(time);
    if (!counted)
        return false;
    char text[64];
    std::snprintf(text, sizeof text, "FPS %.2f [%.2f]", static_cast<double>(rate),
                  static_cast<double>(rate_sum / rate_count));
    draw_text(text);
    return false;
}

bool fps_counter_object_c::advance(float time)
{
    if (!font)
        return false;
    // The first frame lands here because last_time starts at the largest float; so does a clock
    // that stands still or runs back. Frames at 1.00, 1.02 and 1.06 restart the mean, then count
    // 50 and 25, mean 37.5.
    if (time <= last_time) {
        rate_sum = 0.0f;
        rate_count = 0.0f;
    } else {
        rate = 1.0f / (time - last_time);
        rate_sum += rate;
        rate_count += 1.0f;
    }
    last_time = time;
    return false;
}

void fps_counter_object_c::draw_text(const char* text)
{
    const int32_t rect_width = text_rect.right - text_rect.left;
    const int32_t rect_height = text_rect.bottom - text_rect.top;
    if (rect_width <= 0 || rect_height <= 0 || renderer.width <= 0 || renderer.height <= 0)
        return;
    if (!font->render(text, bitmap))
        return;
    if (!texture)
        texture = std::make_unique<overlay_texture_c>(renderer);
    if (!texture->upload(bitmap))
        return;

    // Right-aligned at the top of the text rectangle, and cut to it.
    const float whole_screen[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Earlier scenes may have left a smaller viewport. The scissor follows because this renderer's
    // set_viewport() sets a scissor as well.
    renderer.set_viewport_rect(whole_screen);
    renderer.cache.use_scissor(text_rect.left, text_rect.top, rect_width, rect_height);
    renderer.cache.use_flat_screen();
    renderer.cache.use_blend(false, false, true, false);
    renderer.cache.use_smooth_shading(false);
    renderer.cache.use_identity_texture_matrix();
    renderer.cache.use_texture(texture.get(), true);
    renderer.cache.set_color({text_color, text_color, text_color}, 1.0f);

    const auto x_of = [&](int32_t x) {
        return 2.0f * static_cast<float>(x) / static_cast<float>(renderer.width) - 1.0f;
    };
    // Pixel rows count downwards and GL's y upwards, hence the flip: row 0 gives 1, row height
    // gives -1.
    const auto y_of = [&](int32_t y) {
        return 1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(renderer.height);
    };
    const float left = x_of(text_rect.right - bitmap.width);
    const float right = x_of(text_rect.right);
    const float top = y_of(text_rect.top);
    const float bottom = y_of(text_rect.top + bitmap.height);
    // The part of the texture that the bitmap fills; 100 pixels in a texture 128 wide give
    // 0.78125.
    const float s = static_cast<float>(bitmap.width) / static_cast<float>(texture->width());
    const float t = static_cast<float>(bitmap.height) / static_cast<float>(texture->height());
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(left, top, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex3f(right, top, 0.0f);
    glTexCoord2f(s, t);
    glVertex3f(right, bottom, 0.0f);
    glTexCoord2f(0.0f, t);
    glVertex3f(left, bottom, 0.0f);
    glEnd();
}

void fps_counter_object_c::dump(std::ostream& out) const
{
    out << "RENDERER.FPS_COUNTER Object \"" << name.c_str() << "\"\n";
}

std::unique_ptr<demo_object_c> make_fps_counter_object(gl_renderer_object_c& owner, demo_c&, const char* name,
                                                       const getcommand_c&)
{
    return std::make_unique<fps_counter_object_c>(name, owner.window, owner.surface, owner.gl());
}

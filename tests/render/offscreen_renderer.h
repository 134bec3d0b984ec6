// A GL renderer on a small offscreen surface, for tests that draw and read the pixels back.
#pragma once

#include "platform/offscreen_window.h"
#include "platform/sdl_video.h"
#include "render/windowed_gl_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

struct rgb_s {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const rgb_s&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const rgb_s& c)
{
    return out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

// The 8-bit value GL stores for a colour channel.
inline int channel(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

// GL tests draw offscreen through SDL's offscreen driver (EGL on Mesa): no display needed. The one
// video stays up until the process ends: stopping it would unload the GL driver, whose own
// allocations would then look like leaks.
class offscreen_video_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!video)
            video = new sdl_video_c("offscreen");
    }
    void SetUp() override
    {
        if (!video->ok())
            GTEST_SKIP() << "SDL's offscreen video driver cannot start here";
    }

    static inline sdl_video_c* video = nullptr;
};

class offscreen_renderer_test : public offscreen_video_test {
protected:
    static constexpr int32_t width = 64;
    static constexpr int32_t height = 48;

    void SetUp() override
    {
        offscreen_video_test::SetUp();
        if (IsSkipped())
            return;
        renderer = std::make_unique<windowed_gl_renderer_c>(&window, render_config_c{}, 0, 24, 0);
    }

    // The pixel at (x, y) counted from the top left.
    rgb_s pixel(int x, int y) const
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    void fill(const color_c& color) { renderer->clear(color, true, true, false); }

    offscreen_window_c window{width, height};
    std::unique_ptr<windowed_gl_renderer_c> renderer;
};

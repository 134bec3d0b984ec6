// The screen events' timing and values, through a renderer that only records what it is asked to draw.
#include "render/screen_events.h"
#include "render/zbuffer_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stands between the screen events and a graphics library. The viewport, multiply and blend calls
// append their arguments to the vectors below in call order, and the other overrides do nothing or
// return null or zero, so the tests need no graphics context. The vectors keep growing across
// frames unless a test clears them.
class recording_renderer_c : public zbuffer_renderer_c {
public:
    // Screen events make no textures.
    std::unique_ptr<texture_c> create_texture(const char*, const image_c&, bool, bool, bool) override
    {
        return nullptr;
    }
    void resize_screen(int32_t, int32_t) override {}
    void set_scissor(int32_t, int32_t, int32_t, int32_t) override {}
    void set_viewport(int32_t x, int32_t y, int32_t w, int32_t h) override { viewports.push_back({x, y, w, h}); }
    int32_t max_texture_size() const override { return 0; }
    void clear(const color_c&, bool, bool, bool) override {}
    void end_frame() override {}
    void set_camera(scene_c*, camera_c*, float, float) override {}
    float depth_scale() const override { return 0.0f; }
    void read_depth(int32_t, int32_t, int32_t, int32_t, float*) override {}
    void multiply_screen(const color_c& color) override { multiplied.push_back(color); }
    // The colour is dropped, so these tests check how strong a blend is but not its colour.
    void blend_screen(const color_c&, float alpha) override { alphas.push_back(alpha); }

    std::vector<std::vector<int32_t>> viewports;
    std::vector<color_c> multiplied;
    std::vector<float> alphas;
};

// One frame of a scenario: the demo time handed to update, the result expected from it, and the
// alpha expected to reach the renderer.
struct step_s {
    float time;
    bool running;
    float value;  // the alpha drawn, or NAN when nothing was asked of the renderer
};

// Runs the event through the steps and checks each frame's result and what it drew.
void expect_steps(demo_object_c::demo_event_c& event, recording_renderer_c& renderer, const std::vector<step_s>& steps)
{
    for (const step_s& step : steps) {
        // Without this the size check below would also count the alphas drawn by earlier steps.
        renderer.alphas.clear();
        EXPECT_EQ(event.update(step.time), step.running) << "at " << step.time;
        // NAN compares unequal even to itself, so the marker has to be found with isnan.
        if (std::isnan(step.value)) {
            EXPECT_TRUE(renderer.alphas.empty()) << "at " << step.time;
        } else {
            // The assertion guards the index on the next line. On failure it leaves this helper,
            // not the test that called it.
            ASSERT_EQ(renderer.alphas.size(), 1u) << "at " << step.time;
            EXPECT_NEAR(renderer.alphas[0], step.value, 1e-6) << "at " << step.time;
        }
    }
}

// Serves as the marker in step_s::value, and further down also as an end time that is not a
// number.
const float none = NAN;

}  // namespace

TEST(screen_events, a_flash_peaks_at_its_time_and_fades_to_both_sides)
{
    recording_renderer_c renderer;
    renderer.width = 640;
    renderer.height = 480;
    // FLASH TIME=2 DELAY=5 added at demo time 10: visible from 14 to 16, brightest at 15.
    flash_event_c flash("F", 10.0f, &renderer, 5.0f, 6.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f);
    // The peak is at 10 + 5 = 15 and the end at 10 + 6 = 16, so the rise takes the same one second
    // before the peak. At 14.5 half of it has passed, which gives 0.5. The frame after the end
    // still draws, with the minimum alpha, while it reports false.
    expect_steps(flash, renderer,
                 {{13.9f, true, none},
                  {14.0f, true, 0.0f},
                  {14.5f, true, 0.5f},
                  {15.0f, true, 1.0f},
                  {15.5f, true, 0.5f},
                  {16.0f, true, 0.0f},
                  {16.2f, false, 0.0f}});
    // The renderer's own width and height, set above, must come back as the viewport.
    EXPECT_EQ(renderer.viewports.back(), (std::vector<int32_t>{0, 0, 640, 480}));
}

TEST(screen_events, a_blend_moves_its_alpha_from_start_to_end)
{
    recording_renderer_c renderer;
    blend_event_c in("In", 0.0f, &renderer, 1.0f, 3.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f);
    // At 2 half of the span from 1 to 3 has passed. At 9 the alpha stays at its end value instead
    // of running on past 1.
    expect_steps(in, renderer, {{0.5f, true, none}, {1.0f, true, 0.0f}, {2.0f, true, 0.5f}, {9.0f, false, 1.0f}});
    blend_event_c out("Out", 0.0f, &renderer, 0.0f, 2.0f, {1.0f, 1.0f, 1.0f}, 1.0f, 0.0f);
    // A falling blend: at 1.5 of 2 seconds the alpha is 1 - 0.75 = 0.25.
    expect_steps(out, renderer, {{0.0f, true, 1.0f}, {1.5f, true, 0.25f}, {2.5f, false, 0.0f}});
}

TEST(screen_events, equal_alphas_keep_the_picture_the_infinite_quotient_gave)
{
    recording_renderer_c renderer;
    // The script's defaults: both alphas 0. The colour covers everything once the blend has begun.
    blend_event_c blend("B", 0.0f, &renderer, 0.0f, 1.0f, {1.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    expect_steps(blend, renderer, {{0.0f, true, 0.0f}, {0.25f, true, 1.0f}, {2.0f, false, 1.0f}});
    blend_event_c half("H", 0.0f, &renderer, 0.0f, 1.0f, {1.0f, 0.0f, 0.0f}, 0.5f, 0.5f);
    // With both alphas at 0.5 the picture switches instead of sliding: progress 0.25 lies below
    // 0.5 and draws 0, progress 0.75 lies above it and draws 1.
    expect_steps(half, renderer, {{0.25f, true, 0.0f}, {0.75f, true, 1.0f}});
    flash_event_c flash("F", 0.0f, &renderer, 1.0f, 2.0f, {1.0f, 0.0f, 0.0f}, 0.5f, 0.5f);
    // For the flash the distance from the peak at 1 decides: 0.75 away draws 1 on either side, and
    // the peak itself draws 0.
    expect_steps(flash, renderer, {{0.25f, true, 1.0f}, {1.0f, true, 0.0f}, {1.75f, true, 1.0f}});
}

TEST(screen_events, an_event_without_duration_shows_its_end_once_its_start_has_come)
{
    recording_renderer_c renderer;
    blend_event_c blend("B", 1.0f, &renderer, 2.0f, 2.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f);
    // The start lies at 1 + 2 = 3, so 2.5 is still too early to draw.
    expect_steps(blend, renderer, {{2.5f, true, none}, {3.25f, false, 1.0f}});
    flash_event_c flash("F", 0.0f, &renderer, 1.0f, 1.0f, {1.0f, 1.0f, 1.0f}, 0.2f, 1.0f);
    // The last picture of a flash without duration has alpha 0, not its minimum of 0.2.
    expect_steps(flash, renderer, {{0.9f, true, none}, {1.0f, false, 0.0f}});
    fade_event_c fade("Fade", 0.0f, &renderer, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    EXPECT_FALSE(fade.update(0.0f));
    ASSERT_EQ(renderer.multiplied.size(), 1u);
    EXPECT_EQ(renderer.multiplied[0].r, 0.5f);
}

TEST(screen_events, a_duration_that_is_not_finite_and_positive_counts_as_none)
{
    // TIME=-1, TIME=1e400 and a TIME that is not a number: the end state at the start, then done.
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float end : {1.0f, -infinity, infinity, none}) {
        SCOPED_TRACE(end);
        // Made anew for each end time, so that the single multiply expected below belongs to this
        // round.
        recording_renderer_c renderer;
        blend_event_c blend("B", 0.0f, &renderer, 2.0f, end, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f);
        expect_steps(blend, renderer, {{1.5f, true, none}, {2.0f, false, 1.0f}});
        flash_event_c flash("F", 0.0f, &renderer, 2.0f, end, {1.0f, 1.0f, 1.0f}, 0.2f, 1.0f);
        expect_steps(flash, renderer, {{1.5f, true, none}, {2.0f, false, 0.0f}});
        fade_event_c fade("Fade", 0.0f, &renderer, 2.0f, end, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        EXPECT_FALSE(fade.update(2.0f));
        ASSERT_EQ(renderer.multiplied.size(), 1u);
        EXPECT_EQ(renderer.multiplied[0].r, 0.5f);
    }
}

TEST(screen_events, a_fade_mixes_its_two_colours)
{
    recording_renderer_c renderer;
    fade_event_c fade("Fade", 0.0f, &renderer, 0.0f, 2.0f, {0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f});
    EXPECT_TRUE(fade.update(-0.1f));
    EXPECT_TRUE(renderer.multiplied.empty());
    // Half of the two seconds has passed, so each channel is the mean of its two ends: 0.5, 0.25
    // and 0. These values are exact in binary, which allows the plain equality checks.
    EXPECT_TRUE(fade.update(1.0f));
    ASSERT_EQ(renderer.multiplied.size(), 1u);
    EXPECT_EQ(renderer.multiplied[0].r, 0.5f);
    EXPECT_EQ(renderer.multiplied[0].g, 0.25f);
    EXPECT_EQ(renderer.multiplied[0].b, 0.0f);
}

TEST(screen_events, dumps)
{
    recording_renderer_c renderer;
    std::ostringstream out;
    // The three events write to one stream, so the expected text also fixes that a dump ends with
    // a line break. The times are the relative ones given to the constructor, without the demo
    // time.
    fade_event_c("Fade", 0.0f, &renderer, 1.5f, 3.0f, {0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.25f}).dump(out);
    blend_event_c("Blend", 0.0f, &renderer, 0.0f, 2.0f, {0.2f, 1.0f, 0.0f}, 0.0f, 1.0f).dump(out);
    flash_event_c("Flash", 0.0f, &renderer, 5.0f, 6.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f).dump(out);
    EXPECT_EQ(out.str(), "RENDERER.FADE Event \"Fade\"\nRelative Start Time: 1.5\nRelative End Time: 3\n"
                         "Start Color: 0 0 0\nEnd Color: 1 0.5 0.25\n"
                         "RENDERER.BLEND Event \"Blend\"\nRelative Start Time: 0\nRelative End Time: 2\n"
                         "Color: 0.2 1 0\nStart Alpha: 0\nEnd Alpha: 1\n"
                         "RENDERER.FLASH Event \"Flash\"\nRelative Flash Time: 5\nRelative End Time: 6\n"
                         "Color: 1 1 1\nMinimum Alpha: 0\nMaximum Alpha: 1\n");
}

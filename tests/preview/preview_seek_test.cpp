// The preview's seek: a demo made anew and advanced to T without drawing shows at T, and after it,
// the very pictures a run drawn at the fixed 60 Hz step from its start shows there.
#include "demo/demo.h"
#include "platform/installed_loopback.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_video.h"
#include "stage/demo_object_types.h"
#include "tests/stage/moving_cube_lws.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/test_support.h"
#include "tools/kesto-preview/preview_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

class dropping_sink_c : public sound_sink_i {
public:
    void hear(const int16_t*, uint32_t, uint16_t, uint32_t) override {}
    void silence() override {}
};

// The step the preview's catch-up takes, frame k at k / 60 s to the millisecond.
uint32_t step_ms(int64_t frame)
{
    return static_cast<uint32_t>(std::llround(static_cast<double>(frame) * 1000.0 / 60.0));
}

}  // namespace

TEST(preview_seek, frames_after_a_seek_equal_a_fixed_step_runs_frames_at_the_same_times)
{
    // SDL's video stays up until the process ends, as in the tools.
    static const sdl_video_c* const video = new sdl_video_c("offscreen");
    if (!video->ok())
        GTEST_SKIP() << "SDL's offscreen video driver cannot start";
    scratch_dir_c scratch;
    working_dir_c inside(scratch.path());
    // Particles and stars from the random generators, a cube on its keys with a flare, a frame
    // counter's mean and a flash that spans the seek's target.
    scratch.write("cube.lwo", red_cube_lwo());
    scratch.write("moving.lws", moving_cube_lws());
    scratch.write("sparks.emt", "EMITTER\nVolcano\nParticleObject cube.lwo\nParticles 150\nVelocity MIN=1 MAX=3\n"
                                "Angle MAX=60\nRadius 0.5\nLifeTime MIN=0.3 MAX=0.9\n");
    scratch.write("sky.scn",
                  "SCENE\nIncludeScene moving.lws\nLoadObject Sparks sparks.emt\n"
                  "AddPreProcess Stars STARBALL S=300 RMIN=20 R=40 COLMIN={0.2 0.2 0.5} COL={1 1 1} DOT=0.05\n");
    scratch.write("show.dem", "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject Sky SCENE sky.scn\n"
                              "Renderer.AddObject Fps FPS_COUNTER\nRenderer.Sky.AddEvent Play PLAY\n"
                              "Renderer.AddEvent Flash FLASH TIME=1 DELAY=0.8 COLOR={0.3 0.2 1}\nWaitFor 10\n");
    offscreen_window_c window(64, 48);
    installed_loopback_c mixer;
    dropping_sink_c sink;
    preview_sound_c sound(mixer, sink);
    preview_clock_c clock;
    const auto types = demo_object_types();
    const auto make = [&] {
        sound.restart();
        clock.hold(0);
        return std::make_unique<demo_c>(&window, "show.dem", clock, types);
    };
    const auto draw_at = [&](demo_c& demo, uint32_t ms) {
        sound.mix_until(ms, false);
        clock.hold(ms);
        EXPECT_TRUE(demo.frame());
        std::vector<uint8_t> picture;
        window.read_frame(picture);
        return picture;
    };

    // The run drawn from its start; frames 72 to 75 (1.2 s on) are kept.
    std::map<uint32_t, std::vector<uint8_t>> drawn;
    auto demo = make();
    for (int64_t k = 0; k < 76; ++k) {
        std::vector<uint8_t> picture = draw_at(*demo, step_ms(k));
        if (k >= 72)
            drawn[step_ms(k)] = std::move(picture);
    }
    demo.reset();

    // The seek to 1.2 s, in the same process: whatever the run drew before, this one starts afresh.
    demo = make();
    ASSERT_TRUE(catch_up(*demo, clock, sound, step_ms(72)));
    for (const auto& [ms, picture] : drawn)
        EXPECT_EQ(draw_at(*demo, ms), picture) << "at " << ms << " ms";
    // Seeks pressed in a row: to 0.51 s (between two steps), then on to 1.2 s from there.
    demo.reset();
    demo = make();
    ASSERT_TRUE(catch_up(*demo, clock, sound, 510));
    ASSERT_TRUE(catch_up(*demo, clock, sound, 510, step_ms(72)));
    for (const auto& [ms, picture] : drawn)
        EXPECT_EQ(draw_at(*demo, ms), picture) << "at " << ms << " ms, reached in two seeks";
    // The pictures are worth comparing: the frames differ from one another.
    EXPECT_NE(drawn.begin()->second, drawn.rbegin()->second);
}

// The "GL_RENDERER" object in a demo on an offscreen surface: how its values become a renderer, its
// children and events, its frame, its memory and its dump; and the frame counter it can own.
#include "render/fps_counter_object.h"
#include "render/gl_display_config.h"
#include "render/gl_renderer_object.h"
#include "tests/render/offscreen_renderer.h"
#include "tests/support/demo_test_types.h"
#include "tests/support/test_support.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The only child type these renderers know, so a script line that adds any other type, such as
// SCENE, is fatal.
const renderer_child_type_s renderer_children[] = {{"FPS_COUNTER", make_fps_counter_object}};

// The window's own font, writing down every text it is asked to draw.
class recording_font_c : public text_font_i {
public:
    // Owns the wrapped font but only refers to the list of texts, so the window that holds the
    // list must outlive the font.
    recording_font_c(std::unique_ptr<text_font_i> font_, std::vector<std::string>& texts_)
        : font(std::move(font_)), texts(texts_)
    {
    }
    bool render(const char* text, text_bitmap_s& out) override
    {
        // The text is noted before the real font runs, so it is recorded even if drawing it fails.
        texts.emplace_back(text);
        return font->render(text, out);
    }

private:
    std::unique_ptr<text_font_i> font;
    std::vector<std::string>& texts;
};

// An offscreen window that can be without fonts.
class test_window_c : public offscreen_window_c {
public:
    test_window_c() : offscreen_window_c(320, 240) {}
    std::unique_ptr<text_font_i> create_font(const char* pattern, int32_t pixel_height) override
    {
        // Requests are counted and their height noted even when the window then refuses to give a
        // font.
        ++fonts_asked;
        asked_height = pixel_height;
        std::unique_ptr<text_font_i> font = fonts ? offscreen_window_c::create_font(pattern, pixel_height) : nullptr;
        // Null is passed on when fonts are switched off or the real window has none, so a caller
        // never gets a wrapper around nothing.
        return font ? std::make_unique<recording_font_c>(std::move(font), texts) : nullptr;
    }

    bool fonts = true;
    int fonts_asked = 0;
    int32_t asked_height = 0;
    std::vector<std::string> texts;  // what the fonts drew, in order
};

class renderer_object : public offscreen_video_test {
protected:
    void TearDown() override { demo.reset(); }

    // Writes the script and builds a demo from it, on the fixture's window unless another is
    // given. Null means the default here, so a test that wants no window at all must build its
    // demo itself. Set display and window.fonts before calling.
    void start(const std::string& script, native_window_s* on = nullptr)
    {
        scratch.write("test.dem", "DEMO\n" + script + "WaitFor 100\n");
        // The old demo must go first. The assignment below would otherwise build the new demo
        // while the old one still held the window, and destroying the old renderer afterwards
        // would give the desktop back under the new one.
        demo.reset();
        types = {gl_renderer_type(display, renderer_children)};
        demo = std::make_unique<demo_c>(on ? on : &window, "test.dem", clock, types);
    }
    bool frame_at(double seconds)
    {
        // Adding 0.5 rounds to the nearest millisecond, so a product that lands just under a whole
        // number is not cut down by one.
        clock.ms = static_cast<uint32_t>(seconds * 1000.0 + 0.5);
        return demo->frame();
    }
    gl_renderer_object_c& object(const char* name = "R")
    {
        // The script must have added an object of this name; one of another type makes the cast
        // throw std::bad_cast.
        return dynamic_cast<gl_renderer_object_c&>(*demo->find_object(name));
    }
    gl_renderer_c& renderer() { return dynamic_cast<gl_renderer_c&>(*object().renderer); }
    std::string dump()
    {
        std::ostringstream out;
        object().dump(out);
        return out.str();
    }

    gl_display_config_c display;  // the program's choice
    std::vector<object_type_s> types;
    test_window_c window;
    scratch_dir_c scratch;
    // Declared after scratch because it is initialised from scratch's path.
    working_dir_c here{scratch.path()};
    fake_clock_c clock;
    std::unique_ptr<demo_c> demo;
};

}  // namespace

TEST_F(renderer_object, a_size_from_the_script_changes_the_display_mode)
{
    start("AddObject R GL_RENDERER W=64 H=48 BPP=16\n");
    EXPECT_TRUE(window.mode_changed());
    EXPECT_EQ(window.screen_width(), 64);
    EXPECT_EQ(window.screen_bits(), 16);
    EXPECT_EQ(renderer().width, 64);
    // 48 * 4 / (64 * 3) is exactly 1: the ratio is measured against a 4:3 screen.
    EXPECT_FLOAT_EQ(renderer().aspect, 48.0f * 4.0f / (64.0f * 3.0f));
    demo.reset();
    EXPECT_FALSE(window.mode_changed());  // the renderer gave the desktop back
}

TEST_F(renderer_object, without_width_or_height_the_chosen_mode_gives_all_four_values)
{
    // Width, height, colour bits and depth bits. The script below gives no height, so its other
    // three values are dropped with it: the depth is 16 here, not the 24 it asks for.
    display = {80, 60, 16, 16};
    start("AddObject R GL_RENDERER WIDTH=64 COLOR_BITS=32 DEPTH_BITS=24\n");
    EXPECT_EQ(window.screen_width(), 80);
    EXPECT_EQ(window.screen_height(), 60);
    EXPECT_EQ(window.screen_bits(), 16);
    EXPECT_EQ(renderer().depth_bits, 16);
}

TEST_F(renderer_object, the_chosen_current_mode_draws_windowed_over_the_main_window)
{
    // HEIGHT alone is not a size either, and the untouched display stands for the current mode.
    // The renderer therefore takes the window's own 320 by 240.
    start("AddObject R GL_RENDERER HEIGHT=48\n");
    EXPECT_FALSE(window.mode_changed());
    EXPECT_NE(dynamic_cast<windowed_gl_renderer_c*>(object().renderer), nullptr);
    EXPECT_EQ(renderer().width, 320);
    EXPECT_EQ(renderer().height, 240);
}

TEST_F(renderer_object, the_script_sets_the_render_configuration)
{
    // The packing method sits in bits 16 and 17 of the flags: Default is 0, OPTIMAL 2 and
    // smallest_size 3, which is why the expected values clear 3u << 16 first. Switches count as on
    // for any value but 0, so MIPMAPPING=5 changes nothing. Short and long spellings of a key are
    // both covered.
    const struct {
        const char* values;
        int32_t specular_map_size;
        uint32_t flags;
    } cases[] = {
        {"", 64, render_config_c{}.flags},
        {"SPECMAP=128 MIP=0 FILT=0 SPECMAPS=0 PACKING=smallest_size", 128,
         render_config_c::smoothing | (3u << 16) | render_config_c::use_extensions},
        {"SPECULAR_MAP_SIZE=0 MIPMAPPING=5 TEXTURE_PACKING=Default", 0, render_config_c{}.flags & ~(3u << 16)},
        {"FILTERING=0 PACKING=OPTIMAL", 64,
         (render_config_c{}.flags & ~render_config_c::filtering & ~(3u << 16)) | (2u << 16)},
    };
    for (const auto& c : cases) {
        start(std::string("AddObject R GL_RENDERER W=64 H=48 ") + c.values + "\n");
        EXPECT_EQ(object().renderer->specular_map_size, c.specular_map_size) << c.values;
        EXPECT_EQ(object().renderer->flags, c.flags) << c.values;
    }
    EXPECT_FATAL(start("AddObject R GL_RENDERER PACKING=fastest\n"), "DEMO", "fastest",
                 "Unknown texture packing method!");
}

TEST_F(renderer_object, children_and_events_of_unknown_types_are_fatal)
{
    // The same first line runs without trouble on its own, so the failures below must come from
    // the lines added after it.
    start("AddObject R GL_RENDERER W=64 H=48\n");
    EXPECT_FATAL(start("AddObject R GL_RENDERER W=64 H=48\nR.AddObject S SCENE intro.scn\n"), "DEMO", "SCENE",
                 "Unknown object type!");
    EXPECT_FATAL(start("AddObject R GL_RENDERER W=64 H=48\nR.AddEvent X SPARKLE TIME=1\n"), "DEMO", "SPARKLE",
                 "Unknown event type!");
    // A FADE without TIME cannot be built: the report names the missing parameter, not the event.
    const fatal_report_s missing =
        catch_fatal([&] { start("AddObject R GL_RENDERER W=64 H=48\nR.AddEvent X FADE\n"); });
    EXPECT_EQ(missing.object, "TIME");
    EXPECT_EQ(missing.message, "Parameter not found!");
}

TEST_F(renderer_object, without_a_window_there_is_no_renderer_and_every_command_is_ignored)
{
    // With a window the event type NOTHING would be fatal. Here the script has to load all the
    // same, because an object without a renderer passes over its commands.
    scratch.write("test.dem", "DEMO\nAddObject R GL_RENDERER W=64 H=48\nR.AddEvent X NOTHING\nR.Anything\n");
    types = {gl_renderer_type(display, renderer_children)};
    demo = std::make_unique<demo_c>(nullptr, "test.dem", clock, types);
    EXPECT_EQ(object().renderer, nullptr);
    EXPECT_FALSE(window.mode_changed());
    EXPECT_FALSE(frame_at(0.1));
    EXPECT_EQ(dump(), "");
    EXPECT_EQ(object().memory_used(), 0u);
}

TEST_F(renderer_object, runs_its_events_over_its_children_and_ends_with_them)
{
    // Three events are added and one is removed again. R.RemoveEvent finds Gone by the name gone,
    // so case does not matter, and removing a name that was never added is no error. That leaves
    // two events.
    start("AddObject R GL_RENDERER W=64 H=48\nR.AddObject Counter FPS_COUNTER\n"
          "R.AddEvent In FADE_IN TIME=1\nR.AddEvent Flash FLASH T=2 D=5 COL={1 0.2 0.6}\n"
          "R.AddEvent Gone BLEND TIME=1\nR.RemoveEvent gone\nR.RemoveEvent never\n");
    EXPECT_EQ(object().object_count(), 1);
    EXPECT_EQ(object().event_count(), 2);
    EXPECT_TRUE(frame_at(0.5));
    EXPECT_TRUE(frame_at(1.5));  // the fade has retired; the flash waits
    EXPECT_EQ(object().event_count(), 1);
    EXPECT_TRUE(frame_at(5.0));
    unsigned char rgba[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The flash covers the picture with its full colour: 0.2 * 255 = 51 and 0.6 * 255 = 153.
    EXPECT_EQ((rgb_s{rgba[0], rgba[1], rgba[2]}), (rgb_s{255, 51, 153}));
    EXPECT_FALSE(frame_at(6.5));  // the counter alone never keeps the demo alive
    EXPECT_EQ(object().event_count(), 0);

    // With no events there is nothing to wait for, so the very first frame already reports the
    // end.
    start("AddObject R GL_RENDERER W=64 H=48\n");
    EXPECT_FALSE(frame_at(0.1));
}

TEST_F(renderer_object, dumps_its_memory_renderer_children_and_events)
{
    start("AddObject R GL_RENDERER W=64 H=48\nR.AddObject Counter FPS_COUNTER\n"
          "R.AddEvent Out FADE_OUT TIME=2 DELAY=1 COLOR={1 0.5 0}\n");
    std::ostringstream info;
    object().renderer->print_info(info);
    // The renderer's own report is spliced in as it is, so only the lines of the object, its child
    // and its event are spelled out. The delay of 1 plus the time of 2 gives the end time 3.
    EXPECT_EQ(dump(), "RENDERER Object \"R\" (0 kb)\nTexture Cache: 0 map(s) (0 kb)\nObjects: 1 (0 kb)\n"
                      "Events: 1 (0 kb)\n\n" +
                          info.str() +
                          "\nRENDERER.FPS_COUNTER Object \"Counter\"\n"
                          "\nRENDERER.FADE Event \"Out\"\nRelative Start Time: 1\nRelative End Time: 3\n"
                          "Start Color: 1 0.5 0\nEnd Color: 0 0 0\n");
    EXPECT_NE(info.str().find("\n\nTexture Cache: 0 kb, 0 map(s)\n"), std::string::npos);
}

TEST_F(renderer_object, the_counter_draws_nothing_in_its_first_frame_and_its_text_in_the_second)
{
    start("AddObject R GL_RENDERER\nR.AddObject Counter FPS_COUNTER\n");
    // The child was added as Counter, so this lookup also shows that names are matched without
    // regard to case.
    auto& counter = dynamic_cast<fps_counter_object_c&>(*object().find_child("counter"));
    // 11 points at 96 dots per inch: 1056 / 72 is 14 in whole numbers.
    EXPECT_EQ(window.asked_height, 96 * 11 / 72);
    EXPECT_EQ(counter.text_rect.right, 320 - 4);
    const auto brightest = [] {
        // The top right corner, where the text is.
        std::vector<unsigned char> rgba(160 * 40 * 4);
        // GL counts rows from the bottom, so rows 200 to 239 of 240 are the top 40.
        glReadPixels(160, 200, 160, 40, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int most = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            most = std::max({most, int(rgba[i]), int(rgba[i + 1]), int(rgba[i + 2])});
        return most;
    };
    // Starts from black, so any brightness read later in that corner was drawn by the counter.
    object().renderer->clear({0.0f, 0.0f, 0.0f}, true, true, false);
    // A rate needs the time between two frames, so the first frame can only note its own time.
    EXPECT_FALSE(frame_at(1.0));
    EXPECT_EQ(brightest(), 0);
    EXPECT_FALSE(frame_at(1.5));
    EXPECT_EQ(brightest(), 0xDD);
    EXPECT_EQ(counter.rate_count, 1.0f);
    // The frames are 0.5 s apart, which makes a rate of 2. The next one follows after 0.25 s and
    // gives 4, so the mean shown there is (2 + 4) / 2 = 3.
    EXPECT_EQ(counter.rate_sum, 2.0f);
    // This frame's rate, then the mean over the frames since counting began.
    EXPECT_FALSE(frame_at(1.75));
    EXPECT_EQ(window.texts, (std::vector<std::string>{"FPS 2.00 [2.00]", "FPS 4.00 [3.00]"}));

    // The state cache still says what GL has.
    gl_renderer_c& gl = renderer();
    // GL is asked directly and compared with the cache. If drawing the text changed GL without
    // telling the cache, later state changes could be skipped as already made.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(bound, 0);
    EXPECT_NE(gl.cache.bound_texture, nullptr);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) != 0, gl.cache.has_state(gl_state_cache_c::texturing_on));
    EXPECT_EQ(glIsEnabled(GL_BLEND) != 0, gl.cache.has_state(gl_state_cache_c::blend_alpha) ||
                                              gl.cache.has_state(gl_state_cache_c::blend_additive));
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env == GL_MODULATE, gl.cache.has_state(gl_state_cache_c::texture_modulates));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The cache measures the scissor box from the top and GL from the bottom, so GL's lower edge
    // is the height minus the cached top and the box height.
    EXPECT_EQ(box[1], 240 - gl.cache.scissor[1] - gl.cache.scissor[3]);

    // A clock that went back starts the counting again.
    EXPECT_FALSE(frame_at(0.5));
    EXPECT_EQ(counter.rate_count, 0.0f);
}

TEST_F(renderer_object, without_a_font_the_counter_stays_silent)
{
    // Must be set before start, because the counter asks for its font while the script loads.
    window.fonts = false;
    start("AddObject R GL_RENDERER\nR.AddObject Counter FPS_COUNTER\n");
    auto& counter = dynamic_cast<fps_counter_object_c&>(*object().find_child("Counter"));
    EXPECT_TRUE(counter.silent());
    EXPECT_FALSE(frame_at(1.0));
    EXPECT_FALSE(frame_at(2.0));
    EXPECT_EQ(counter.rate_count, 0.0f);
    // After two frames no time has been noted, so a silent counter skips its timing as well as its
    // drawing.
    EXPECT_EQ(counter.last_time, std::numeric_limits<float>::max());
}

/*
 * Checks how the windowed and full-screen GL renderers start up and shut down on an offscreen
 * window. The window can refuse or misreport single steps and records what it is asked for. Most
 * tests set such a refusal or none, construct a renderer, and compare its fields, the window's
 * records and GL's own answers, or expect a fatal error with a given text. State is read from GL
 * only while a renderer is alive, because the queries need a current context.
 */
#include "platform/offscreen_window.h"
#include "render/fullscreen_gl_renderer.h"
#include "render/windowed_gl_renderer.h"
#include "tests/render/offscreen_renderer.h"
#include "tests/support/test_support.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An offscreen window that can refuse modes and formats and counts what the renderers ask of it.
class test_window_c : public offscreen_window_c {
public:
    using offscreen_window_c::offscreen_window_c;

    bool change_display_mode(int32_t width, int32_t height, int32_t bits) override
    {
        // Recorded before any refusal, so the list shows each attempt in order, including those
        // that failed.
        tried_bits.push_back(bits);
        for (const int32_t refused : refused_bits)
            if (bits == refused)
                return false;
        return offscreen_window_c::change_display_mode(width, height, bits);
    }
    void restore_display_mode() override
    {
        ++restores;
        offscreen_window_c::restore_display_mode();
    }
    int choose_pixel_format(const pixel_format_s& wanted) override
    {
        // Zero stands for no matching format.
        return refuse_formats ? 0 : offscreen_window_c::choose_pixel_format(wanted);
    }
    bool describe_pixel_format(int format, pixel_format_s& described) override
    {
        if (!offscreen_window_c::describe_pixel_format(format, described))
            return false;
        // The true description is fetched first and then bent: one switch can only add double
        // buffering, the other can only take window drawing away. With both off it passes through
        // unchanged.
        described.double_buffer = described.double_buffer || claim_double_buffer;
        described.draw_to_window = described.draw_to_window && !deny_window_drawing;
        return true;
    }
    gl_context_t create_context() override { return refuse_contexts ? nullptr : offscreen_window_c::create_context(); }
    void* get_proc_address(const char* name) override
    {
        // 16 is the length of "glPointParameter", so each entry point starting with it counts,
        // whatever its suffix.
        if (std::strncmp(name, "glPointParameter", 16) == 0)
            ++point_parameter_fetches;
        return offscreen_window_c::get_proc_address(name);
    }
    bool keeps_front_buffer() const override { return front_buffer; }

    std::vector<int32_t> refused_bits;
    std::vector<int32_t> tried_bits;
    int restores = 0;
    bool refuse_formats = false;
    bool refuse_contexts = false;
    bool claim_double_buffer = false;
    bool deny_window_drawing = false;
    // On by default. Turning it off makes the context report itself as single-buffered.
    bool front_buffer = true;
    int point_parameter_fetches = 0;
};

render_config_c without_extensions()
{
    render_config_c config;
    // Clears this one bit and leaves the other default flags set, so a difference from a default
    // renderer comes from the extensions alone.
    config.flags &= ~render_config_c::use_extensions;
    return config;
}

std::string capabilities(const gl_setup_c& setup)
{
    std::ostringstream text;
    setup.print_capabilities(text);
    return text.str();
}

// glGetString returns null without a current context, and a std::string cannot be made from null,
// so call this only while a renderer is alive.
std::string gl_string(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

GLint gl_integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class offscreen_gl : public offscreen_video_test {
protected:
    // A member of the fixture, so it outlives the renderers, which are locals of the test bodies
    // and hold a pointer to it.
    test_window_c window{640, 360};
};

}  // namespace

TEST(gl_version, needs_one_point_one_or_newer)
{
    struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1.0", false},
        {"1.1", true},
        {"1.2", true},
        {"2.0", true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {"1.1.5 Vendor", true},
        {"10.0", true},
        {"0.9", false},
        {"1", false},
        {"", false},
        {"x1.1", false},
        {nullptr, false},
    };
    // "10.0" requires the major number to be read whole, not as one digit, and "1" fails for want
    // of a minor number. The null case needs a substitute text because a null string cannot be
    // streamed.
    for (const auto& c : cases)
        EXPECT_EQ(gl_version_at_least_1_1(c.text), c.accepted) << (c.text ? c.text : "(none)");
}

TEST_F(offscreen_gl, windowed_renderer_reports_what_the_context_can_do)
{
    windowed_gl_renderer_c renderer(&window, render_config_c{}, 0, 24, 0);
    // The expected report is put together from GL's own answers, so the test does not depend on
    // one vendor or version.
    const std::string extensions = gl_string(GL_EXTENSIONS);
    const GLint size = gl_integer(GL_MAX_TEXTURE_SIZE);
    // Without the extension the texture unit query is not a valid one, so the count falls back to
    // 1.
    const bool multitexture = extensions.find("GL_ARB_multitexture") != std::string::npos;
    std::string expected =
        "OpenGL Vendor: " + gl_string(GL_VENDOR) + "\nOpenGL Renderer: " + gl_string(GL_RENDERER) +
        "\nOpenGL Version: " + gl_string(GL_VERSION) + "\nMaximum Texture Size: " + std::to_string(size) + "x" +
        std::to_string(size) +
        "\nMaximum Texture Units: " + std::to_string(multitexture ? gl_integer(GL_MAX_TEXTURE_UNITS_ARB) : 1) + "\n";
    const struct {
        const char* extension;
        const char* line;
    } lines[] = {
        {"GL_EXT_clip_volume_hint", "Volume Clipping Hint\n"},
        {"GL_EXT_point_parameters", "Point Parameters\n"},
        {"GL_EXT_texture_env_add", "Texture Environment Function: Add\n"},
        {"GL_EXT_texture_env_combine", "Texture Environment Function: Combine\n"},
        {"GL_NV_texture_env_combine4", "Texture Environment Function: Combine 4\n"},
    };
    // Lines are added in table order, which has to match the order in which the renderer prints
    // them.
    for (const auto& line : lines)
        if (extensions.find(line.extension) != std::string::npos)
            expected += line.line;
    EXPECT_EQ(capabilities(renderer), expected);
    // Mesa's software renderer has point parameters and several texture units.
    EXPECT_NE(expected.find("Point Parameters\n"), std::string::npos);
    EXPECT_GT(renderer.texture_units, 1);
    EXPECT_EQ(renderer.max_texture_size(), size);
}

TEST_F(offscreen_gl, windowed_renderer_covers_the_window_with_the_desktop_aspect)
{
    windowed_gl_renderer_c renderer(&window, render_config_c{}, 0, 24, 0);
    EXPECT_EQ(renderer.width, 640);
    EXPECT_EQ(renderer.height, 360);
    EXPECT_EQ(renderer.cache.screen_width, 640);
    EXPECT_EQ(renderer.cache.screen_height, 360);
    // The formula of the full-screen test gives the same here: 360 · 4 / (640 · 3) = 1440 / 1920 =
    // 0.75.
    EXPECT_FLOAT_EQ(renderer.aspect, 0.75f);
    // A driver may pick deeper buffers than requested, so these are lower bounds.
    EXPECT_GE(renderer.color_bits, 24);
    EXPECT_GE(renderer.depth_bits, 24);
    EXPECT_FALSE(window.mode_changed());
}

TEST_F(offscreen_gl, a_renderer_made_again_with_the_same_request_keeps_the_window)
{
    // SDL numbers its windows in the order they are made.
    Uint32 first = 0;
    {
        windowed_gl_renderer_c renderer(&window, render_config_c{}, 0, 24, 0);
        first = SDL_GetWindowID(window.sdl_window());
    }
    {
        // The first renderer is already destroyed, so it is the window object that remembers the
        // request and keeps its SDL window.
        windowed_gl_renderer_c again(&window, render_config_c{}, 0, 24, 0);
        EXPECT_EQ(SDL_GetWindowID(window.sdl_window()), first);
    }
    // Asking for 16 depth bits in place of 24 is a different request and brings a new SDL window,
    // seen by its higher number.
    windowed_gl_renderer_c other(&window, render_config_c{}, 0, 16, 0);
    EXPECT_GT(SDL_GetWindowID(window.sdl_window()), first);
    EXPECT_GE(other.depth_bits, 16);
}

TEST_F(offscreen_gl, initialisation_leaves_the_fixed_state)
{
    windowed_gl_renderer_c renderer(&window, render_config_c{}, 0, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // Culling is off, but its face and winding are already chosen, so switching it on needs no
    // further setup. Clockwise winding, the LEQUAL depth test, linear fog and flat shading all
    // differ from GL's initial values, so these checks pass only if the renderer set them.
    EXPECT_EQ(gl_integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(gl_integer(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(gl_integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(gl_integer(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(gl_integer(GL_DRAW_BUFFER), GL_BACK);
    EXPECT_EQ(gl_integer(GL_SHADE_MODEL), GL_FLAT);
    EXPECT_EQ(gl_integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0.0f, 0.0f, 0.0f, 1.0f}));
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Element 10 scales z: -2 / (1 - (-1)) = -1. An identity matrix would have 1 there.
    EXPECT_FLOAT_EQ(projection[10], -1.0f);  // glOrtho(-1, 1, -1, 1, -1, 1) mirrors z
    // The cache's flags have to agree with the GL state just checked, because later requests are
    // compared with them, and a wrong flag would suppress a call that is needed.
    EXPECT_TRUE(renderer.cache.has_state(gl_state_cache_c::fog_color_black));
    EXPECT_FALSE(renderer.cache.has_state(gl_state_cache_c::depth_writes_off));
    EXPECT_FALSE(renderer.cache.has_state(gl_state_cache_c::fog_record_set));
    EXPECT_FALSE(renderer.cache.has_state(gl_state_cache_c::clip_needed));  // no clip-volume hint on this driver
    EXPECT_EQ(renderer.cache.line_width, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(offscreen_gl, without_extensions_nothing_is_probed)
{
    windowed_gl_renderer_c renderer(&window, without_extensions(), 0, 0, 0);
    EXPECT_EQ(renderer.cache.caps, 0);
    EXPECT_EQ(renderer.texture_units, 1);
    const std::string report = capabilities(renderer);
    EXPECT_NE(report.find("\nMaximum Texture Units: 1\n"), std::string::npos);
    // Taking everything from this line to the end shows that no capability lines follow it.
    EXPECT_EQ(report.substr(report.find("Maximum Texture Units")), "Maximum Texture Units: 1\n");
}

TEST_F(offscreen_gl, point_parameter_entry_points_are_fetched_once_per_process)
{
    {
        windowed_gl_renderer_c first(&window, render_config_c{}, 0, 0, 0);
        // Stops the test here if the driver lacks the extension, since the pointers below would
        // then have no reason to be set.
        ASSERT_TRUE(first.cache.caps & gl_state_cache_c::point_parameters);
    }
    // At most two fetches, one for each pointer. There may be none, because the pointers are
    // static and an earlier test in the same process may have filled them.
    EXPECT_LE(window.point_parameter_fetches, 2);
    EXPECT_NE(gl_state_cache_c::glPointParameterfEXT, nullptr);
    EXPECT_NE(gl_state_cache_c::glPointParameterfvEXT, nullptr);
    const int before = window.point_parameter_fetches;
    // A second renderer finds both pointers set and must not ask the window again.
    windowed_gl_renderer_c second(&window, render_config_c{}, 0, 0, 0);
    EXPECT_EQ(window.point_parameter_fetches, before);
}

TEST_F(offscreen_gl, full_screen_tries_32_24_and_16_bits_and_gives_the_desktop_back)
{
    window.refused_bits = {32};
    {
        // Zero colour bits leaves the choice to the renderer, which starts at 32. That is refused
        // here, so it settles on 24.
        fullscreen_gl_renderer_c renderer(&window, render_config_c{}, 320, 200, 0, 0, 0);
        EXPECT_EQ(window.tried_bits, (std::vector<int32_t>{32, 24}));
        EXPECT_EQ(window.screen_bits(), 24);
        EXPECT_EQ(renderer.width, 320);
        EXPECT_EQ(renderer.height, 200);
        // 200 · 4 / (320 · 3) = 800 / 960, about 0.833.
        EXPECT_FLOAT_EQ(renderer.aspect, 200.0f * 4.0f / (320.0f * 3.0f));
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 320);  // the surface was made for the new mode
        EXPECT_EQ(viewport[3], 200);
        EXPECT_TRUE(window.mode_changed());
        // Cleared while the renderer is alive, so the count checked after the block comes from its
        // destructor alone.
        window.restores = 0;
    }
    EXPECT_EQ(window.restores, 1);
    EXPECT_FALSE(window.mode_changed());
}

TEST_F(offscreen_gl, full_screen_with_given_bits_tries_only_those)
{
    window.refused_bits = {16};
    EXPECT_FATAL(fullscreen_gl_renderer_c(&window, render_config_c{}, 320, 200, 16, 0, 0), "Z3N_GL", "",
                 "OpenGL doesn't support this mode!");
    // 32 and 24 bits would have been accepted, but an explicit request is not replaced by another
    // depth.
    EXPECT_EQ(window.tried_bits, (std::vector<int32_t>{16}));
}

TEST_F(offscreen_gl, full_screen_without_any_mode_is_fatal_with_the_desktop_restored)
{
    window.refused_bits = {32, 24};
    window.refuse_formats = true;  // 16 bits has the mode but no pixel format
    EXPECT_FATAL(fullscreen_gl_renderer_c(&window, render_config_c{}, 320, 200, 0, 0, 0), "Z3N_GL", "",
                 "OpenGL doesn't support this mode!");
    EXPECT_EQ(window.tried_bits, (std::vector<int32_t>{32, 24, 16}));
    // The 32 and 24 bit attempts never changed the mode. Only the 16 bit one did before its format
    // failed, so a single restore brings the desktop back before the fatal error.
    EXPECT_EQ(window.restores, 1);
    EXPECT_FALSE(window.mode_changed());
}

TEST_F(offscreen_gl, windowed_failures_are_fatal)
{
    window.refuse_formats = true;
    EXPECT_FATAL(windowed_gl_renderer_c(&window, render_config_c{}, 0, 0, 0), "Z3N_GL", "WGL",
                 "Unable to setup pixel format!");
    // Formats are allowed again so that setup gets past that step and fails at the context, with a
    // different message.
    window.refuse_formats = false;
    window.refuse_contexts = true;
    EXPECT_FATAL(windowed_gl_renderer_c(&window, render_config_c{}, 0, 0, 0), "Z3N_GL", "WGL",
                 "Unable to create rendering context!");
}

TEST_F(offscreen_gl, a_format_without_double_buffering_or_window_drawing_is_refused)
{
    // Used without a renderer, because setup_pixel_format reports a refusal by returning false and
    // a renderer would turn that into a fatal error.
    gl_setup_c setup;
    window.front_buffer = false;  // the pbuffer then says what GL says: single-buffered
    EXPECT_FALSE(setup.setup_pixel_format(&window, 24, 0, 0));
    window.front_buffer = true;
    window.deny_window_drawing = true;
    EXPECT_FALSE(setup.setup_pixel_format(&window, 24, 0, 0));
    window.deny_window_drawing = false;
    // The same request succeeds once both switches are back, so the refusals above were due to
    // them and not to the requested bits.
    EXPECT_TRUE(setup.setup_pixel_format(&window, 24, 0, 0));
}

TEST_F(offscreen_gl, a_context_that_gl_calls_single_buffered_is_fatal)
{
    window.front_buffer = false;
    window.claim_double_buffer = true;  // the format says double, the context does not
    // The false claim gets past the format check covered by the test above, which leaves only the
    // question put to the live context to catch it.
    EXPECT_FATAL(windowed_gl_renderer_c(&window, render_config_c{}, 0, 0, 0), "Z3N_GL", "OpenGL",
                 "Double buffer not supported!");
}

TEST_F(offscreen_gl, a_pending_gl_error_is_fatal_with_its_text)
{
    windowed_gl_renderer_c renderer(&window, render_config_c{}, 0, 0, 0);
    // 0xffff is no GL capability, so GL records an invalid enumerant error and keeps it pending
    // until someone asks for it.
    glEnable(0xffff);
    EXPECT_FATAL(renderer.check_error(), "Z3N_GL", "OpenGL", "invalid enumerant");
}

// GLU names only the errors it knows; a report never goes without a text.
TEST(gl_error_text, is_the_code_in_hex_where_glu_has_no_words)
{
    // Where GLU has a text it is passed on as it stands, without the code.
    EXPECT_EQ(gl_error_text(GL_OUT_OF_MEMORY), "out of memory");
    EXPECT_EQ(gl_error_text(0x1234), "OpenGL error 0x1234!");
}

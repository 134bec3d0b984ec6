// The GL renderer drawing offscreen: screen operations read back pixel by pixel, the scissor and
// viewport conversions, the visible-object tables, and the state cache issuing no redundant call.
#include "render/screen_events.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "tests/render/gl_call_counter.h"
#include "tests/render/offscreen_renderer.h"
#include "tests/support/test_support.h"

#include <limits>
#include <string>
#include <vector>

namespace {

GLint gl_integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// GL writes as many values as the name has, so only names with up to four fit. The scissor box and
// the viewport both come back as x, y, width, height.
std::vector<GLint> gl_integers(GLenum name)
{
    std::vector<GLint> values(4);
    glGetIntegerv(name, values.data());
    return values;
}

// An object that files itself with fixed depths and logs what it draws.
class logged_object_c : public object_c {
public:
    // The log is kept by reference and has to outlive the object. The sort key is separate from
    // the near and far depths, so a test can set the drawing order and the frame's depth range
    // independently.
    logged_object_c(const char* name, std::vector<std::string>& log_, float key_, bool opaque_, bool translucent_,
                    float near_depth = 1.0f, float far_depth = 2.0f)
        : object_c(name), log(log_), key(key_), opaque(opaque_), translucent(translucent_), near_(near_depth),
          far_(far_depth)
    {
    }

    float min_depth() const override { return near_; }
    float max_depth() const override { return far_; }
    float sort_depth() const override { return key; }
    bool has_opaque() const override { return opaque; }
    bool has_translucent() const override { return translucent; }
    void draw_opaque(renderer_c&) override { log.push_back(std::string("opaque ") + name.c_str()); }
    void draw_translucent(renderer_c&) override { log.push_back(std::string("translucent ") + name.c_str()); }
    void draw_bounds(renderer_c&, const color_c& color) override
    {
        // Only red against blue is compared, so the log tells the two kinds of box apart without
        // fixing their exact shades.
        log.push_back(std::string("bounds ") + name.c_str() + (color.r > color.b ? " orange" : " blue"));
    }

private:
    std::vector<std::string>& log;
    float key;
    bool opaque;
    bool translucent;
    float near_;
    float far_;
};

using gl_renderer = offscreen_renderer_test;

}  // namespace

TEST_F(gl_renderer, a_flash_at_its_peak_is_exactly_its_colour)
{
    fill({0.3f, 0.3f, 0.3f});
    const color_c color{1.0f, 0.2f, 0.6f};
    flash_event_c flash("Flash", 2.0f, renderer.get(), 1.0f, 1.5f, color, 0.0f, 1.0f);
    // 2.0 plus the 1.0 that follows the renderer gives 3.0, the moment of the peak.
    EXPECT_TRUE(flash.update(3.0f));
    // Nothing of the grey fill is left: 0.2 · 255 = 51 and 0.6 · 255 = 153. The two pixels are
    // opposite corners of the 64 by 48 screen, so the flash has to cover all of it.
    EXPECT_EQ(pixel(0, 0), (rgb_s{255, 51, 153}));
    EXPECT_EQ(pixel(63, 47), (rgb_s{255, 51, 153}));
}

TEST_F(gl_renderer, a_blend_ends_exactly_on_its_colour_at_full_alpha)
{
    fill({0.0f, 0.0f, 0.0f});
    blend_event_c blend("Blend", 0.0f, renderer.get(), 0.0f, 1.0f, {0.2f, 1.0f, 0.0f}, 0.0f, 1.0f);
    EXPECT_TRUE(blend.update(0.0f));
    EXPECT_EQ(pixel(10, 10), (rgb_s{0, 0, 0}));  // alpha 0 draws nothing
    EXPECT_TRUE(blend.update(0.5f));
    // Half way through, alpha is 0.5 over black, which leaves half of each channel: 0.2 becomes
    // 0.1 and 1.0 becomes 0.5.
    EXPECT_EQ(pixel(10, 10), (rgb_s{channel(0.1f), channel(0.5f), 0}));
    // A new background shows that the final draw owes nothing to the picture below: at alpha 1 the
    // result is the blend colour alone, 51, 255, 0.
    fill({0.7f, 0.1f, 0.9f});
    EXPECT_FALSE(blend.update(1.25f));  // past its end: drawn once more at its final value
    EXPECT_EQ(pixel(10, 10), (rgb_s{51, 255, 0}));
}

TEST_F(gl_renderer, a_fade_multiplies_the_picture_by_its_colour)
{
    fill({1.0f, 1.0f, 1.0f});
    fade_event_c fade("Fade", 0.0f, renderer.get(), 0.0f, 2.0f, {0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f});
    EXPECT_TRUE(fade.update(1.0f));
    const rgb_s seen = pixel(30, 20);
    // At 1.0 of 2.0 the factor is midway between the two colours: 0.5, 0.25, 0. Over white that
    // gives 127.5 and 63.75, and the tolerance of 1 allows for rounding either way.
    EXPECT_NEAR(seen.r, 128, 1);
    EXPECT_NEAR(seen.g, 64, 1);
    EXPECT_EQ(seen.b, 0);
}

TEST_F(gl_renderer, multiply_by_white_draws_nothing_and_anything_else_draws)
{
    fill({0.4f, 0.6f, 0.8f});
    const rgb_s before = pixel(5, 5);
    // The fill draws too, so the counts are cleared after it and cover the multiply alone.
    reset_gl_calls();
    renderer->multiply_screen({1.0f, 1.0f, 1.0f});
    EXPECT_EQ(gl_call_total(), 0);
    EXPECT_EQ(pixel(5, 5), before);
    // 0.8 · 0.999 still rounds to 204 in an eight-bit channel, so the pixel could not show this
    // draw. The glBegin count does.
    renderer->multiply_screen({1.0f, 1.0f, 0.999f});
    EXPECT_EQ(gl_calls()["glBegin"], 1);
    renderer->multiply_screen({1.0f, 1.0f, 0.5f});
    // Only blue has a factor below 1: 0.8 · 0.5 = 0.4, while red and green keep their values.
    EXPECT_EQ(pixel(5, 5), (rgb_s{before.r, before.g, channel(0.4f)}));
    reset_gl_calls();
    // With alpha at or below zero the blend has to return before it touches any counted state, not
    // just before it draws.
    renderer->blend_screen({1.0f, 1.0f, 1.0f}, 0.0f);
    renderer->blend_screen({1.0f, 1.0f, 1.0f}, -0.5f);
    EXPECT_EQ(gl_call_total(), 0);
}

TEST_F(gl_renderer, scissor_and_viewport_turn_top_left_rectangles_into_gl_ones)
{
    renderer->set_scissor(10, 5, 20, 8);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // GL counts rows from the bottom, so the box starts at 48 - 5 - 8 = 35.
    EXPECT_EQ(gl_integers(GL_SCISSOR_BOX), (std::vector<GLint>{10, 48 - 5 - 8, 20, 8}));
    fill({0.0f, 0.0f, 0.0f});
    renderer->set_scissor(0, 0, width, height);  // the whole screen: no box at all
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    fill({1.0f, 1.0f, 1.0f});
    renderer->set_scissor(10, 5, 20, 8);
    fill({1.0f, 0.0f, 0.0f});
    // The box covers columns 10 to 10 + 20 - 1 = 29 and rows 5 to 5 + 8 - 1 = 12. The first two
    // pixels are its opposite corners and the next two lie one pixel outside it, where the white
    // fill must survive.
    EXPECT_EQ(pixel(10, 5), (rgb_s{255, 0, 0}));
    EXPECT_EQ(pixel(29, 12), (rgb_s{255, 0, 0}));
    EXPECT_EQ(pixel(9, 5), (rgb_s{255, 255, 255}));
    EXPECT_EQ(pixel(10, 13), (rgb_s{255, 255, 255}));

    const float quarter[4] = {0.5f, 0.25f, 0.5f, 0.5f};
    renderer->set_viewport_rect(quarter);
    // The rectangle holds fractions of the screen: 0.5 · 64 = 32 and 0.25 · 48 = 12 for the
    // corner, 32 by 24 for the size. Setting a viewport moves the scissor box along with it, and
    // the half sizes follow as 16 and 12.
    EXPECT_EQ(gl_integers(GL_VIEWPORT), (std::vector<GLint>{32, 48 - 12 - 24, 32, 24}));
    EXPECT_EQ(gl_integers(GL_SCISSOR_BOX), (std::vector<GLint>{32, 12, 32, 24}));
    EXPECT_EQ(renderer->half_width, 16.0f);
    EXPECT_EQ(renderer->half_height, 12.0f);
    const float odd[4] = {0.1f, 0.1f, 0.33f, 0.5f};
    renderer->set_viewport_rect(odd);  // 6.4, 4.8, 21.12, 24 truncated
    EXPECT_EQ(renderer->viewport_x, 6);
    EXPECT_EQ(renderer->viewport_y, 4);
    EXPECT_EQ(renderer->viewport_width, 21);
    EXPECT_EQ(renderer->viewport_height, 24);

    reset_gl_calls();
    renderer->set_viewport(3, 3, 0, 10);  // recorded, but GL keeps the last real viewport
    EXPECT_EQ(gl_calls()["glViewport"], 0);
    EXPECT_EQ(renderer->cache.viewport[2], 0);
    // This is still the odd rectangle's box, with its lower edge at 48 - 4 - 24 = 20.
    EXPECT_EQ(gl_integers(GL_VIEWPORT), (std::vector<GLint>{6, 48 - 4 - 24, 21, 24}));
}

TEST_F(gl_renderer, rectangles_past_any_screen_are_held_to_two_to_the_24_pixels)
{
    constexpr int32_t most = 1 << 24;
    const float huge = 1e10f, infinite = std::numeric_limits<float>::infinity();
    const float none = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float rect[4];
        std::vector<int32_t> pixels;
    } cases[] = {
        {{huge, 0.0f, huge, 1.0f}, {most, 0, most, 48}},
        {{0.0f, -huge, 1.0f, infinite}, {0, -most, 64, most}},
        {{-infinite, none, none, -huge}, {-most, 0, 0, -most}},
    };
    // Values are held on both sides, so -1e10 becomes -16777216, and a NaN becomes 0. Ordinary
    // fractions still scale: 1.0 gives 64 across and 48 down. A negative size may stand in the
    // record, but GL raises an error for one, so the clean glGetError shows that it was not passed
    // on.
    for (const auto& c : cases) {
        renderer->set_scissor_rect(c.rect);
        EXPECT_EQ(std::vector<int32_t>(renderer->cache.scissor, renderer->cache.scissor + 4), c.pixels);
        renderer->set_viewport_rect(c.rect);
        EXPECT_EQ((std::vector<int32_t>{renderer->viewport_x, renderer->viewport_y, renderer->viewport_width,
                                        renderer->viewport_height}),
                  c.pixels);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(gl_renderer, the_state_cache_issues_no_redundant_call)
{
    fog_c fog;
    fog.color = {0.5f, 0.5f, 0.5f};
    fog.min_distance = 1.0f;
    fog.max_distance = 10.0f;
    const float texture_matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Asks for a whole set of states at once. The values tied to lit change between rounds, while
    // the frustum, fog, scissor and viewport stay the same.
    const auto ask = [&](bool lit) {
        renderer->cache.use_frustum(0.4f, 0.3f, 1.0f, 100.0f);
        renderer->cache.use_clip_hint(lit);
        renderer->cache.use_depth_test(lit);
        renderer->cache.use_fog(&fog);
        renderer->cache.use_fog_enabled(lit);
        renderer->cache.use_point_smooth(lit);
        renderer->cache.use_line_smooth(lit);
        renderer->cache.use_point_size(2.0f, lit ? 8.0f : 0.0f, 1.0f, 50.0f);
        renderer->cache.use_wireframe(lit);
        renderer->cache.use_line_width(lit ? 2.0f : 1.0f);
        renderer->cache.use_blend(!lit, lit, false, false);
        renderer->cache.use_smooth_shading(lit);
        renderer->cache.use_no_texture();
        renderer->cache.use_scissor(1, 2, 30, 20);
        renderer->cache.use_viewport(1, 2, 30, 20);
    };
    // The first request of each round differs from the state before it and must reach GL. The
    // identical second one must not. Running true and then false covers switching in both
    // directions.
    for (const bool lit : {true, false}) {
        reset_gl_calls();
        ask(lit);
        EXPECT_GT(gl_call_total(), 0);
        reset_gl_calls();
        ask(lit);
        // Comparing whole maps, not totals, makes a failure list the redundant calls by name.
        EXPECT_EQ(gl_calls(), (std::map<std::string, int>{})) << "lit " << lit;
    }
    renderer->cache.load_texture_matrix(texture_matrix);
    renderer->cache.use_identity_texture_matrix();
    renderer->cache.use_ortho();
    renderer->cache.load_modelview(matrix34_c{});
    renderer->cache.use_identity_modelview();
    // The matrices asked for below are already loaded. The fog is not yet gone, so this also
    // requires that dropping it makes no counted call, the first time as well as the second.
    reset_gl_calls();
    renderer->cache.use_identity_texture_matrix();
    renderer->cache.use_ortho();
    renderer->cache.use_identity_modelview();
    renderer->cache.use_fog(nullptr);
    renderer->cache.use_fog(nullptr);
    EXPECT_EQ(gl_call_total(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(gl_renderer, blending_depth_writes_and_fog_colour_follow_the_kind_of_drawing)
{
    fog_c fog;
    fog.color = {0.25f, 0.5f, 0.75f};
    fog.max_distance = 10.0f;
    renderer->cache.use_fog(&fog);
    renderer->cache.use_fog_enabled(true);
    const auto fog_color = [] {
        GLfloat color[4] = {};
        glGetFloatv(GL_FOG_COLOR, color);
        return std::vector<GLfloat>(color, color + 3);
    };
    renderer->cache.use_blend(false, false, true, false);  // texture alpha alone keeps depth writes on
    EXPECT_FALSE(renderer->cache.has_state(gl_state_cache_c::depth_writes_off));
    EXPECT_EQ(gl_integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gl_integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(fog_color(), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f}));
    // With ONE and ONE the fogged colour is added to the picture. Any fog colour but black would
    // brighten the background with each surface drawn, whereas black lets distant surfaces fade
    // out.
    renderer->cache.use_blend(true, false, false, false);
    EXPECT_TRUE(renderer->cache.has_state(gl_state_cache_c::depth_writes_off));
    EXPECT_EQ(gl_integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(gl_integer(GL_BLEND_DST), GL_ONE);
    EXPECT_EQ(fog_color(), (std::vector<GLfloat>{0.0f, 0.0f, 0.0f}));
    // ZERO and SRC_COLOR multiply the picture by the incoming colour.
    renderer->cache.use_blend(false, false, false, true);
    EXPECT_EQ(gl_integer(GL_BLEND_SRC), GL_ZERO);
    EXPECT_EQ(gl_integer(GL_BLEND_DST), GL_SRC_COLOR);

    // A second scene's fog of another colour reaches GL although the colour item does not switch.
    fog_c other = fog;
    other.color = {1.0f, 0.0f, 0.0f};
    renderer->cache.use_fog(&other);
    EXPECT_EQ(fog_color(), (std::vector<GLfloat>{1.0f, 0.0f, 0.0f}));

    fog_c height_fog = other;
    height_fog.max_height = 3.0f;
    renderer->cache.use_fog(&height_fog);  // height fog is not drawn: the scene has no fog
    EXPECT_FALSE(renderer->cache.has_state(gl_state_cache_c::fog_record_set));
    // With no fog recorded, asking for fog must not turn it on, although it was enabled earlier in
    // this test.
    renderer->cache.use_fog_enabled(true);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    renderer->cache.use_blend(false, false, false, false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Starts false, so the check passes only when GL itself reports that depth writes are on.
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
}

TEST_F(gl_renderer, visible_objects_draw_sorted_with_the_frame_depth_range)
{
    std::vector<std::string> log;
    logged_object_c far_one("Far", log, 9.0f, true, false, 2.0f, 40.0f);
    logged_object_c near_one("Near", log, 1.0f, true, true, 1.5f, 3.0f);
    logged_object_c glass("Glass", log, 5.0f, false, true);
    scene_c scene;
    scene.near_clip = 1.6f;
    camera_c camera;
    camera.scale_x = 0.5f;
    camera.scale_y = 0.375f;
    // The renderer goes on using this scene and camera, so both must live until the last draw. The
    // far clip changed further down takes effect without another begin_scene.
    renderer->begin_scene(&scene, &camera);
    for (object_c* object :
         {static_cast<object_c*>(&far_one), static_cast<object_c*>(&near_one), static_cast<object_c*>(&glass)})
        renderer->add_visible(object);
    // Set after the objects were filed, since the flag is looked at when they are drawn.
    renderer->flags |= render_config_c::show_bounds;
    renderer->draw_visible();
    // Bounds come first, in filing order: the opaque table in blue, then the translucent one in
    // orange, so Near appears in both. Opaque objects then draw front to back by key, 1 before 9,
    // and translucent ones back to front, 5 before 1, so that each blends over what lies behind
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"bounds Far blue", "bounds Near blue", "bounds Near orange",
                                             "bounds Glass orange", "opaque Near", "opaque Far", "translucent Glass",
                                             "translucent Near"}));
    // near 1.5 · 0.999 is below the near clip plane; no far clip plane leaves 40 · 1.001.
    EXPECT_EQ(renderer->cache.frustum[2], 1.6f);
    EXPECT_EQ(renderer->cache.frustum[3], 40.0f * 1.001f);
    EXPECT_EQ(renderer->cache.frustum[0], 0.5f);
    // Far over far minus near: 40.04 / (40.04 - 1.6) is about 1.042.
    EXPECT_EQ(renderer->depth_scale(), renderer->cache.frustum[3] / (renderer->cache.frustum[3] - 1.6f));
    // Drawing empties the tables and resets the depth range. The minimum goes back to the largest
    // float so that the first object of the next frame can lower it.
    EXPECT_EQ(renderer->opaque.count, 0);
    EXPECT_EQ(renderer->frame_min_depth(), std::numeric_limits<float>::max());

    scene.far_clip = 20.0f;
    renderer->add_visible(&far_one);
    renderer->draw_visible();
    // Far still reaches 40 · 1.001 = 40.04, but the scene's far clip plane is nearer and wins.
    EXPECT_EQ(renderer->cache.frustum[3], 20.0f);

    // A frame with nothing filed leaves the projection alone and only presents.
    renderer->cache.use_ortho();
    reset_gl_calls();
    renderer->end_frame();
    EXPECT_EQ(gl_call_total(), 0);
    EXPECT_FALSE(renderer->cache.has_state(gl_state_cache_c::frustum_loaded));
}

TEST_F(gl_renderer, the_tables_hold_8192_objects_each)
{
    std::vector<std::string> log;
    logged_object_c both("Both", log, 1.0f, true, true);
    logged_object_c last("Last", log, 1.0f, true, false);
    // One object with both kinds of surface fills both tables at once, because repeats are stored
    // like any other entry. After 8192 rounds each table is full, and a single further opaque
    // object has to fail.
    for (int i = 0; i < zbuffer_renderer_c::visible_capacity; ++i)
        renderer->add_visible(&both);
    EXPECT_EQ(renderer->opaque.count, 8192);
    EXPECT_EQ(renderer->translucent.count, 8192);
    EXPECT_FATAL(renderer->add_visible(&last), "Z3N", "Last", "Out of visible object table!");
}

TEST_F(gl_renderer, depth_is_read_only_where_the_whole_box_is_on_the_screen)
{
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    renderer->set_viewport_rect(whole);
    fill({0.0f, 0.0f, 0.0f});
    // No depth buffer value is negative, so the 1.0 found below must have come from the read.
    float depth[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_TRUE(renderer->read_depth_at(depth, 2, 2, {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(depth[0], 1.0f);  // cleared depth
    // On this 64-pixel screen, 0.999 lies at 32 + 0.999 · 32 = 63.97, too close to the edge for a
    // box two pixels wide. The last case lies at about 62.7, where the box still fits. A point at
    // depth 0 is refused as well, since it cannot be projected.
    EXPECT_FALSE(renderer->read_depth_at(depth, 2, 2, {0.999f, 0.0f, 1.0f}));
    EXPECT_FALSE(renderer->read_depth_at(depth, 2, 2, {-1.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(renderer->read_depth_at(depth, 2, 2, {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(renderer->read_depth_at(depth, 2, 2, {31.0f / 32.0f - 0.01f, 0.0f, 1.0f}));
}

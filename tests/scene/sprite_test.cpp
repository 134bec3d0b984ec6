// Sprites and lens flares: their squares facing the camera, the flare's size on the screen with and
// without distance fading, its fading in fog, when it is not drawn, copies, dumps, and the "SPRITE"
// and "FLARE" files.
#include "fshell/fsfile.h"
#include "fshell/push_dir.h"
#include "fshell/source.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "scene/camera.h"
#include "scene/flare.h"
#include "scene/scene.h"
#include "scene/sprite.h"
#include "scene/sprite_file.h"
#include "tests/assets/recording_renderer.h"
#include "tests/support/test_support.h"
#include "tests/support/vec_near.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A texture that only remembers what it was made from: its alpha, size and first pixel.
class noted_texture_c : public texture_c {
public:
    // A depth of −32 marks a picture with alpha. first_alpha is the fourth byte of the first
    // pixel, or −1 when there is no alpha or the picture has no width, so that no byte is read
    // from an empty row.
    explicit noted_texture_c(const image_c& image)
        : alpha(image.depth == -32), w(image.width), h(image.height),
          first_alpha(alpha && image.width > 0 ? image.row(0)[3] : -1)
    {
    }
    void bind() const override {}
    bool has_alpha() const override { return alpha; }
    int32_t width() const override { return w; }
    int32_t height() const override { return h; }
    int32_t bits() const override { return alpha ? 32 : 24; }
    size_t memory_size() const override { return 0; }

    // Has to stay ahead of first_alpha: members are initialised in the order they are declared,
    // and first_alpha's initialiser reads this one.
    bool alpha;
    int32_t w, h;
    int first_alpha;
};

class texture_renderer_c : public recording_renderer_c {
public:
    // Sets by hand the screen values the camera's projection and the sprites work from: a 64 × 48
    // screen with a viewport of the same size and its halves, 32 and 24.
    texture_renderer_c()
    {
        width = viewport_width = 64;
        height = viewport_height = 48;
        aspect = screen_aspect(64, 48);
        half_width = 32.0f;
        half_height = 24.0f;
    }
    // Empties the texture cache while this class is still whole, before the base classes are torn
    // down.
    ~texture_renderer_c() override { free_cache(); }
    // Textures made by this renderer are noted_texture_c, which is what lets the file tests cast a
    // map's texture to that type and read its first alpha.
    std::unique_ptr<texture_c> create_texture(const char*, const image_c& image, bool, bool, bool) override
    {
        return std::make_unique<noted_texture_c>(image);
    }
};

class sprites : public ::testing::Test {
protected:
    // With the camera here and unturned, an object at z stands z + 10 units away. The tests
    // therefore write a wanted distance as `distance - 10`.
    sprites() { camera.position = {0, 0, -10}; }

    // One frame's placement and preparation of `object` under the camera; true when it was filed.
    bool prepare(object_c& object, uint32_t clip_flags = 0)
    {
        // Forgets what earlier calls filed, so the size check below speaks of this object alone.
        renderer.visible.clear();
        // The order matters: the object's preparation uses the camera's placement and its
        // projection scales, and the object's own world position, so these are brought up to date
        // first. Calling the helper again after moving something is enough to see the effect.
        camera.transform();
        camera.set_projection(renderer);
        object.transform(nullptr);
        object.prepare(renderer, scene, camera, 0.0f, clip_flags);
        return renderer.visible.size() == 1 && renderer.visible[0] == &object;
    }
    // Where a corner of the square lands in the camera's space (undoing the projection's scales).
    vec3_c view_corner(const sprite_c& sprite, const vec3_c& corner) const
    {
        // The billboard matrix takes a corner of the square from −1..1 straight into the
        // projection's space, where x and y are already divided by the camera's scales.
        // Multiplying by them gives back plain units; z is the distance ahead of the camera and
        // needs no change.
        const vec3_c p = transform_point(corner, sprite.billboard_matrix);
        return {p.x * camera.scale_x, p.y * camera.scale_y, p.z};
    }
    // Half the flare's height on the screen, in the −1..1 range.
    static float screen_half_height(const sprite_c& sprite)
    {
        // Dividing the height by the depth is the perspective step. One division is enough because
        // the square faces the camera, so its top and its centre have the same depth.
        const vec3_c top = transform_point({0, 1, 0}, sprite.billboard_matrix);
        return (top.y - sprite.billboard_matrix.t.y) / top.z;
    }

    // Declared first and so destroyed last: the scene and the camera go before the renderer does.
    texture_renderer_c renderer;
    scene_c scene{"Scene"};
    camera_c camera{"Camera"};
};

std::string dump(const object_c& object)
{
    std::ostringstream out;
    object.dump_info(out);
    return out.str();
}

}  // namespace

TEST_F(sprites, a_scaled_sprite_covers_its_size_facing_the_camera_however_the_camera_turns)
{
    sprite_c sprite("Sprite");
    sprite.scale = {2, 1, 1};
    // An unturned camera, one turned about a single axis and two turned about all three, the last
    // with a heading of more than a quarter turn.
    const rotation_s turns[] = {{0, 0, 0}, {0.5f, 0, 0}, {0.3f, -0.4f, 0.2f}, {2.5f, 0.7f, -1.0f}};
    for (const rotation_s& turn : turns) {
        camera.rotation = turn;
        // Brings camera_rotation up to date with the new turn, since the sprite's position is
        // worked out from it before prepare() transforms the camera again.
        camera.transform();
        // Ten units ahead of the camera, a little off its axis.
        sprite.position = camera.position + transform_direction({0.5f, 0.25f, 10}, camera.camera_rotation);
        ASSERT_TRUE(prepare(sprite)) << turn.heading;
        const vec3_c a = view_corner(sprite, {-1, -1, 0});
        const vec3_c b = view_corner(sprite, {1, -1, 0});
        const vec3_c c = view_corner(sprite, {-1, 1, 0});
        // The square runs from −1 to 1, so a scale of 2 makes it 4 wide and a scale of 1 makes it
        // 2 high. The zeros matter as much: no difference in depth means it faces the camera, and
        // no sideways drift means it stays upright on the screen.
        EXPECT_TRUE(vec_near(b - a, {4, 0, 0}, 1e-4f)) << turn.heading;
        EXPECT_TRUE(vec_near(c - a, {0, 2, 0}, 1e-4f)) << turn.heading;
        EXPECT_TRUE(vec_near(view_corner(sprite, {0, 0, 0}), {0.5f, 0.25f, 10}, 1e-4f));
    }
}

TEST_F(sprites, a_sprite_follows_only_its_parents_position)
{
    object_c parent("Parent");
    parent.position = {5, 1, 0};
    parent.rotation = {1.0f, 0.5f, 0.25f};
    parent.scale = {3, 3, 3};
    // The sprite reads the parent's world position, which must be worked out before the sprite is
    // transformed.
    parent.transform(nullptr);
    sprite_c sprite("Sprite");
    sprite.position = {1, 0, 0};
    sprite.parent = &parent;
    sprite.transform(nullptr);
    // 5 + 1 = 6 in x. Had the parent's scale of 3 counted, the offset would be 3 long, and its
    // rotation would have turned it off the x axis.
    EXPECT_TRUE(vec_near(sprite.world_position, {6, 1, 0}));
    EXPECT_TRUE(matrix_near(sprite.world_matrix, matrix34_c{}));
    // The parent given by the frame pass counts the same way when it has none of its own.
    sprite.parent = nullptr;
    sprite.transform(&parent);
    EXPECT_TRUE(vec_near(sprite.world_position, {6, 1, 0}));
}

TEST_F(sprites, sprites_are_opaque_unless_additive_dissolved_or_with_alpha)
{
    sprite_c sprite("Sprite");
    image_c plain(2, 2, -24), with_alpha(2, 2, -32);
    // Four pixels of 3 bytes make 12, and of 4 bytes make 16.
    std::memset(plain.row(0), 0, 12);
    std::memset(with_alpha.row(0), 0, 16);
    sprite.map = renderer.texture_from_image("plain", plain, false, false, false);
    EXPECT_TRUE(sprite.has_opaque());
    EXPECT_FALSE(sprite.has_translucent());
    sprite.dissolve = 0.5f;
    EXPECT_FALSE(sprite.has_opaque());
    EXPECT_TRUE(sprite.has_translucent());
    // Each cause is taken back before the next is tried, so each is shown to make the sprite
    // translucent by itself.
    sprite.dissolve = 0.0f;
    sprite.flags |= sprite_additive;
    EXPECT_FALSE(sprite.has_opaque());
    EXPECT_TRUE(sprite.has_translucent());
    sprite.flags &= ~sprite_additive;
    sprite.map = renderer.texture_from_image("alpha", with_alpha, false, false, false);
    EXPECT_FALSE(sprite.has_opaque());
    EXPECT_TRUE(sprite.has_translucent());
    // A flare is additive from the start.
    EXPECT_TRUE(flare_c("Flare").has_translucent());
}

TEST_F(sprites, a_flare_keeps_its_screen_size_or_shrinks_with_distance_from_its_nominal_one)
{
    flare_c flare("Flare");
    flare.intensity = 0.1f;
    for (const float distance : {10.0f, 100.0f}) {
        flare.position = {0, 0, distance - 10.0f};
        ASSERT_TRUE(prepare(flare));
        // The square grows in the world as the flare moves away: at 100 units it is ten times as
        // large as at 10, and the perspective division cancels that.
        EXPECT_NEAR(screen_half_height(flare), 0.1f, 1e-5f) << distance;
        EXPECT_NEAR(flare.min_depth(), distance, 1e-3f);
    }
    flare.flags |= flare_fade_with_distance;
    flare.nominal_distance = 10.0f;
    for (const auto& [distance, half] : {std::pair{10.0f, 0.1f}, {20.0f, 0.05f}, {40.0f, 0.025f}}) {
        flare.position = {0, 0, distance - 10.0f};
        ASSERT_TRUE(prepare(flare));
        // The size is scaled by nominal distance over distance: 0.1 × 10 / 20 = 0.05, and 0.1 × 10
        // / 40 = 0.025.
        EXPECT_NEAR(screen_half_height(flare), half, 1e-5f) << distance;
    }
    // Distortion stretches it sideways, the scene's factor scales it, and the rotation turns it on the screen.
    flare.flags &= ~flare_fade_with_distance;
    flare.distortion = 2.0f;
    scene.flare_intensity = 0.5f;
    flare.flare_rotation = std::numbers::pi_v<float> / 2.0f;
    flare.position = {0, 0, 10};
    ASSERT_TRUE(prepare(flare));
    // Half its height in the world is 0.1 × 0.5 × 20 / 3.2 at 20 units; its own up turns to the right
    // and is stretched, its own right turns downwards.
    const vec3_c centre = view_corner(flare, {0, 0, 0});
    // The stretch comes after the turn: the up direction, now lying sideways, is doubled from
    // 0.3125 to 0.625, while the right direction, now vertical, keeps its length. The other order
    // would give 0.3125 and 0.625 the other way round.
    EXPECT_TRUE(vec_near(view_corner(flare, {0, 1, 0}) - centre, {0.625f, 0, 0}));
    EXPECT_TRUE(vec_near(view_corner(flare, {1, 0, 0}) - centre, {0, -0.3125f, 0}));
}

TEST_F(sprites, a_flare_in_fog_fades_between_the_fogs_two_distances)
{
    flare_c flare("Flare");
    flare.intensity = 0.1f;
    flare.flags |= flare_fade_in_fog;
    scene.fog = std::make_unique<fog_c>();
    scene.fog->min_distance = 20.0f;
    scene.fog->max_distance = 40.0f;
    scene.fog->max_amount = 1.0f;
    scene.fog->min_amount = 0.0f;
    struct case_s {
        float distance;
        // The flare shrinks by the fog's share of the way from 20 to 40. At 25 that is 5 / 20,
        // leaving 0.1 × 0.75 = 0.075; at 39 it is 19 / 20, leaving 0.005. At 40 nothing is left,
        // and the flare is not filed at all rather than filed with no size.
        float half;  // 0: not drawn
    } cases[] = {{10, 0.1f}, {20, 0.1f}, {25, 0.075f}, {30, 0.05f}, {39, 0.005f}, {40, 0}, {60, 0}};
    for (const case_s& c : cases) {
        flare.position = {0, 0, c.distance - 10.0f};
        const bool drawn = prepare(flare);
        EXPECT_EQ(drawn, c.half > 0.0f) << c.distance;
        if (drawn) {
            EXPECT_NEAR(screen_half_height(flare), c.half, 1e-5f) << c.distance;
        }
    }
    // Fog is measured along the line of sight, not along the view axis.
    flare.position = {7, 0, 9};
    // The depth is 19, short of the fog's start at 20, but the line of sight is √410, about 20.25.
    // The size falls to about 0.0988, and measuring along the axis would have left it at 0.1.
    ASSERT_TRUE(prepare(flare));
    EXPECT_NEAR(screen_half_height(flare), 0.1f * (1.0f - (std::sqrt(7.0f * 7.0f + 19.0f * 19.0f) - 20.0f) / 20.0f),
                1e-5f);
    // Without the flag, or in fog whose two distances are equal, the fog leaves the flare as it is.
    for (const bool equal : {false, true}) {
        // The first round takes the flag away and the second makes the distances equal, where the
        // fade would otherwise divide by zero. At 60 units the flare is beyond the fog in both, so
        // any fading would show.
        if (equal)
            scene.fog->max_distance = scene.fog->min_distance;
        else
            flare.flags &= ~flare_fade_in_fog;
        flare.position = {0, 0, 50};
        ASSERT_TRUE(prepare(flare)) << equal;
        EXPECT_NEAR(screen_half_height(flare), 0.1f, 1e-5f);
        // Puts the flag back so that the second round tests the equal distances and not the
        // missing flag.
        flare.flags |= flare_fade_in_fog;
    }
}

TEST_F(sprites, flares_that_cannot_be_seen_are_not_filed)
{
    struct case_s {
        // Also picks out the "hidden" case, which the loop recognises by this text; its other
        // values equal those of "in front". Renaming that row would leave the flare visible and
        // fail the case.
        const char* what;
        vec3_c position;
        uint32_t flags;
        float intensity;
        // With 0 there is no far limit; with 50, a flare at z = 100 is 110 units away and beyond
        // it.
        float far_clip;
        bool lens_flares;
        bool drawn;
    } cases[] = {
        {"in front", {0, 0, 0}, 0, 0.1f, 0, true, true},
        {"lens flares off in the scene", {0, 0, 0}, 0, 0.1f, 0, false, false},
        {"no intensity", {0, 0, 0}, 0, 0.0f, 0, true, false},
        {"hidden", {0, 0, 0}, 0, 0.1f, 0, true, false},
        {"behind the camera", {0, 0, -20}, 0, 0.1f, 0, true, false},
        {"nearer than the near plane", {0, 0, -9.6f}, 0, 0.1f, 0, true, false},
        {"beyond the far plane", {0, 0, 100}, 0, 0.1f, 50, true, false},
        {"behind the camera, fading with distance", {0, 0, -20}, flare_fade_with_distance, 0.1f, 0, true, false},
        {"off the screen, fading with distance", {30, 0, 0}, flare_fade_with_distance, 0.1f, 0, true, false},
    };
    for (const case_s& c : cases) {
        flare_c flare("Flare");
        flare.position = c.position;
        flare.flags |= c.flags;
        if (std::string(c.what) == "hidden")
            flare.flags &= ~object_visible;
        flare.intensity = c.intensity;
        scene.far_clip = c.far_clip;
        // The scene is shared by the cases, so the flag is set or cleared each time; otherwise the
        // case that turns lens flares off would hide the flares of those after it.
        scene.flags = c.lens_flares ? scene.flags | scene_lens_flares : scene.flags & ~scene_lens_flares;
        EXPECT_EQ(prepare(flare), c.drawn) << c.what;
    }
}

TEST_F(sprites, a_flare_drawn_over_everything_sorts_nearest_and_one_that_hides_turns_its_depth_test_on)
{
    flare_c flare("Flare");
    flare.intensity = 0.1f;
    flare.position = {0, 0, 20};
    ASSERT_TRUE(prepare(flare));
    // The flare stands 30 units away, yet sorts at 0.01, in front of things that are farther off
    // than that.
    EXPECT_FLOAT_EQ(flare.sort_depth(), 0.01f);
    flare.draw_translucent(renderer);
    EXPECT_FALSE(flare.flags & sprite_depth_test);
    // Each flag is tried on a fresh flare: the depth test, once on, does not go off again, so a
    // reused flare would pass the second round whatever its flag did.
    for (const uint32_t hides : {flare_fade_behind_objects, flare_glow_behind_objects}) {
        flare_c hiding("Hiding");
        hiding.intensity = 0.1f;
        hiding.position = {0, 0, 20};
        hiding.flags |= hides;
        ASSERT_TRUE(prepare(hiding));
        // The true depth is used here: 20 + 10 = 30.
        EXPECT_NEAR(hiding.sort_depth(), 30.0f, 1e-3f);
        // The depth test is switched on by the drawing itself, so the flag can be checked only
        // after this call.
        hiding.draw_translucent(renderer);
        EXPECT_TRUE(hiding.flags & sprite_depth_test);
        // It stays on.
        hiding.flags &= ~hides;
        hiding.draw_translucent(renderer);
        EXPECT_TRUE(hiding.flags & sprite_depth_test);
    }
}

TEST_F(sprites, a_whole_inside_volume_skips_the_clip_test)
{
    sprite_c sprite("Sprite");
    sprite.position = {1000, 0, 0};  // far off the screen
    EXPECT_FALSE(prepare(sprite));
    // 0x7f says that the surrounding volume lies inside all the planes. The sprite takes that at
    // its word and is filed though it is far off the screen, so a caller must pass it only when it
    // holds. The value is also kept in clip_flags.
    EXPECT_TRUE(prepare(sprite, 0x7f));
    EXPECT_EQ(sprite.clip_flags, 0x7fu);
}

TEST_F(sprites, copies_share_the_texture_and_take_the_flares_values)
{
    image_c plain(2, 2, -24);
    std::memset(plain.row(0), 0, 12);
    flare_c flare("Flare");
    flare.map = renderer.texture_from_image("plain", plain, false, false, false);
    flare.intensity = 0.5f;
    flare.flare_rotation = 0.25f;
    flare.nominal_distance = 7.0f;
    flare.distortion = 1.5f;
    flare.dissolve = 0.25f;
    flare.flags |= flare_fade_in_fog;
    const std::unique_ptr<object_c> copy = flare.clone();
    const auto* twin = dynamic_cast<const flare_c*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->intensity, 0.5f);
    EXPECT_EQ(twin->flare_rotation, 0.25f);
    EXPECT_EQ(twin->nominal_distance, 7.0f);
    EXPECT_EQ(twin->distortion, 1.5f);
    EXPECT_EQ(twin->dissolve, 0.25f);
    EXPECT_EQ(twin->flags, flare.flags);
    ASSERT_NE(twin->map, nullptr);
    // The flare's map and its copy's map each count as one reference to a single texture.
    EXPECT_EQ(renderer.textures.first()->references, 2);

    sprite_c sprite("Sprite");
    sprite.map = flare.map->clone();
    sprite.flags |= sprite_depth_test;
    const std::unique_ptr<object_c> sprite_copy = sprite.clone();
    ASSERT_NE(dynamic_cast<const sprite_c*>(sprite_copy.get()), nullptr);
    // clone() keeps the kind of the object: a flare gives a flare, and a plain sprite must not.
    EXPECT_EQ(dynamic_cast<const flare_c*>(sprite_copy.get()), nullptr);
    EXPECT_EQ(sprite_copy->flags, sprite.flags);
    // Two more references: the map cloned for the sprite, and the one made by copying the sprite.
    EXPECT_EQ(renderer.textures.first()->references, 4);
}

TEST_F(sprites, dumps)
{
    sprite_c sprite("Star");
    // A pivot or dissolve still at its starting value gets no line of its own.
    EXPECT_EQ(dump(sprite), "SPRITE \"Star\"\nPosition: 0, 0, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n");
    sprite.flags |= uint32_t{sprite_additive} | object_fogged;
    sprite.pivot = {1, 0, 0};
    sprite.dissolve = 0.5f;
    EXPECT_EQ(dump(sprite), "SPRITE \"Star\"\nAdditive\nAffected By Fog\nPosition: 0, 0, 0\n"
                            "Direction: 0\xB0, 0\xB0, 0\xB0\nPivot Point: 1, 0, 0\nDissolve: 0.5\n");

    flare_c flare("Lamp.Flare");
    flare.position = {9, 9, 9};  // its own channels are not dumped
    // Intensity is printed even at 0. Without a parent no position appears, and with one, below,
    // the position printed is the parent's 1, 2, 3 and not the flare's 9, 9, 9.
    EXPECT_EQ(dump(flare), "FLARE \"Lamp.Flare\"\nIntensity: 0\n");
    object_c lamp("Lamp");
    lamp.position = {1, 2, 3};
    flare.parent = &lamp;
    flare.flags |= flare_fade_with_distance | flare_fade_behind_objects | flare_fade_in_fog | flare_glow_behind_objects;
    flare.dissolve = 0.25f;
    flare.intensity = 0.75f;
    flare.flare_rotation = std::numbers::pi_v<float> / 4.0f;
    flare.nominal_distance = 12.0f;
    flare.distortion = 1.25f;
    EXPECT_EQ(dump(flare), "FLARE \"Lamp.Flare\"\nFade With Distance\nFade Behind Objects\nFade In Fog\n"
                           "Glow Behind Objects\nPosition: 1, 2, 3\nDirection: 0\xB0, 0\xB0, 0\xB0\nDissolve: 0.25\n"
                           "Intensity: 0.75\nRotation: 45\xB0\nNominal Distance: 12\nDistortion Factor: 1.25\n");
    // The nominal distance only counts while the flare fades with distance.
    flare.flags &= ~flare_fade_with_distance;
    // The value is still 12; clearing the flag is what removes the line.
    EXPECT_EQ(dump(flare).find("Nominal"), std::string::npos);
}

class sprite_files : public ::testing::Test {
protected:
    // The same picture is stored under two names, so colour and alpha can be told apart in the
    // request keys while their pixels are equal.
    sprite_files()
    {
        const std::string picture = read_whole_file(test_data("image/grey8-transparent.png"));
        scratch.write("colour.png", picture);
        scratch.write("alpha.png", picture);
    }
    // Overwrites the same file at each call and reads it back by its bare name. The result is null
    // when the file is of another kind.
    std::unique_ptr<sprite_c> sprite(const std::string& text)
    {
        scratch.write("star.spr", text);
        const ifsfile_c file("star.spr");
        return read_sprite_file("Star", file, renderer);
    }
    std::unique_ptr<flare_c> flare(const std::string& text)
    {
        scratch.write("glow.flr", text);
        const ifsfile_c file("glow.flr");
        return read_flare_file("Glow", file, renderer);
    }
    // The request key of the cache's newest texture.
    std::string last_key() const { return renderer.textures.last()->name.c_str(); }

    scratch_dir_c scratch;
    // Built from scratch's path, so it must be declared after scratch.
    source_c source{scratch.path().c_str()};
    texture_renderer_c renderer;
};

TEST_F(sprite_files, a_sprite_file_names_its_pictures_and_flags)
{
    // Command names are accepted in either case, as the lower-case "additive" shows. The options
    // after the picture's name end up in its key, and Filt, not given here, is 1.
    std::unique_ptr<sprite_c> s = sprite("SPRITE\nColorMap colour.png MIP=0 HQ=1\nDepthTest 1\nadditive 1\n");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name.c_str(), "Star");
    EXPECT_EQ(s->flags, uint32_t{object_visible} | sprite_depth_test | sprite_additive);
    EXPECT_EQ(last_key(), "Image=\"colour.png\" Mip=0 Filt=1 HQ=1");
    EXPECT_FALSE(s->map->has_alpha());

    // When a command is repeated the last one wins, so the sprite ends up not additive.
    s = sprite("SPRITE\nColorMap colour.png\nAdditive 1\nAdditive 0\nTransparencyMap alpha.png\n");
    EXPECT_EQ(s->flags, object_visible);
    ASSERT_TRUE(s->map->has_alpha());
    const auto* texture = static_cast<const noted_texture_c*>(static_cast<const static_map_c&>(*s->map).texture);
    const int transparency_alpha = texture->first_alpha;

    // Opacity takes the grey levels as they are, transparency inverts them: over the same two files
    // they are two textures.
    std::unique_ptr<sprite_c> opaque = sprite("SPRITE\nOpacityMap alpha.png\nColorMap colour.png\n");
    const auto* opaque_texture =
        static_cast<const noted_texture_c*>(static_cast<const static_map_c&>(*opaque->map).texture);
    // `s` still holds its texture here. Had it been released earlier, a new texture might be given
    // the same address and the comparison would mean nothing.
    EXPECT_NE(opaque_texture, texture);
    // A grey level g becomes alpha g as opacity and 255 − g as transparency, so the two add up to
    // 255. Invert is part of the key to keep them apart.
    EXPECT_EQ(opaque_texture->first_alpha, 255 - transparency_alpha);
    EXPECT_EQ(last_key(), "Image=\"colour.png\" Alpha=\"alpha.png\" Invert=0 Mip=1 Filt=1 HQ=0");
    s.reset();
    opaque.reset();
}

TEST_F(sprite_files, the_same_picture_name_in_two_folders_is_two_textures)
{
    scratch.write("a/tex.png", read_whole_file(test_data("image/quadrants-64x48.png")));
    scratch.write("b/tex.png", read_whole_file(test_data("image/quadrants-2x2.png")));
    std::vector<std::unique_ptr<sprite_c>> loaded;
    for (const char* folder : {"a", "b"}) {
        // As a scene script in that folder loads it: the folder is current while it reads.
        scratch.write(std::string(folder) + "/s.spr", "SPRITE\nColorMap tex.png\n");
        // Takes the path of a script and makes its folder current; main.scn itself is never
        // written. The object must live until the sprite has been read, since both s.spr and
        // tex.png are found through that folder.
        const push_dir_c here((std::string(folder) + "/main.scn").c_str());
        const ifsfile_c file("s.spr");
        loaded.push_back(read_sprite_file("Star", file, renderer));
    }
    const auto width_of = [](const sprite_c& s) { return static_cast<const static_map_c&>(*s.map).texture->width(); };
    // The widths tell the two pictures apart. The folder is part of the key, without which the
    // second sprite would be given the first one's texture.
    EXPECT_EQ(width_of(*loaded[0]), 64);
    EXPECT_EQ(width_of(*loaded[1]), 2);
    EXPECT_EQ(last_key(), "Image=\"b\\tex.png\" Mip=1 Filt=1 HQ=0");
}

TEST_F(sprite_files, files_of_other_kinds_and_broken_ones)
{
    // The opening word must match exactly, capitals included, unlike the commands after it. A file
    // of another kind gives null and no error, and the empty cache below shows that its picture
    // was not loaded.
    EXPECT_EQ(sprite("sprite\nColorMap colour.png\n"), nullptr);
    EXPECT_EQ(sprite("FLARE\n"), nullptr);
    EXPECT_EQ(flare("SPRITE\nColorMap colour.png\n"), nullptr);
    EXPECT_EQ(renderer.cache_count(), 0);
    // Once the opening word fits, a mistake is fatal: an alpha picture without a colour picture,
    // or a command that belongs to the other kind of file.
    EXPECT_FATAL(sprite("SPRITE\nOpacityMap alpha.png\n"), "Z3N", "star.spr", "Color map is undefined!");
    EXPECT_FATAL(sprite("SPRITE\nColorMap colour.png\nGlow 1\n"), "Z3N", "star.spr", "Unknown command!");
    EXPECT_FATAL(flare("FLARE\nColorMap colour.png\n"), "Z3N", "glow.flr", "Unknown command!");
}

TEST_F(sprite_files, a_flare_file_describes_the_picture_and_the_flare)
{
    std::unique_ptr<flare_c> f = flare("FLARE\n");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flags, uint32_t{object_visible} | sprite_additive);
    // A flare that is given no intensity is read without complaint but would not be drawn.
    EXPECT_EQ(f->intensity, 0.0f);
    // Without "Glow" or "Ring" their sizes are 0; the picture is 256 pixels, the largest texture here.
    EXPECT_EQ(last_key(), "FlareDef={0x000000 1 0x000000 0 16 0x280A05 0 0.02 90 0 1 0.07 0.18 0 0.5 0.07 0.1 0 1 "
                          "0.0166667 0.03} Size=256");

    f = flare("FLARE\nMapSize 1024\nColor {1 0.5 0}\nSize 1.5\nIntensity 0.3\nFadeWithDistance 10\n"
              "GlowBehindObjects 1\nFadeBehindObjects 1\nFadeBehindObjects 0\nFadeInFog 1\nGlow COL={0 0 1} P=8\n"
              "Ring THICK=0.05\nRotationAngle 45\nDistortionFactor 1.5\nPrimaryRays 4 S=0.8\n"
              "SecondaryRays 6 THICKNESS=0.1 I=0.2\nRandomStreaks -3 SIZE=2\n");
    EXPECT_EQ(f->flags, uint32_t{object_visible} | sprite_additive | flare_fade_with_distance |
                            flare_glow_behind_objects | flare_fade_in_fog);
    EXPECT_EQ(f->intensity, 0.3f);
    EXPECT_EQ(f->nominal_distance, 10.0f);
    EXPECT_EQ(f->distortion, 1.5f);
    // The key describes the picture alone, so the intensity 0.3 and nominal distance 10 do not
    // appear in it. A colour part is cut down, not rounded: 0.5 × 255 = 127.5 becomes 7F. Naming
    // Glow and Ring gives them the sizes 2 and 0.22, and a count of −3 streaks becomes 0. The
    // requested 1024 is held to the renderer's 256.
    EXPECT_EQ(last_key(), "FlareDef={0xFF7F00 1.5 0x0000FF 2 8 0x280A05 0.22 0.05 45 4 0.8 0.07 0.18 6 0.5 0.1 0.2 "
                          "0 2 0.0166667 0.03} Size=256");

    // "FadeWithDistance 0" clears the flag; colours past white stop at white.
    f = flare("FLARE\nFadeWithDistance 5\nFadeWithDistance 0\nColor {2 -1 0.5}\nGlow\n");
    EXPECT_FALSE(f->flags & flare_fade_with_distance);
    // 2 stops at FF, −1 at 00, and 0.5 gives 7F. The 31 characters reach just past the glow's
    // size, which is 2 though "Glow" has no options.
    EXPECT_EQ(last_key().substr(0, 31), "FlareDef={0xFF007F 1 0x000000 2");
}

// A few bytes must not ask for hours of drawing or gigabytes of picture: ray and streak counts stop
// at their limit, and a picture larger than the limit is refused before anything is drawn.
TEST_F(sprite_files, a_flare_files_counts_stop_at_their_limit_and_a_huge_picture_is_refused)
{
    scratch.write("glow.flr", "FLARE\nPrimaryRays 2000000000\nSecondaryRays 1024\nRandomStreaks 1025\n");
    const ifsfile_c file("glow.flr");
    // Parsing alone draws nothing, so the counts can be checked without paying for the rays.
    const flare_file_s read = parse_flare_file("Glow", file);
    EXPECT_EQ(read.definition.primary_count, flare_ray_limit);
    // 1024 passes unchanged, while 1025 and two thousand million come down to the limit.
    EXPECT_EQ(read.definition.secondary_count, 1024u);
    EXPECT_EQ(read.definition.streak_count, flare_ray_limit);

    // The size asked for in the file is what is judged, not the 256 the renderer would allow: 2048
    // is still accepted, one more is refused, and so is the largest 32-bit integer.
    EXPECT_NE(flare("FLARE\nMapSize 2048\n"), nullptr);
    EXPECT_FATAL(flare("FLARE\nMapSize 2049\n"), "Z3N", "glow.flr", "Flare map is too large!");
    EXPECT_FATAL(flare("FLARE\nMapSize 2147483647\n"), "Z3N", "glow.flr", "Flare map is too large!");
}

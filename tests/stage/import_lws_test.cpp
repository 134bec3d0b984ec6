// LightWave scenes read through the object loader chain: the keywords' effects, the links resolved
// after reading, lights with their flares, camera, fog and backdrop, and every report.
#include "assets/import_lws.h"
#include "assets/mesh.h"
#include "fshell/fsfile.h"
#include "fshell/source.h"
#include "render/image/flare_def.h"
#include "render/texture.h"
#include "scene/camera.h"
#include "scene/envelope.h"
#include "scene/flare.h"
#include "scene/pixel_map.h"
#include "scene/scene.h"
#include "stage/stage_loader.h"
#include "tests/assets/recording_renderer.h"
#include "tests/stage/cache_renderer.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One key of a motion block: nine channels, the frame, the linear switch and tension, continuity, bias 0.
std::string motion_key(const std::string& channels, int frame, int linear = 0)
{
    // The channels must hold nine numbers separated by spaces, in the order position x, y, z, then
    // heading, pitch and bank in degrees, then scale x, y, z. Fewer would shift the frame number
    // into the channels.
    return channels + " " + std::to_string(frame) + " " + std::to_string(linear) + " 0 0 0\n";
}

// The tests write a scene file to the scratch folder, read it and inspect the scene. The renderer
// and its texture cache last for the whole test, so pictures of an earlier load may still be
// cached after a later one.
class import_lws : public ::testing::Test {
protected:
    import_lws() { scratch.write("cube.lwo", red_cube_lwo()); }
    // The scene goes first so that its flares and pictures let go of their textures before the
    // cache is freed.
    ~import_lws() override
    {
        scene.reset();
        renderer.free_cache();
    }

    // The scene "scene.lws" makes when it holds these lines after its header and version 1.
    scene_c& load(const std::string& lines)
    {
        // Callers give just the lines after the version, so a header inside their text is read as
        // ordinary words. Loading again replaces the scene, and references into the former one are
        // dead from then on.
        scratch.write("scene.lws", "LWSC\n1\n\n" + lines);
        scene = std::make_unique<scene_c>("scene.lws");
        include(*scene, "scene.lws", renderer);
        return *scene;
    }
    // The same read with no texture cache for the flares.
    scene_c& load_without_flare_textures(const std::string& lines)
    {
        scratch.write("scene.lws", "LWSC\n1\n\n" + lines);
        scene = std::make_unique<scene_c>("scene.lws");
        stage_loader_c loader;
        const ifsfile_c file("scene.lws");
        // Calls the importer directly instead of going through include, because the last argument
        // has to be null here.
        EXPECT_TRUE(import_lws_c::read(*scene, "scene.lws", file.data, size_t(file.size), loader, renderer, nullptr));
        // With include bypassed, finishing the load is up to this helper.
        scene->finish_load();
        return *scene;
    }
    // Copies the names of the cached textures. Tests compare definitions through them: asking for
    // a picture that is already cached adds no entry, so an unchanged number means an equal
    // definition.
    std::vector<std::string> texture_keys() const
    {
        std::vector<std::string> keys;
        for (const texture_entry_c& entry : renderer.textures)
            keys.emplace_back(entry.name.c_str());
        return keys;
    }

    scratch_dir_c scratch;
    source_c source{scratch.path().c_str()};
    cache_renderer_c renderer;
    std::unique_ptr<scene_c> scene;
};

// Keeps the order of the list, which some tests check along with the names.
std::vector<std::string> names(const dl_list_c<object_c>& objects)
{
    std::vector<std::string> out;
    for (const object_c& object : objects)
        out.emplace_back(object.name.c_str());
    return out;
}

// 90 degrees in radians, as angles are written in degrees in the file and stored in radians.
constexpr float quarter_turn = std::numbers::pi_v<float> / 2.0f;

}  // namespace

TEST_F(import_lws, detection_takes_only_the_first_word_lwsc)
{
    const auto detect = [](const std::string& text) {
        // The text is passed with its length, so detection has to stop at the end of the data;
        // "LWS" below ends before the word is complete.
        return import_lws_c::detect(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    EXPECT_TRUE(detect("LWSC\n1\n"));
    // Leading blanks and line ends are skipped, and the word may be the last thing in the data.
    EXPECT_TRUE(detect("  \r\n\tLWSC"));
    EXPECT_FALSE(detect("LWSCX 1"));
    EXPECT_FALSE(detect("lwsc 1"));
    EXPECT_FALSE(detect("SCENE\nLWSC"));
    EXPECT_FALSE(detect("LWS"));
}

TEST_F(import_lws, clock_keywords_and_the_last_of_plain_and_preview_wins)
{
    // The dissolve envelope is there because a clock is made for curves; a scene without any has
    // no animation to look at.
    scene_c& s = load("FirstFrame 5\nLastFrame 90\nFrameStep 2\nFramesPerSecond 25\n"
                      "AddNullObject N\nObjDissolve (envelope)\n1\n2\n0 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior 1\n");
    ASSERT_EQ(s.animations.count(), 1);
    const animation_c& clock = *s.animations.first();
    EXPECT_STREQ(clock.name.c_str(), "scene.lws");
    EXPECT_EQ(clock.first_frame, 5);
    EXPECT_EQ(clock.last_frame, 90);
    // The frame step multiplies the rate: 25 frames per second × 2 = 50.
    EXPECT_FLOAT_EQ(clock.frames_per_second, 50.0f);

    load("PreviewFirstFrame 1\nFirstFrame 2\nLastFrame 3\nPreviewLastFrame 4\nPreviewFrameStep 3\n"
         "AddNullObject N\nObjDissolve (envelope)\n1\n2\n0 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior 1\n");
    const animation_c& second = *scene->animations.first();
    // The plain and the preview keyword write the same value, so the later line counts: 2 replaces
    // the preview's 1 here, and the preview's 4 replaces 3 for the last frame.
    EXPECT_EQ(second.first_frame, 2);
    EXPECT_EQ(second.last_frame, 4);
    // Without "FramesPerSecond" the rate is the step alone, 3.
    EXPECT_FLOAT_EQ(second.frames_per_second, 3.0f);
}

TEST_F(import_lws, a_one_key_motion_places_the_object_and_makes_no_curve)
{
    scene_c& s = load("AddNullObject Still\nObjectMotion (unnamed)\n9\n1\n" + motion_key("1 2 3 90 0 0 1 1 1", 0) +
                      "EndBehavior 1\nPivotPoint 0.5 -1 2\n");
    // A single key is written straight into the object, so neither a curve nor a clock is needed.
    EXPECT_EQ(s.animations.count(), 0);
    ASSERT_EQ(s.objects.count(), 1);
    const object_c& still = *s.objects.first();
    EXPECT_EQ(still.position, (vec3_c{1, 2, 3}));
    // The fourth channel is the heading, 90 degrees in the file.
    EXPECT_FLOAT_EQ(still.rotation.heading, quarter_turn);
    EXPECT_EQ(still.scale, (vec3_c{1, 1, 1}));
    EXPECT_EQ(still.pivot, (vec3_c{0.5f, -1, 2}));
    // A null object starts without the visible, lit and fogged flags that a loaded mesh has.
    EXPECT_EQ(still.flags, 0u);
}

TEST_F(import_lws, keyed_motions_and_envelopes_drive_their_floats_from_one_clock)
{
    // A cube moving on x between two linear keys with a turn, a dissolve envelope that repeats, and
    // a one-key envelope that is only its value.
    scene_c& s = load("LastFrame 60\nLoadObject cube.lwo\nObjectMotion (unnamed)\n9\n2\n" +
                      motion_key("-2 0 0 0 0 0 1 1 1", 0) + motion_key("2 0 0 180 0 0 2 2 2", 30, 1) +
                      "EndBehavior 1\nObjDissolve (envelope)\n1\n2\n0.5 0 0 0 0 0\n1 10 1 0 0 0\nEndBehavior 2\n"
                      "Metamorph (envelope)\n1\n1\n0.25 7 0 0 0 0\nShadowOptions 7\n");
    // All curves of a file share one clock, so a single update moves them together.
    ASSERT_EQ(s.animations.count(), 1);
    animation_c& clock = *s.animations.first();
    // These are the motion and the dissolve. The metamorph envelope has one key and leaves just
    // its value, 0.25, although that key lies at frame 7.
    EXPECT_EQ(clock.time_functions.count(), 2);
    ASSERT_EQ(s.objects.count(), 1);
    object_c& cube = *s.objects.first();
    EXPECT_STREQ(cube.name.c_str(), "cube.lwo");
    EXPECT_NE(dynamic_cast<mesh_c*>(&cube), nullptr);
    // Before any frame each curve shows its first key.
    EXPECT_FLOAT_EQ(cube.position.x, -2.0f);
    EXPECT_FLOAT_EQ(cube.dissolve, 0.5f);
    EXPECT_FLOAT_EQ(cube.morph, 0.25f);
    // The three low bits of "ShadowOptions" land three places higher in the flags: 7 shifted by 3
    // is 0x38.
    EXPECT_EQ(cube.flags & 0x38u, 0x38u);

    const auto* motion = dynamic_cast<const envelope_c*>(clock.time_functions.first());
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->channel_count, 9);
    // The curve writes directly into the nine floats of its object, so it must not outlive that
    // object.
    EXPECT_EQ(motion->output, cube.channels());
    EXPECT_EQ(motion->keys[1].frame, 30);
    EXPECT_TRUE(motion->keys[1].linear);
    EXPECT_EQ(motion->end_flags, uint32_t(envelope_hold));

    // With 30 frames per second, 0.5 s is frame 15, halfway between the keys: x from -2 to 2 is 0,
    // the heading from 0 to 180 degrees is 90, and the scale from 1 to 2 is 1.5.
    clock.update(0.5f);  // frame 15
    EXPECT_NEAR(cube.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(cube.rotation.heading, quarter_turn, 1e-5f);
    EXPECT_NEAR(cube.scale.x, 1.5f, 1e-5f);
    // The dissolve runs from 0.5 to 1 over ten frames, so frame 5 gives 0.75.
    EXPECT_NEAR(cube.dissolve, 0.75f, 1e-5f);  // frame 15 wraps to frame 5 of the dissolve
    // Frame 22.5 is three quarters of the way: -2 + 4 × 0.75 = 1.
    clock.update(0.75f);
    EXPECT_NEAR(cube.position.x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cube.morph, 0.25f);
}

TEST_F(import_lws, end_behaviors_set_reset_repeat_or_nothing)
{
    // Ends after "EndBehavior " so that the loop can append the number under test.
    const std::string two_keys = "(envelope)\n1\n2\n0 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior ";
    // 0 resets and 2 repeats. 1 sets no flag, and neither does a number without a meaning, such as
    // 7, which is accepted without a report.
    for (const auto& [behavior, flags] :
         {std::pair{0, uint32_t(envelope_reset)}, {1, 0u}, {2, uint32_t(envelope_repeat)}, {7, 0u}}) {
        load("AmbIntensity " + two_keys + std::to_string(behavior) + "\n");
        const auto* curve = dynamic_cast<const envelope_c*>(scene->animations.first()->time_functions.first());
        ASSERT_NE(curve, nullptr);
        // The curve points into the scene of the current round; the next load replaces scene and
        // curve together.
        EXPECT_EQ(curve->output, &scene->ambient_intensity);
        EXPECT_EQ(curve->end_flags, flags) << behavior;
    }
}

TEST_F(import_lws, parents_targets_and_morph_targets_are_object_numbers_resolved_at_the_end)
{
    // The cube names its parent before the null exists; the light aims at the cube; the camera hangs
    // below the null. A bone between them takes the parent lines that follow it.
    scene_c& s = load("LoadObject cube.lwo\nParentObject 3\nMorphTarget 2\nUnaffectedByFog 1\n"
                      "LoadObject cube.lwo\nUnseenByCamera 1\nAddBone\nParentObject 1\nUnseenByCamera 0\n"
                      "AddNullObject Base\n"
                      "AddLight\nLightName Sun\nTargetObject 1\nLightType 0\n"
                      "ShowCamera 1 0\nParentObject 3\nTargetObject 2\n");
    // The bone makes no object and takes no number, so the numbers are 1 and 2 for the cubes and 3
    // for the null.
    ASSERT_EQ(s.objects.count(), 3);
    object_c* cube = s.objects.first();
    object_c* second = cube->next();
    object_c* base = second->next();
    EXPECT_EQ(names(s.objects), (std::vector<std::string>{"cube.lwo", "cube.lwo", "Base"}));
    EXPECT_EQ(cube->parent, base);
    // "ParentObject 1" comes after "AddBone" and belongs to the bone, so the second cube stays
    // without a parent.
    EXPECT_EQ(second->parent, nullptr);
    EXPECT_EQ(static_cast<mesh_c*>(cube)->morph_target, second);
    // "UnaffectedByFog 1" takes away the fogged flag and leaves the other two.
    EXPECT_EQ(cube->flags & 0x7u, uint32_t(object_visible | object_lit));
    // "UnseenByCamera 1" took the visible flag away. The "UnseenByCamera 0" after the bone does
    // not give it back, since it no longer speaks of this cube.
    EXPECT_EQ(second->flags & 0x7u, uint32_t(object_lit | object_fogged));
    ASSERT_EQ(s.lights.count(), 1);
    EXPECT_EQ(s.lights.first()->target, cube);
    ASSERT_EQ(s.cameras.count(), 1);
    EXPECT_EQ(s.cameras.first()->parent, base);
    EXPECT_EQ(s.cameras.first()->target, second);
    // The cube is placed after what it hangs below and morphs into.
    const auto place = [&s](const object_c* object) {
        // The index of an object in the update order; a smaller one is updated earlier.
        return std::find(s.update_order(), s.update_order() + s.update_count(), object) - s.update_order();
    };
    ASSERT_EQ(s.update_count(), 4);
    // The cube comes first in the file but depends on both others. If it were placed before its
    // parent, it would be moved by the parent's transform of the frame before.
    EXPECT_GT(place(cube), place(base));
    EXPECT_GT(place(cube), place(second));
}

TEST_F(import_lws, a_morph_target_may_come_before_or_after_its_object)
{
    // In the first round object 2 names object 1, which has been read by then. In the second,
    // object 1 names object 2, which has not, so the number has to be kept until the end of the
    // file.
    for (const bool earlier : {true, false}) {
        scene_c& s = load(earlier ? "LoadObject cube.lwo\nLoadObject cube.lwo\nMorphTarget 1\n"
                                  : "LoadObject cube.lwo\nMorphTarget 2\nLoadObject cube.lwo\n");
        ASSERT_EQ(s.objects.count(), 2);
        const auto* first = static_cast<mesh_c*>(s.objects.first());
        const auto* second = static_cast<mesh_c*>(s.objects.last());
        EXPECT_EQ(earlier ? second->morph_target : first->morph_target, earlier ? first : second) << earlier;
    }
}

TEST_F(import_lws, lights_take_their_keywords_only_in_their_conditions)
{
    // The first light gives its keywords after its name, with a range but no falloff. The second
    // gives a colour too early, two light types, and a range after its falloff.
    scene_c& s = load("AddLight\nLightName Key\nLightMotion (unnamed)\n9\n1\n" + motion_key("1 2 3 0 90 0 1 1 1", 0) +
                      "LightColor 255 128 256\nLgtIntensity 0.8\nNoDiffuse 1\nNoSpecular 0\nLightType 2\n"
                      "LightRange 40\nConeAngle 30\nEdgeAngle 5\nShadowType 1\n"
                      "AddLight\nLightColor 1 1 1\nLightName Fill\nLightType 1\nLightType 0\nLightFalloff 1\n"
                      "LightRange (envelope)\n1\n2\n10 0 0 0 0 0\n20 30 0 0 0 0\nEndBehavior 1\n");
    ASSERT_EQ(s.lights.count(), 2);
    const light_c& key = *s.lights.first();
    EXPECT_EQ(key.position, (vec3_c{1, 2, 3}));
    EXPECT_FLOAT_EQ(key.rotation.pitch, quarter_turn);
    EXPECT_FLOAT_EQ(key.color.r, 1.0f);
    EXPECT_FLOAT_EQ(key.color.g, 128.0f / 255.0f);
    // Colour parts are cut to a byte: 256 becomes 0, while 128 becomes 128 / 255.
    EXPECT_FLOAT_EQ(key.color.b, 0.0f);
    EXPECT_FLOAT_EQ(key.intensity, 0.8f);
    // "NoDiffuse 1" removes the diffuse flag, "NoSpecular 0" leaves the specular one, and type 2
    // and the shadow type add spot and shadow.
    EXPECT_EQ(key.light_flags, light_specular | light_spot | light_shadow);
    EXPECT_FLOAT_EQ(key.range, 0.0f);  // no falloff before it
    EXPECT_FLOAT_EQ(key.cone_angle, 30.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(key.edge_angle, 5.0f * 0.017453292f);

    const light_c& fill = *key.next();
    EXPECT_FLOAT_EQ(fill.color.r, 0.0f);  // said between "AddLight" and its name
    // Light types add their flags and clear none: type 1 gives point, type 0 then gives distant,
    // and both stay.
    EXPECT_EQ(fill.light_flags, light_diffuse | light_specular | light_point | light_distant | light_falloff);
    // With a falloff set first, the range is taken, and its envelope shows the first key until the
    // clock runs.
    EXPECT_FLOAT_EQ(fill.range, 10.0f);
    EXPECT_EQ(s.animations.count(), 1);
}

TEST_F(import_lws, a_lens_flare_sits_on_its_light_with_a_picture_of_its_definition)
{
    scene_c& s = load("AddNullObject Null\nAddLight\nLightName Lamp\nLightColor 255 128 0\nLightType 1\n"
                      "LensFlare 1\nFlareIntensity (envelope)\n1\n2\n0.5 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior 1\n"
                      "FlareNominalDistance 12\nFlareDissolve 0.25\nLensFlareFade 26\n"
                      "LensFlareOptions 583\nFlareRingColor 300 -1 16\nFlareRingSize 0.3\nFlareDistortFactor 1.5\n"
                      "FlareStarFilter 3\nFlareRotationAngle 90\nFlareRandStreakInt 0.05\nFlareRandStreakDens 12.9\n"
                      "FlareRandStreakSharp 0.5\n");
    // Flares come before the objects of the file.
    EXPECT_EQ(names(s.objects), (std::vector<std::string>{"Lamp.Flare", "Null"}));
    auto* flare = dynamic_cast<flare_c*>(s.objects.first());
    ASSERT_NE(flare, nullptr);
    // Hanging the flare below its light makes it follow the light without a motion of its own.
    EXPECT_EQ(flare->parent, s.lights.first());
    EXPECT_NE(flare->map, nullptr);
    EXPECT_FLOAT_EQ(flare->intensity, 0.5f);
    EXPECT_FLOAT_EQ(flare->nominal_distance, 12.0f);
    EXPECT_FLOAT_EQ(flare->dissolve, 0.25f);
    EXPECT_FLOAT_EQ(flare->distortion, 1.5f);  // options 583 have 0x40
    EXPECT_FLOAT_EQ(flare->flare_rotation, quarter_turn);
    // The mask limits the check to these four flags, which must all be on; others the flare
    // carries do not matter.
    EXPECT_EQ(
        flare->flags &
            (flare_fade_with_distance | flare_fade_behind_objects | flare_fade_in_fog | flare_glow_behind_objects),
        uint32_t(flare_fade_with_distance | flare_fade_behind_objects | flare_fade_in_fog | flare_glow_behind_objects));
    ASSERT_EQ(s.animations.count(), 1);
    // The one curve in the file drives the flare's own intensity, not the intensity of the light
    // it sits on.
    EXPECT_EQ(dynamic_cast<const envelope_c*>(s.animations.first()->time_functions.first())->output, &flare->intensity);

    // Options 583 = 0x247: glow, ring, rays and no streaks, a red glow rim. The star filter 3 gives four
    // primary rays and no secondary ones; the streak density is truncated and its sharpness inverted.
    flare_def_s d;
    d.color = 0xFF8000;
    d.glow_color = 0xFF0000;
    // The ring colour's parts are cut to bytes like a light's: 300 leaves 44, or 0x2C, -1 leaves
    // 0xFF, and 16 is 0x10.
    d.ring_color = 0x2CFF10;
    d.ring_size = 0.3f;
    d.primary_count = 4;
    d.secondary_count = 0;
    d.streak_size = 0.0f;
    d.streak_intensity = 0.05f;
    // 12.9 loses its fraction.
    d.streak_count = 12;
    // The sharpness of 0.5 turns into a thickness of 0.1 / 0.5 = 0.2, so a sharper streak is a
    // thinner one.
    d.streak_thickness = 0.1f / 0.5f;
    // Asks for the picture with the definition the loader should have built. Size and scene name
    // have to match as well, as the check rests on finding the picture already cached.
    const auto expected_flare = renderer.flare_texture(d, 256, "scene.lws");
    const std::vector<std::string> keys = texture_keys();
    // One key means that the request hit the loader's own picture; any field that differs would
    // have added a second entry. The message then prints the newest key.
    EXPECT_EQ(keys.size(), 1u) << keys.back();
}

TEST_F(import_lws, flare_options_clear_what_they_leave_out_and_the_star_filter_rounds_up)
{
    // A filter of 3 gives four primary rays and no secondary ones, 4 gives four of both, a
    // negative one gives none, and 99999 is held at 1024 primary rays.
    for (const auto& [filter, primary, secondary] :
         {std::tuple{3, 4u, 0u}, {4, 4u, 4u}, {-3, 0u, 0u}, {99999, 1024u, 0u}}) {
        load("AddLight\nLightName L\nLightColor 255 255 255\nLensFlare 1\nLensFlareOptions 0\nFlareStarFilter " +
             std::to_string(filter) + "\nFlareDistortFactor 3\n");
        flare_def_s d;
        d.color = 0xFFFFFF;
        // With options of 0 the parts are switched off through their sizes, and the ring through
        // its thickness. The colours and ray counts are still filled in and have to match too.
        d.glow_size = 0.0f;
        d.ring_thickness = 0.0f;
        d.primary_size = 0.0f;
        d.secondary_size = 0.0f;
        d.streak_size = 0.0f;
        d.glow_color = 0xFF0000;
        d.primary_count = primary;
        d.secondary_count = secondary;
        // The cache keeps pictures from earlier rounds, so the number before the request is
        // compared with the one after it, not with 1.
        const size_t before = texture_keys().size();
        renderer.flare_texture(d, 256, "scene.lws");
        EXPECT_EQ(texture_keys().size(), before) << filter;
        const auto* flare = dynamic_cast<const flare_c*>(scene->objects.first());
        ASSERT_NE(flare, nullptr);
        // "FlareDistortFactor 3" is in the file, but without its option the factor stays at 1.
        EXPECT_FLOAT_EQ(flare->distortion, 1.0f);  // no 0x40 in the options
        EXPECT_EQ(flare->flags & flare_glow_behind_objects, 0u);
    }
}

// Thousands of lights cost one flare picture per distinct definition, and the pictures one renderer
// holds are bounded: past that a scene gets a report naming it, not gigabytes.
TEST_F(import_lws, lights_share_equal_flare_pictures_and_too_many_different_ones_are_reported)
{
    // Writes a whole file, header included, with count lights whose red part cycles through the
    // given number of values from first_colour on. lights(7, 1, 7) gives reds 1 to 7, and so seven
    // definitions.
    const auto lights = [](int count, int first_colour, int colours) {
        std::string text = "LWSC\n1\n\n";
        for (int i = 0; i < count; ++i)
            text += "AddLight\nLightName L\nLightColor " + std::to_string(first_colour + i % colours) +
                    " 255 255\nLensFlare 1\nLensFlareOptions 0\n";
        return text;
    };
    // A renderer of its own with a larger texture limit, so that flare pictures of 2048 are
    // possible. It is declared before the scenes made with it and so outlives them.
    recording_renderer_c large({.max_texture_size = 2048, .stand_in_textures = true});
    const auto load_at_2048 = [&](const std::string& name, const std::string& text) {
        scratch.write(name + ".lws", text);
        // The flare size is a command of the outer scene file and has to stand before the include
        // that it affects.
        scratch.write(name + ".scn", "SCENE\nFlareSize 2048\nIncludeScene " + name + ".lws\n");
        auto made = std::make_unique<scene_c>(name.c_str());
        include(*made, (name + ".scn").c_str(), large);
        return made;
    };
    // 3,000 lights of one colour, then seven of other colours: eight pictures of 12 MiB, all there is room for.
    auto same = load_at_2048("same", lights(3000, 0, 1));
    // Equal definitions share one cache entry, however many lights use it.
    EXPECT_EQ(large.cache_count(), 1);
    const auto seven = load_at_2048("seven", lights(7, 1, 7));
    EXPECT_EQ(large.cache_count(), 8);
    // One picture takes 2048 × 2048 pixels × 3 bytes, or 12,582,912 bytes; eight of them make 96
    // MiB.
    EXPECT_EQ(large.flare_bytes(), size_t(8) * 2048 * 2048 * 3);
    // Red 8 would be a ninth picture while the scenes in same and seven still hold the other
    // eight. The report names the included file, not the outer one.
    EXPECT_FATAL(load_at_2048("more", lights(1, 8, 1)), "Z3N", "more.lws", "Too many different lens flares!");
    // A picture let go of makes room again.
    same.reset();
    // Destroying the scene just drops its references. The purge then removes the picture nobody
    // holds, leaving seven and room for one more.
    large.purge_unreferenced();
    const auto more = load_at_2048("more", lights(1, 8, 1));
    EXPECT_EQ(large.cache_count(), 8);
}

TEST_F(import_lws, flares_need_a_texture_cache_and_take_their_curves_along_when_left_out)
{
    scene_c& s =
        load_without_flare_textures("LastFrame 60\nAddLight\nLightName Lamp\nLightColor 255 255 255\nLensFlare 1\n"
                                    "FlareIntensity (envelope)\n1\n2\n0.5 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior 1\n"
                                    "LgtIntensity (envelope)\n1\n2\n0 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior 1\n");
    // Without a picture the flare is left out of the scene, while its light stays.
    EXPECT_EQ(s.objects.count(), 0);
    ASSERT_EQ(s.lights.count(), 1);
    ASSERT_EQ(s.animations.count(), 1);
    // Two envelopes were read. The flare's curve left with the flare, as it would write into freed
    // memory; the light's curve remains.
    EXPECT_EQ(s.animations.first()->time_functions.count(), 1);
    s.animations.first()->update(0.2f);  // nothing writes into the flare that is gone
    // 0.2 s is frame 6 at 30 frames per second, and 6 / 10 of the way from 0 to 1 is 0.6.
    EXPECT_FLOAT_EQ(s.lights.first()->intensity, 0.6f);

    // A second "LensFlare" replaces the flare and its curves.
    load(
        "AddLight\nLightName Lamp\nLightColor 255 255 255\nLensFlare 1\n"
        "FlareIntensity (envelope)\n1\n2\n0.5 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior 1\nLensFlare 1\nFlareIntensity 2\n");
    EXPECT_EQ(scene->objects.count(), 1);
    // The first flare's curve is gone with it, and the second gives a plain value; the clock made
    // for the curve stays behind empty.
    EXPECT_EQ(scene->animations.first()->time_functions.count(), 0);
    EXPECT_FLOAT_EQ(static_cast<flare_c*>(scene->objects.first())->intensity, 2.0f);
}

TEST_F(import_lws, only_the_last_camera_is_the_scenes)
{
    scene_c& s = load("ShowCamera 1 0\nCameraMotion (unnamed)\n9\n2\n" + motion_key("0 0 -5 0 0 0 1 1 1", 0) +
                      motion_key("0 0 5 0 0 0 1 1 1", 10) + "EndBehavior 1\n" +
                      "ShowCamera 1 0\nCameraMotion (unnamed)\n9\n1\n" + motion_key("1 2 -10 45 0 0 1 1 1", 0) +
                      "ZoomFactor 2.5\nBlurLength 0.5\nMotionBlur 1\nBlurLength 0.5\nMotionBlur 2\nBlurLength 0.75\n");
    // Both "ShowCamera" lines start a camera, and the second one takes the place of the first.
    ASSERT_EQ(s.cameras.count(), 1);
    const camera_c& camera = *s.cameras.first();
    // The format gives the camera no name here, so it takes that of the scene file.
    EXPECT_STREQ(camera.name.c_str(), "scene.lws");
    EXPECT_EQ(camera.position, (vec3_c{1, 2, -10}));
    EXPECT_FLOAT_EQ(camera.rotation.heading, quarter_turn / 2.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 2.5f);
    EXPECT_TRUE(camera.motion_blur);
    // The last "BlurLength" follows the last "MotionBlur", and its value is the one that counts.
    EXPECT_FLOAT_EQ(camera.blur_length, 0.75f);
    // The curve of the first camera went with it; the clock stays, as the file had a curve.
    ASSERT_EQ(s.animations.count(), 1);
    EXPECT_EQ(s.animations.first()->time_functions.count(), 0);
}

TEST_F(import_lws, ambient_backdrop_picture_and_fog)
{
    // The picture and the scene file share a subfolder, and the scene names the picture without
    // it, so the search has to start from the scene's own folder.
    scratch.write("scenes/sky.png", read_whole_file(test_data("image/quadrants-2x2.png")));
    // The version stands on the header's line here: words are separated by any blank, not by
    // lines.
    scratch.write("scenes/inner.lws", "LWSC 1\nAmbientColor 255 0 51\nAmbIntensity 0.5\nGlobalFlareIntensity 0.3\n"
                                      "EnableLensFlare 0\nBackdropColor 0 0 255\nBGImage sky.png\n"
                                      "FogType 2\nFogMinDist 1\nFogMaxDist 9\nFogMinAmount 0.1\nFogMaxAmount 0.8\n"
                                      "FogColor 10 20 30\nBackdropFog 1\n");
    scene = std::make_unique<scene_c>("outer");
    include(*scene, "scenes/inner.lws", renderer);
    scene_c& s = *scene;
    EXPECT_FLOAT_EQ(s.ambient_color.r, 1.0f);
    EXPECT_FLOAT_EQ(s.ambient_color.g, 0.0f);
    // 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(s.ambient_color.b, 0.2f);
    EXPECT_FLOAT_EQ(s.ambient_intensity, 0.5f);
    EXPECT_FLOAT_EQ(s.flare_intensity, 0.3f);
    EXPECT_EQ(s.flags & scene_lens_flares, 0u);
    EXPECT_FLOAT_EQ(s.clear_color.b, 1.0f);
    ASSERT_EQ(s.pre_processes.count(), 1);
    const auto* picture = dynamic_cast<const pixel_map_c*>(s.pre_processes.first());
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->name.c_str(), "BGImage");
    EXPECT_STREQ(picture->image.c_str(), "scenes\\sky.png");  // found beside the scene file
    EXPECT_EQ(s.flags & scene_clear_color_buffer, 0u);        // the picture covers the screen
    ASSERT_NE(s.fog, nullptr);
    // The expected bits for types 1, 2, 3 and an unknown 9 are 0x07, 0x06, 0x04 and 0x00; the loop
    // below covers the other three.
    EXPECT_EQ(s.fog->fog_flags, 0x06);
    EXPECT_FLOAT_EQ(s.fog->min_distance, 1.0f);
    EXPECT_FLOAT_EQ(s.fog->max_distance, 9.0f);
    EXPECT_FLOAT_EQ(s.fog->min_amount, 0.1f);
    EXPECT_FLOAT_EQ(s.fog->max_amount, 0.8f);
    // "BackdropFog 1" comes after "FogColor 10 20 30" and wins over it.
    EXPECT_FLOAT_EQ(s.fog->color.r, 0.0f);  // the backdrop's colour
    EXPECT_FLOAT_EQ(s.fog->color.b, 1.0f);

    for (const auto& [type, flags] : {std::pair{1, 0x07}, {3, 0x04}, {9, 0x00}}) {
        load("FogType 5\nFogMinDist 4\nFogType " + std::to_string(type) + "\n");
        ASSERT_NE(scene->fog, nullptr);
        // An unknown type such as 9 still makes a fog, just one without flags.
        EXPECT_EQ(scene->fog->fog_flags, flags);
        // Another "FogType" starts a new fog, so the distance of 4 given to the first one is lost
        // and the default of 0 is back.
        EXPECT_FLOAT_EQ(scene->fog->min_distance, 0.0f);
    }
    // No fog after "FogType 0": later fog lines are passed over, and so are the curves of the fog that went.
    load("FogType 1\nFogMinDist (envelope)\n1\n2\n0 0 0 0 0 0\n1 10 0 0 0 0\nEndBehavior 1\nFogType 0\n"
         "FogMinDist 5\nFogColor 1 2 3\n");
    EXPECT_EQ(scene->fog, nullptr);
    // The clock was made for the fog's curve and outlives it, with nothing left to drive.
    EXPECT_EQ(scene->animations.first()->time_functions.count(), 0);
}

TEST_F(import_lws, unknown_words_and_the_values_of_ignored_keywords_are_passed_over)
{
    // Keywords whose conditions fail leave their values to be passed over one by one.
    scene_c& s = load("LWSC\n3\nNoSuchKeyword 12 (envelope)\nObjectMotion\nLightColor 1 2 3\nCameraMotion\n"
                      "PathAlignment 1\nLookAheadFrames 3\nAddNullObject N\nPathAlignment 2\nLookAheadFrames\n"
                      "ParentObject 0\nTargetObject 0\nMorphTarget 0\nfirstframe 4\n");
    // The null object is the sole thing made. The 0 given as parent, target and morph target means
    // none, so it raises no report, unlike a number beyond the objects.
    EXPECT_EQ(s.objects.count(), 1);
    // "ObjectMotion" before an object and "CameraMotion" before a camera have nothing to move, so
    // no block of keys is read for them.
    EXPECT_EQ(s.animations.count(), 0);
    EXPECT_EQ(s.cameras.count(), 0);
}

TEST_F(import_lws, a_scene_file_loads_as_an_object_and_long_tokens_are_cut)
{
    // A name of 300 letters is longer than a token may be, and a further command follows to show
    // that reading goes on after the cut.
    scratch.write("nested.lws", "LWSC 1\nAddNullObject " + std::string(300, 'n') + "\nLoadObject cube.lwo\n");
    std::unique_ptr<object_c> nested = load_object("Nested", "nested.lws", renderer);
    auto* inner = dynamic_cast<scene_c*>(nested.get());
    ASSERT_NE(inner, nullptr);
    // The nested scene takes the name given to load_object, not its file name.
    EXPECT_STREQ(inner->name.c_str(), "Nested");
    ASSERT_EQ(inner->objects.count(), 2);
    EXPECT_EQ(std::string(inner->objects.first()->name.c_str()), std::string(import_lws_c::token_capacity, 'n'));
    // The eight points are the cube's corners; the null object adds none.
    EXPECT_EQ(inner->point_count(), 8);
}

TEST_F(import_lws, every_failure_is_its_report_naming_the_file)
{
    // Leaves out the "EndBehavior" line that has to follow the keys, so that cases can end there
    // or put a wrong word in its place.
    const std::string two_keys = "(envelope)\n1\n2\n0 0 0 0 0 0\n1 10 0 0 0 0\n";
    const std::string motion_two_keys =
        "(unnamed)\n9\n2\n" + motion_key("0 0 0 0 0 0 1 1 1", 0) + motion_key("1 0 0 0 0 0 1 1 1", 10);
    struct {
        std::string text;
        // The name the report should carry: the file for errors in reading, the light or mesh for
        // errors of its own, and an empty name for an object number that leads nowhere.
        const char* object;
        const char* message;
    } cases[] = {
        {"LWSC\n2\n", "scene.lws", "Invalid file version!"},
        {"LWSC\n0\n", "scene.lws", "Invalid file version!"},
        {"LWSC\n", "scene.lws", "Unexpected end of file!"},
        {"LWSC 1 AddNullObject", "scene.lws", "Unexpected end of file!"},
        {"LWSC 1 AddNullObject N PivotPoint 1 2", "scene.lws", "Unexpected end of file!"},
        {"LWSC 1 AmbIntensity (envelope) 1 2 0 0 0 0 0 0 1 10", "scene.lws", "Unexpected end of file!"},
        // So many keys that the rest of the file cannot hold them: nothing is allocated for them.
        {"LWSC 1 AmbIntensity (envelope) 1 2000000000 0 0 0 0 0 0", "scene.lws", "Unexpected end of file!"},
        {"LWSC 1 AmbIntensity (envelope) 2 2 0 0 0 0 0 0", "scene.lws", "Invalid number of information channels!"},
        {"LWSC 1 AddNullObject N ObjectMotion (unnamed) 6 1 0 0 0 0 0 0 0 0 0 0", "scene.lws",
         "Invalid number of information channels!"},
        {"LWSC 1 AmbIntensity (envelope) 1 0", "scene.lws", "Invalid number of keyframes!"},
        {"LWSC 1 AddNullObject N ObjectMotion (unnamed) 9 -1", "scene.lws", "Invalid number of keyframes!"},
        {"LWSC 1 AmbIntensity " + two_keys, "scene.lws", "Unable to determine end behavior!"},
        {"LWSC 1 AmbIntensity " + two_keys + "EndBehaviour 1", "scene.lws", "Unable to determine end behavior!"},
        {"LWSC 1 AddNullObject N ObjectMotion " + motion_two_keys + "FirstFrame 1", "scene.lws",
         "Unable to determine end behavior!"},
        {"LWSC 1 AddLight LightName Lamp LightType 3", "Lamp", "Unsupported light type!"},
        {"LWSC 1 AddNullObject A AddNullObject B ParentObject 3", "", "Cannot find object!"},
        {"LWSC 1 AddLight LightName Lamp TargetObject -1", "", "Cannot find object!"},
        {"LWSC 1 AddNullObject A MorphTarget 2", "", "Cannot find object!"},
        {"LWSC 1 LoadObject cube.lwo MorphTarget 2 AddNullObject B", "cube.lwo", "Inconsistent metamorph target!"},
        {"LWSC 1 LoadObject cube.lwo MorphTarget 1", "cube.lwo", "Circular dependency!"},
        {"LWSC 1 LoadObject scene.lws", "scene.lws", "Scene file includes itself!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same file is written anew for each case, which also makes "LoadObject scene.lws" in
        // the last one a scene that loads itself.
        scratch.write("scene.lws", c.text);
        // A new scene for each case, because a read that fails stops partway and may leave objects
        // behind.
        scene_c target("scene.lws");
        EXPECT_FATAL(include(target, "scene.lws", renderer), "Z3N", c.object, c.message);
    }
}

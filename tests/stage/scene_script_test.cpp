// Scene scripts read through the object loader chain: every command's effect on the scene, the
// lookups by name, the files found next to the script, and the reports of what cannot be done.
#include "assets/mesh.h"
#include "fshell/push_dir.h"
#include "fshell/source.h"
#include "scene/envelope.h"
#include "scene/flare.h"
#include "scene/scene.h"
#include "stage/stage_loader.h"
#include "tests/assets/studio_bytes.h"
#include "tests/stage/cache_renderer.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <pthread.h>
#include <string>

namespace {

// Textures that are there, though nothing is drawn with them.
class scene_script : public ::testing::Test {
protected:
    // Runs before every test, so any script may name "cube.lwo" without writing it first.
    scene_script() { scratch.write("cube.lwo", red_cube_lwo()); }
    // The flare textures of imported lights stay in the cache, unreferenced, until it is freed.
    ~scene_script() override
    {
        // The scene goes first, so that nothing in it still refers to a cached texture when the
        // cache is freed.
        scene.reset();
        renderer.free_cache();
    }

    // The scene "main.scn" makes when it holds these commands after its header.
    scene_c& load(const std::string& commands)
    {
        // Each call overwrites "main.scn" and replaces the previous scene, so a reference from an
        // earlier load() dangles after the next one. Tests that load in a loop therefore check one
        // scene before they ask for another.
        scratch.write("main.scn", "SCENE\n" + commands);
        scene = std::make_unique<scene_c>("main.scn");
        include(*scene, "main.scn", renderer);
        return *scene;
    }
    // Runs a second script on the scene that load() made, keeping what is already in it. Without a
    // load() before it, `scene` is null.
    void load_more(const std::string& commands)
    {
        scratch.write("more.scn", "SCENE\n" + commands);
        include(*scene, "more.scn", renderer);
    }

    // Declared in the order they depend on each other: the source is built from the scratch
    // directory's path, and members are destroyed in reverse, so the directory outlives its users.
    scratch_dir_c scratch;
    source_c source{scratch.path().c_str()};
    cache_renderer_c renderer;
    std::unique_ptr<scene_c> scene;
};

// Copies the four floats into a std::array, which compares and prints by value. Plain arrays would
// decay to pointers, and EXPECT_EQ would compare addresses.
std::array<float, 4> rect(const float r[4]) { return {r[0], r[1], r[2], r[3]}; }

}  // namespace

TEST_F(scene_script, names_find_the_first_item_of_that_name)
{
    // ObjectPosition and RemoveObject must both pick the first ship. Had either picked the second,
    // the ship left would end at {1 2 3} + {4 5 6} = {5 7 9} instead of {4 5 6}. "SHIP" in the
    // last command also shows that letter case does not matter in names.
    scene_c& s = load("LoadObject Ship cube.lwo\nLoadObject Ship cube.lwo\nObjectPosition Ship {1 2 3}\n"
                      "RemoveObject Ship\nMoveObject SHIP {4 5 6}\n");
    ASSERT_EQ(s.objects.count(), 1);
    // The second ship, never moved before, is the one left.
    EXPECT_EQ(s.objects.first()->position, (vec3_c{4, 5, 6}));
    EXPECT_NE(dynamic_cast<mesh_c*>(s.objects.first()), nullptr);
    // The corner stays at {1 1 1} although the ship stands at {4 5 6}: an object's position does
    // not enter the scene's corner.
    EXPECT_EQ(s.point_count(), 8);
    EXPECT_EQ(s.max_corner(), (vec3_c{1, 1, 1}));
}

TEST_F(scene_script, an_item_is_an_object_else_a_light)
{
    // "Ship" names both an object and a spot light. Commands that accept any item, such as
    // CameraTarget, must take the object, while the first word of LightParent is looked up among
    // the lights and so finds the spot.
    scene_c& s = load("LoadObject Ship cube.lwo\nLoadObject Boat cube.lwo\nAddLight Lamp POINT\nAddLight Ship SPOT\n"
                      "AddCamera Cam\nObjectParent Ship Lamp\nLightTarget Lamp Boat\nCameraParent Cam Lamp\n"
                      "CameraTarget Cam Ship\nLightParent Ship Lamp\n");
    object_c* ship = s.objects.first();
    object_c* boat = s.objects.last();
    light_c* lamp = s.lights.first();
    light_c* spot = s.lights.last();
    EXPECT_EQ(ship->parent, lamp);
    EXPECT_EQ(lamp->target, boat);
    EXPECT_EQ(s.cameras.first()->parent, lamp);
    EXPECT_EQ(s.cameras.first()->target, ship);
    EXPECT_EQ(spot->parent, lamp);
    // Each is placed after what it hangs below or aims at.
    ASSERT_EQ(s.update_count(), 4);
    // Gives an item's index in the update order, or 4 when it is missing. The order holds the two
    // objects and two lights; the camera is not counted in it. The assertion on the count above
    // keeps the `+ 4` inside the array.
    const auto place = [&s](const transformation_c* item) {
        return std::find(s.update_order(), s.update_order() + 4, item) - s.update_order();
    };
    // Links decide the order, not the sequence of the commands: the ship was loaded first, yet it
    // has to wait for the lamp, which in turn waits for its target, the boat.
    EXPECT_LT(place(boat), place(lamp));
    EXPECT_LT(place(lamp), place(ship));
    EXPECT_LT(place(lamp), place(spot));
}

TEST_F(scene_script, placement_commands_set_or_change_the_channels)
{
    // For each channel one command sets the value and a second one changes it: the Scale command
    // multiplies, the Move and Rotate commands add. Angles are written in degrees and stored in
    // radians.
    scene_c& s =
        load("LoadObject Ship cube.lwo\nObjectSize Ship {1 0.5 1}\nScaleObject Ship {2 2 2}\n"
             "ObjectRotation Ship {90 0 0}\nRotateObject Ship {0 45 0}\nShowObject Ship 0\n"
             "AddCamera Cam\nCameraPosition Cam {0 0 -10}\nMoveCamera Cam {1 0 0}\nCameraRotation Cam {0 0 30}\n"
             "RotateCamera Cam {0 0 30}\nZoomFactor Cam 2\n"
             "AddLight Sun DISTANT\nLightPosition Sun {1 1 1}\nMoveLight Sun {1 0 0}\nLightRotation Sun {180 0 0}\n"
             "RotateLight Sun {-90 0 0}\nLightColor Sun {1 0.5 0}\nLightIntensity Sun 0.75\n");
    const object_c& ship = *s.objects.first();
    // Size {1 0.5 1} times {2 2 2}.
    EXPECT_EQ(ship.scale, (vec3_c{2, 1, 2}));
    // The 90 degrees of heading must survive the later rotation by {0 45 0}, which adds only to
    // the pitch.
    EXPECT_NEAR(ship.rotation.heading, M_PI / 2, 1e-6);
    EXPECT_NEAR(ship.rotation.pitch, M_PI / 4, 1e-6);
    EXPECT_FALSE(ship.flags & object_visible);
    const camera_c& cam = *s.cameras.first();
    EXPECT_EQ(cam.position, (vec3_c{1, 0, -10}));
    // 30 + 30 = 60 degrees, a third of pi.
    EXPECT_NEAR(cam.rotation.bank, M_PI / 3, 1e-6);
    EXPECT_EQ(cam.zoom, 2.0f);
    const light_c& sun = *s.lights.first();
    EXPECT_EQ(sun.position, (vec3_c{2, 1, 1}));
    // 180 - 90 = 90 degrees: a negative turn is added like any other.
    EXPECT_NEAR(sun.rotation.heading, M_PI / 2, 1e-6);
    EXPECT_EQ(sun.color.g, 0.5f);
    EXPECT_EQ(sun.intensity, 0.75f);
}

TEST_F(scene_script, light_type_words_set_one_type_bit_or_none)
{
    scene_c& s = load("AddLight A DISTANT\nAddLight B point\nAddLight C SPOT\nAddLight D LAMP\n");
    // One entry for each light in the order they were added, which is the order the loop below
    // visits them. The unknown word LAMP is not an error: that light gets no type bit but keeps
    // the diffuse and specular bits that all four share.
    const uint8_t expected[] = {light_distant, light_point, light_spot, 0};
    int i = 0;
    for (const light_c& light : s.lights)
        EXPECT_EQ(light.light_flags, expected[i++] | light_diffuse | light_specular) << light.name.c_str();
}

TEST_F(scene_script, clear_flags_follow_the_commands_in_order)
{
    // A scene starts with all the clear bits set. The expected values have ClearColorBuffer switch
    // the stencil bit along with the colour bit: turning it off leaves depth alone, and turning it
    // on again in the last case brings back both. ClearStencilBuffer changes the stencil bit by
    // itself, so it has an effect when it comes after ClearColorBuffer.
    struct case_s {
        const char* commands;
        uint32_t flags;
    } cases[] = {
        {"", scene_clear_flags},
        {"ClearColorBuffer 0\n", scene_clear_depth_buffer},
        {"ClearColorBuffer 0\nClearStencilBuffer 1\n", scene_clear_depth_buffer | scene_clear_stencil_buffer},
        {"ClearDepthBuffer 0\nClearStencilBuffer 0\n", scene_clear_color_buffer},
        {"ClearColorBuffer 0\nClearDepthBuffer 0\nClearColorBuffer 1\n",
         scene_clear_color_buffer | scene_clear_stencil_buffer},
    };
    for (const case_s& c : cases)
        EXPECT_EQ(load(c.commands).flags & scene_clear_flags, c.flags) << c.commands;
}

TEST_F(scene_script, rectangles_centre_what_is_not_given)
{
    // Rectangles are x, y, width, height as fractions of the whole. A size not given is 1, and a
    // position not given is (1 - size) / 2: W=0.5 alone puts x at 0.25. A position that is given
    // stays as written, even 0, as X=0 in the third case shows.
    struct case_s {
        const char* command;
        std::array<float, 4> background;
        std::array<float, 4> viewport;
    } cases[] = {
        {"", {0, 0, 1, 1}, {0, 0, 1, 1}},
        {"Background W=0.5", {0.25f, 0, 0.5f, 1}, {0, 0, 1, 1}},
        {"Background WIDTH=0.5 HEIGHT=0.5 X=0", {0, 0.25f, 0.5f, 0.5f}, {0, 0, 1, 1}},
        {"Viewport H=0.5 Y=0.1", {0, 0, 1, 1}, {0, 0.1f, 1, 0.5f}},
    };
    for (const case_s& c : cases) {
        const scene_c& s = load(std::string(c.command) + "\n");
        // Both rectangles are checked in every case, so a command that also changed the other one
        // would fail here.
        EXPECT_EQ(rect(s.background_rect), c.background) << c.command;
        EXPECT_EQ(rect(s.viewport_rect), c.viewport) << c.command;
    }
}

TEST_F(scene_script, scene_values_and_the_fog_made_on_first_use)
{
    // Has to be checked before the next load(), which destroys this scene.
    scene_c& plain = load("");
    EXPECT_EQ(plain.fog, nullptr);
    // FogMaxDistance comes first, so the fog must be made by whichever fog command arrives first,
    // and the later ones must write to that same fog. If each made its own, the distance of 50
    // would be lost.
    scene_c& s = load("FogMaxDistance 50\nFogColor {0.5 0.5 1}\nFogMinHeight 1\nFogMaxHeight 2\nFogMinDistance 5\n"
                      "NearClipPlane 2\nFarClipPlane 300\nFlareSize 64\nReflectionMapWorldCoordinates 1\n");
    ASSERT_NE(s.fog, nullptr);
    EXPECT_EQ(s.fog->fog_flags, 1);
    EXPECT_EQ(s.fog->min_distance, 5.0f);
    EXPECT_EQ(s.fog->max_distance, 50.0f);
    EXPECT_EQ(s.fog->color.b, 1.0f);
    EXPECT_EQ(s.fog->max_height, 2.0f);
    // No command sets this one, so it shows the value a new fog starts with.
    EXPECT_EQ(s.fog->min_amount, 0.0f);
    EXPECT_EQ(s.near_clip, 2.0f);
    EXPECT_EQ(s.far_clip, 300.0f);
    EXPECT_EQ(s.flare_size, 64);
    EXPECT_TRUE(s.flags & scene_reflection_world_coords);
}

TEST_F(scene_script, repeat_changes_the_clocks_already_in_the_scene)
{
    scene_c& s = load("");
    // The clock is appended by hand because Repeat acts only on clocks the scene already holds.
    // That is also why load_more() is used: another load() would start with a new scene.
    auto* clock = new animation_c("Clock");
    s.animations.append(clock);
    load_more("Repeat 0\n");
    EXPECT_FALSE(clock->anim_flags & animation_repeat);
    load_more("Repeat 1\n");
    EXPECT_TRUE(clock->anim_flags & animation_repeat);
}

TEST_F(scene_script, files_are_found_next_to_the_script_and_scripts_nest)
{
    // Paths in a script are relative to the directory of that script: "models/cube.lwo" in
    // part.scn and inner.scn means scenes/models/cube.lwo, and main.scn names its neighbours
    // without "scenes/".
    scratch.write("scenes/models/cube.lwo", red_cube_lwo());
    scratch.write("scenes/inner.scn", "SCENE\nAddCamera InnerCam\nLoadObject Cube models/cube.lwo\n");
    scratch.write("scenes/part.scn", "SCENE\nLoadObject Part models/cube.lwo\n");
    // InnerCam lives in the scene that LoadObject made, not in the outer one. The outer script
    // cannot reach it by name, so RemoveCamera has to fail.
    scratch.write("scenes/main.scn", "SCENE\nIncludeScene part.scn\nLoadObject Inner inner.scn\n"
                                     "ObjectPosition Inner {5 0 0}\nRemoveCamera InnerCam\n");
    scene_c s("scenes/main.scn");
    EXPECT_FATAL(include(s, "scenes/main.scn", renderer), "Z3N", "InnerCam", "Cannot find item!");
    // The directory must be restored even when a script stops halfway. Otherwise the include
    // further down would look for its files from inside "scenes".
    EXPECT_STREQ(current_dir(), "");

    scratch.write("scenes/main.scn", "SCENE\nIncludeScene part.scn\nLoadObject Inner inner.scn\n"
                                     "ObjectPosition Inner {5 0 0}\n");
    // A new scene, because the failed run had already put objects into `s`.
    scene_c t("scenes/main.scn");
    include(t, "scenes/main.scn", renderer);
    EXPECT_STREQ(current_dir(), "");
    // IncludeScene adds Part straight to this scene, whereas LoadObject wraps all of inner.scn in
    // one object, hence two objects.
    ASSERT_EQ(t.objects.count(), 2);
    EXPECT_STREQ(t.objects.first()->name.c_str(), "Part");
    auto* inner = dynamic_cast<scene_c*>(t.objects.last());
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->name.c_str(), "Inner");
    EXPECT_EQ(inner->position, (vec3_c{5, 0, 0}));
    EXPECT_EQ(inner->cameras.count(), 1);
    // Only the cube: the camera is not part of the update order.
    EXPECT_EQ(inner->update_count(), 1);
    // Points are counted through nested scenes, 8 for each cube, while the update order below
    // counts the inner scene as one item.
    EXPECT_EQ(t.point_count(), 16);
    EXPECT_EQ(t.update_count(), 2);
}

TEST_F(scene_script, three_d_studio_files_are_included_or_loaded_as_a_scene)
{
    using namespace studio_bytes;
    // A file with one triangle and one white light, which is enough to show what including and
    // loading each make of a mesh and a lamp.
    scratch.write("models/tri.3ds",
                  file(object("Tri", mesh(points({0, 0, 0, 1, 0, 0, 0, 1, 0}) + faces({{0, 1, 2, 0}}))) +
                       object("Lamp", light(1, 2, 3, byte_color(0x0011, 255, 255, 255)))));
    // The same file goes in twice. Included, it adds Tri and the lamp's flare to this scene;
    // loaded, it becomes the single object Model. That makes three objects here, and just one
    // light, as the second lamp stays inside Model.
    scene_c& s = load("IncludeScene models/tri.3ds\nLoadObject Model models/tri.3ds\nObjectPosition Tri {0 0 5}\n");
    ASSERT_EQ(s.objects.count(), 3);
    EXPECT_STREQ(s.objects.first()->name.c_str(), "Tri");
    EXPECT_EQ(s.objects.first()->position, (vec3_c{0, 0, 5}));
    EXPECT_EQ(s.lights.count(), 1);
    // The white lamp's lens flare sits on it, fading with distance and glowing behind objects.
    auto* flare = dynamic_cast<flare_c*>(s.objects.first()->next());
    ASSERT_NE(flare, nullptr);
    EXPECT_STREQ(flare->name.c_str(), "Lamp.Flare");
    EXPECT_EQ(flare->parent, s.lights.first());
    EXPECT_EQ(flare->intensity, 1.0f);
    // The mask also covers flare_fade_behind_objects, which is missing from the expected value and
    // so must be clear.
    EXPECT_EQ(flare->flags & (flare_fade_with_distance | flare_glow_behind_objects | flare_fade_behind_objects),
              uint32_t{flare_fade_with_distance} | flare_glow_behind_objects);
    ASSERT_NE(flare->map, nullptr);
    // The cached picture is named after the flare definition and its size. The script has no
    // FlareSize command, so the size is 256.
    const std::string key = renderer.textures.last()->name.c_str();
    EXPECT_EQ(key.substr(0, 10), "FlareDef={");
    EXPECT_EQ(key.substr(key.size() - 9), " Size=256");
    auto* model = dynamic_cast<scene_c*>(s.objects.last());
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->name.c_str(), "Model");
    EXPECT_EQ(model->objects.count(), 2);
    EXPECT_EQ(model->lights.count(), 1);
    // Tri, the flare and the lamp. The outer scene below counts four: its own three and Model as
    // one.
    EXPECT_EQ(model->update_count(), 3);
    EXPECT_EQ(s.update_count(), 4);
    // The flare is placed after its light.
    const auto place = [&s](const transformation_c* item) {
        return std::find(s.update_order(), s.update_order() + 4, item) - s.update_order();
    };
    EXPECT_LT(place(s.lights.first()), place(flare));
}

TEST_F(scene_script, sprite_and_flare_files_are_loaded_as_objects)
{
    scratch.write("sprites/star.png", read_whole_file(test_data("image/grey8-transparent.png")));
    // The map's path starts at the directory of the scene script, not at that of the sprite file:
    // star.spr lies in "sprites" itself and still has to write "sprites/star.png".
    scratch.write("sprites/star.spr", "SPRITE\nColorMap sprites/star.png\nAdditive 1\n");
    scratch.write("sprites/sun.flr", "FLARE\nColor {1 1 0}\nGlow\nIntensity 0.25\n");
    scratch.write("sprites/lower.spr", "sprite\nColorMap sprites/star.png\n");
    scene_c& s = load("LoadObject Star sprites/star.spr\nLoadObject Sun sprites/sun.flr\nObjectPosition Sun {0 1 2}\n");
    ASSERT_EQ(s.objects.count(), 2);
    const auto* star = dynamic_cast<const sprite_c*>(s.objects.first());
    ASSERT_NE(star, nullptr);
    // The star must be a plain sprite; the cast to sprite_c alone would not tell it from a flare.
    EXPECT_EQ(dynamic_cast<const flare_c*>(star), nullptr);
    EXPECT_STREQ(star->name.c_str(), "Star");
    EXPECT_TRUE(star->flags & sprite_additive);
    const auto* sun = dynamic_cast<const flare_c*>(s.objects.last());
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->intensity, 0.25f);
    EXPECT_EQ(sun->position, (vec3_c{0, 1, 2}));
    // The header word's letter case counts: no loader knows a "sprite" file.
    EXPECT_FATAL(load("LoadObject Star sprites/lower.spr\n"), "Z3N", "sprites/lower.spr", "Unknown file format!");
}

TEST_F(scene_script, a_removed_item_leaves_no_link_or_curve_behind)
{
    scene_c& s = load("LoadObject Ship cube.lwo\nLoadObject Boat cube.lwo\nAddLight Lamp POINT\nAddCamera Cam\n"
                      "ObjectParent Boat Ship\nCameraTarget Cam Ship\nLightParent Lamp Ship\n");
    object_c* ship = s.objects.first();
    auto* clock = new animation_c("Clock");
    // Each curve holds a raw pointer to the floats it drives. Two drive the ship and one the lamp,
    // so removing the ship has to take the first two away, or the clock would go on writing into
    // freed memory.
    clock->time_functions.append(envelope_c::create(2, &ship->dissolve, 1).release());
    clock->time_functions.append(envelope_c::create(2, ship->channels(), 9).release());
    clock->time_functions.append(envelope_c::create(2, &s.lights.first()->intensity, 1).release());
    s.animations.append(clock);
    load_more("RemoveObject Ship\n");
    // The ship is gone, so the first object is now the boat, which hung below it.
    EXPECT_EQ(s.objects.first()->parent, nullptr);
    EXPECT_EQ(s.cameras.first()->target, nullptr);
    EXPECT_EQ(s.lights.first()->parent, nullptr);
    ASSERT_EQ(clock->time_functions.count(), 1);  // the lamp's own curve stays
    load_more("RemoveLight Lamp\n");
    EXPECT_EQ(clock->time_functions.count(), 0);
    // Only the boat is left to update.
    EXPECT_EQ(s.update_count(), 1);
}

TEST_F(scene_script, what_cannot_be_done_is_reported)
{
    scratch.write("notes.txt", "Just some words\n");
    scratch.write("lower.scn", "scene\nAddCamera Cam\n");
    // The two files form a circle through both LoadObject and IncludeScene, so the check must
    // follow the whole chain of open files. The report names loop.scn, the file that is reached a
    // second time.
    scratch.write("loop.scn", "SCENE\nLoadObject Again back.scn\n");
    scratch.write("back.scn", "SCENE\nIncludeScene loop.scn\n");
    struct case_s {
        const char* commands;
        // The word or file the report has to name. For AddPreProcess it is the type GLOW, not the
        // name Glow; for FlareSize it is the script.
        const char* object;
        const char* message;
    } cases[] = {
        {"Frobnicate 1\n", "Frobnicate", "Unknown command!"},
        {"ObjectPosition Nobody {1 2 3}\n", "Nobody", "Cannot find item!"},
        {"CameraTarget NoCam NoItem\n", "NoItem", "Cannot find item!"},  // the item is looked up first
        {"LoadObject Ship cube.lwo\nObjectParent Ship Ghost\n", "Ghost", "Cannot find item!"},
        {"RemovePostProcess Fade\n", "Fade", "Cannot find item!"},
        {"AddPreProcess Glow GLOW TIME=1\n", "GLOW", "Unknown process!"},
        {"IncludeScene notes.txt\n", "notes.txt", "Unknown file format!"},
        {"IncludeScene lower.scn\n", "lower.scn", "Unknown file format!"},
        {"LoadObject Thing notes.txt\n", "notes.txt", "Unknown file format!"},
        // A file that comes back into itself would nest without end.
        {"IncludeScene main.scn\n", "main.scn", "Scene file includes itself!"},
        {"IncludeScene loop.scn\n", "loop.scn", "Scene file includes itself!"},
        // Flare pictures of the lights loaded later are never larger than a few thousand pixels.
        {"FlareSize 2049\n", "main.scn", "Flare map is too large!"},
        {"FlareSize 2147483647\n", "main.scn", "Flare map is too large!"},
    };
    for (const case_s& c : cases)
        EXPECT_FATAL(load(c.commands), "Z3N", c.object, c.message);
    // Kept out of the table because a wrong number of parameters is reported under "SCRIPT" and
    // not "Z3N".
    EXPECT_FATAL(load("AddCamera\n"), "SCRIPT", "AddCamera", "Invalid number of parameters!");
}

namespace {

// Files `first` to `last` nested one in the next through each way a file loads another (a scene
// script's "LoadObject" and "IncludeScene", a LightWave scene's "LoadObject", an emitter's
// "ParticleObject"), the last a scene script loading the cube.
void write_nested_files(const scratch_dir_c& scratch, int first, int last)
{
    // The extension repeats every four levels: n0.scn, n1.scn, n2.lws, n3.emt, n4.scn. The texts
    // below are indexed in the same way, so each file's content fits its name.
    const auto file = [](int level) {
        static const char* const kinds[] = {".scn", ".scn", ".lws", ".emt"};
        return "n" + std::to_string(level) + kinds[level % 4];
    };
    for (int level = first; level <= last; ++level) {
        if (level == last) {
            scratch.write(file(level), "SCENE\nLoadObject Inner cube.lwo\n");
            continue;
        }
        const std::string next = file(level + 1);
        static const char* const texts[] = {"SCENE\nLoadObject Inner ", "SCENE\nIncludeScene ", "LWSC\n1\nLoadObject ",
                                            "EMITTER\nParticles 1\nParticleObject "};
        scratch.write(file(level), texts[level % 4] + next + "\n");
    }
}

// A whole chain of nested files loads within this much stack: a few kilobytes a level. A script's
// command slots alone (over 9 KB) on the stack of every level would not fit.
constexpr size_t stack_for_nested_files = 128 * 1024;

// Runs `body` on a thread with a stack of `bytes`.
void run_with_stack(size_t bytes, const std::function<void()>& body)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create wants, so
    // the body travels through the void pointer. Passing its address is fine because the thread is
    // joined before this function returns.
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace

TEST_F(scene_script, files_nest_to_a_bound_with_little_stack_each)
{
    // main.scn is the first file; the cube is the last that may still load.
    const int deepest = int(stage_loader_c::most_nested_files) - 3;
    write_nested_files(scratch, 0, deepest);
    run_with_stack(stack_for_nested_files, [&] {
        scene_c& s = load("IncludeScene n0.scn\n");
        // However deep the chain, n0.scn itself adds just one object, the scene Inner that holds
        // the rest.
        EXPECT_EQ(s.objects.count(), 1);
    });
    // Writes the chain anew with files well past the bound, so that loading stops at the bound and
    // not at the end of the chain.
    write_nested_files(scratch, 0, deepest + 8);
    run_with_stack(stack_for_nested_files, [&] {
        // With a bound of 32 the first file too many is the 33rd, n31. The ".emt" holds only while
        // deepest + 2 leaves 3 when divided by 4, so a bound that is not a multiple of 4 needs
        // another extension here.
        EXPECT_FATAL(load("IncludeScene n0.scn\n"), "Z3N", "n" + std::to_string(deepest + 2) + ".emt",
                     "Files nested too deeply!");
    });
}

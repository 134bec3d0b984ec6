// kesto-convert writing LightWave scenes: glTF scenes made here are converted, played by
// kesto-capture, and the pictures measured against what the glTF file describes.
#include "tests/support/child_process.h"
#include "tests/support/png_picture.h"
#include "tests/support/test_support.h"
#include "tests/tools/gltf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float pi = 3.14159265358979f;

// A quaternion (x, y, z, w) turning by `degrees` about the axis.
std::vector<float> turn(float x, float y, float z, float degrees)
{
    const float half = degrees * pi / 360.0f;
    return {x * std::sin(half), y * std::sin(half), z * std::sin(half), std::cos(half)};
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where a colour shows in a picture: how many pixels, and their middle.
struct spot_s {
    int pixels = 0;
    double x = 0.0, y = 0.0;
};

// Pixels whose `channel` is the strongest and bright: a lit surface of a pure colour.
spot_s find(const picture_s& picture, int channel)
{
    spot_s spot;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::vector<int> c = picture.at(x, y);
            if (c[channel] > 40 && c[channel] > 2 * c[(channel + 1) % 3] && c[channel] > 2 * c[(channel + 2) % 3]) {
                ++spot.pixels;
                spot.x += x;
                spot.y += y;
            }
        }
    if (spot.pixels) {
        spot.x /= spot.pixels;
        spot.y /= spot.pixels;
    }
    return spot;
}

// The capture is 160 × 120; a camera of zoom factor `zoom` puts a point (x, y) at depth z at column
// 80 + 60 zoom x / z and row 60 − 60 zoom y / z (half the height times the zoom), counted to pixel
// centres.
constexpr int width = 160, height = 120;
float yfov_of(double zoom) { return static_cast<float>(2.0 * std::atan(1.0 / zoom)); }
double column(double x, double z, double zoom) { return width / 2.0 - 0.5 + x / z * zoom * height / 2.0; }
double row(double y, double z, double zoom) { return height / 2.0 - 0.5 - y / z * zoom * height / 2.0; }

// The keys of the motion block that follows `item` (a line of the scene file): nine values, then the
// frame, of each.
std::vector<std::vector<double>> motion_keys(const std::string& text, const std::string& item)
{
    const size_t at = text.find(item + "\n");
    if (at == std::string::npos)
        return {};
    std::istringstream in(text.substr(at + item.size()));
    std::string keyword, name;
    int channels = 0, count = 0;
    in >> keyword >> name >> channels >> count;
    std::vector<std::vector<double>> keys(count, std::vector<double>(14));
    for (auto& key : keys)
        for (double& value : key)
            in >> value;
    return keys;
}

class kesto_convert_scene : public ::testing::Test {
protected:
    kesto_convert_scene() { fs::create_directories(scratch.path() / "show"); }

    struct run_s {
        int exit_code;
        std::string out, err;
    };

    run_s convert(const std::vector<std::string>& args)
    {
        std::string line = KESTO_CONVERT;
        for (const std::string& a : args)
            line += " '" + a + "'";
        const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
        line += " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(out), read_whole_file(err)};
    }

    fs::path write_gltf(gltf_writer_c& gltf, const std::string& name)
    {
        std::string bin;
        const std::string text = gltf.text(name + ".bin", bin);
        scratch.write("in/" + name + ".bin", bin);
        return scratch.write("in/" + name + ".gltf", text);
    }

    // Plays show/SCENE.lws at 10 frames a second for `seconds`; frame k shows the scene at k / 10 s.
    void capture(const std::string& scene, double seconds)
    {
        scratch.write("show/show.dem", "DEMO\nAddObject Renderer GL_RENDERER\nRenderer.AddObject S SCENE " + scene +
                                           ".lws\nRenderer.S.AddEvent Play PLAY\nWaitFor 100\n");
        child_process_c::options_s options;
        options.dir = scratch.path();
        options.env = {"XDG_CONFIG_HOME=" + (scratch.path() / "config").string()};
        options.stderr_path = scratch.path() / "capture-stderr";
        child_process_c tool({KESTO_CAPTURE, "--size", "160x120", "--fps", "10", "--seconds", std::to_string(seconds),
                              "--frames", "OUT", "show", "show.dem"},
                             options);
        ASSERT_EQ(tool.wait(120.0), 0) << read_whole_file(scratch.path() / "capture-stderr");
    }

    picture_s frame(int k) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", k);
        return read_png(scratch.path() / "OUT" / name);
    }

    scratch_dir_c scratch;
};

// A red cube slides from x = −2 to 2 in two seconds while it turns a quarter turn about z; a green
// cube of half the size rides 2.5 above it. The camera looks at them from 10 units, a point light
// beside it.
void slide_scene(gltf_writer_c& gltf)
{
    const int parent = gltf.add_mesh_node("Slider", gltf.add_cube({1, 0, 0}), {-2, 0, 0});
    const int child = gltf.add_mesh_node("Rider", gltf.add_cube({0, 1, 0}), {0, 2.5f, 0}, {0.5f, 0.5f, 0.5f});
    gltf.add_camera_node("Camera", gltf.add_camera(yfov_of(3), 4.0f / 3.0f), {0, 0, 10});
    gltf.add_light_node("Lamp", gltf.add_point_light(100.0f), {0, 0, 10});
    gltf.start_animation("Slide");
    gltf.add_channel(parent, "translation", {0, 2}, {-2, 0, 0, 2, 0, 0});
    gltf.add_channel(parent, "rotation", {0, 2}, joined(turn(0, 0, 1, 0), turn(0, 0, 1, 90)));
    gltf.set_children(parent, {child});
}

}  // namespace

TEST_F(kesto_convert_scene, a_sliding_turning_parent_carries_its_child_across_the_picture_as_the_keys_say)
{
    gltf_writer_c gltf;
    slide_scene(gltf);
    const fs::path in = write_gltf(gltf, "slide");
    const run_s result = convert({in.string(), (scratch.path() / "show" / "slide.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("slide.lws: 2 objects, 0 nulls, 1 camera, 1 light, 61 frames at 30 fps"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(fs::exists(scratch.path() / "show" / "Slider.lwo"));
    EXPECT_TRUE(fs::exists(scratch.path() / "show" / "Rider.lwo"));

    capture("slide", 2.05);
    for (const int k : {0, 5, 10, 15, 20}) {
        const double t = k / 10.0;
        const double x = -2.0 + 2.0 * t;
        const double angle = 45.0 * t * pi / 180.0;
        const picture_s picture = frame(k);
        ASSERT_EQ(picture.width, width);
        const spot_s red = find(picture, 0), green = find(picture, 1);
        // The sides that turn towards the camera move the middle of what shows by a pixel or two.
        EXPECT_NEAR(red.x, column(x, 10, 3), 2.5) << k;
        EXPECT_NEAR(red.y, row(0, 10, 3), 2.5) << k;
        EXPECT_NEAR(green.x, column(x - 2.5 * std::sin(angle), 10, 3), 2.0) << k;
        EXPECT_NEAR(green.y, row(2.5 * std::cos(angle), 10, 3), 2.0) << k;
    }
}

// A cube of side 2 whose front face is 9 units from a camera of zoom 4 is a square of 480 / 9 pixels
// on a side, whatever the picture's width.
TEST_F(kesto_convert_scene, the_cameras_field_of_view_frames_a_cube_as_the_tool_showed_it)
{
    gltf_writer_c gltf;
    gltf.add_mesh_node("Cube", gltf.add_cube({1, 0, 0}));
    gltf.add_camera_node("Camera", gltf.add_camera(yfov_of(4), 4.0f / 3.0f), {0, 0, 10});
    gltf.add_light_node("Lamp", gltf.add_point_light(100.0f), {0, 0, 10});
    const run_s result =
        convert({write_gltf(gltf, "still").string(), (scratch.path() / "show" / "still.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("1 object, 0 nulls, 1 camera, 1 light, 1 frame at 30 fps"), std::string::npos)
        << result.out;
    capture("still", 0.05);
    const double side = 2.0 * 4.0 * (height / 2.0) / 9.0;
    const spot_s red = find(frame(0), 0);
    EXPECT_NEAR(red.pixels, side * side, 0.04 * side * side);
    EXPECT_NEAR(red.x, width / 2.0 - 0.5, 0.5);
}

// A null turns about y from 170° to −170° in a second with a blue cube 3 units out on its x axis:
// halfway the short way is 180°, which puts the cube on the left; the long way would put it right.
TEST_F(kesto_convert_scene, a_rotation_across_180_degrees_turns_the_short_way)
{
    gltf_writer_c gltf;
    const int arm = gltf.add_mesh_node("Arm", gltf.add_cube({0, 0, 1}), {3, 0, 0}, {0.5f, 0.5f, 0.5f});
    const int spinner = gltf.add_node("Spinner");
    gltf.set_children(spinner, {arm});
    gltf.add_camera_node("Camera", gltf.add_camera(yfov_of(3), 4.0f / 3.0f), {0, 0, 10});
    gltf.add_light_node("Lamp", gltf.add_point_light(100.0f), {0, 0, 10});
    gltf.start_animation("Spin");
    gltf.add_channel(spinner, "rotation", {0, 1}, joined(turn(0, 1, 0, 170), turn(0, 1, 0, -170)));
    const run_s result = convert({write_gltf(gltf, "spin").string(), (scratch.path() / "show" / "spin.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("1 object, 1 null, 1 camera, 1 light, 31 frames at 30 fps"), std::string::npos)
        << result.out;
    // Two keys 20° apart in heading, not one a frame along the long way round.
    const auto keys = motion_keys(read_whole_file(scratch.path() / "show" / "spin.lws"), "AddNullObject Spinner");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NEAR(std::fabs(keys[1][3] - keys[0][3]), 20.0, 1e-3);
    EXPECT_EQ(keys[1][9], 30.0);

    capture("spin", 1.05);
    // At 180° the cube sits at x = −3, 10 units from the camera.
    const spot_s blue = find(frame(5), 2);
    ASSERT_GT(blue.pixels, 0);
    EXPECT_NEAR(blue.x, column(-3, 10, 3), 1.5);
    for (const int k : {0, 10}) {
        const spot_s end = find(frame(k), 2);
        EXPECT_LT(end.x, width / 2.0) << k;
    }
}

// Lights keep their kind, their colour's hue with its strength as the intensity, a spot's cone and
// their direction: a light turned a quarter turn about y in the tool's space shines along −x, which
// is heading −90° in the engine's.
TEST_F(kesto_convert_scene, lights_keep_their_kind_colour_cone_and_direction)
{
    gltf_writer_c gltf;
    gltf.add_mesh_node("Box", gltf.add_cube({1, 1, 1}));
    gltf.add_light_node("Sun", gltf.add_light("directional", {1, 0.5f, 0}, 2.0f), {0, 5, 0});
    const int sun = 1;
    gltf.set_rotation(sun, {0, std::sin(pi / 4), 0, std::cos(pi / 4)});
    gltf.add_light_node("Spot", gltf.add_light("spot", {0, 0, 1}, 50.0f, 0.2f, 0.5f), {0, 0, 5});
    const run_s result =
        convert({write_gltf(gltf, "lights").string(), (scratch.path() / "show" / "lights.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string text = read_whole_file(scratch.path() / "show" / "lights.lws");
    EXPECT_NE(text.find("LightColor 255 128 0\nLgtIntensity 2\nLightType 0\n"), std::string::npos) << text;
    // The spot fades with the square of its distance, 5 from the middle of the box.
    EXPECT_NE(text.find("LightColor 0 0 255\nLgtIntensity 2\nLightType 2\n"), std::string::npos) << text;
    const size_t cone = text.find("ConeAngle ");
    ASSERT_NE(cone, std::string::npos);
    EXPECT_NEAR(std::stod(text.substr(cone + 10)), 0.5 * 180 / pi, 1e-3);
    EXPECT_NEAR(std::stod(text.substr(text.find("EdgeAngle ") + 10)), 0.3 * 180 / pi, 1e-3);
    const auto sun_keys = motion_keys(text, "LightName Sun");
    ASSERT_EQ(sun_keys.size(), 1u);
    EXPECT_NEAR(sun_keys[0][1], 5.0, 1e-6);
    EXPECT_NEAR(sun_keys[0][3], -90.0, 1e-3);
}

// What cannot come across is said: the choices left out, the camera made up, and a mesh too large for
// an object, which writes nothing at all.
TEST_F(kesto_convert_scene, says_what_it_chose_and_refuses_what_it_cannot_write)
{
    gltf_writer_c gltf;
    const int cube = gltf.add_mesh_node("Box", gltf.add_cube({1, 1, 1}));
    gltf.add_camera_node("Near", gltf.add_camera(1.0f, 1.0f), {0, 0, 0});
    gltf.add_camera_node("Far", gltf.add_camera(0.5f, 1.0f), {0, 0, 20});
    gltf.start_animation("Short");
    gltf.add_channel(cube, "translation", {0, 1}, {0, 0, 0, 1, 0, 0});
    gltf.start_animation("Long");
    gltf.add_channel(cube, "translation", {0, 4}, {0, 0, 0, 1, 0, 0});
    const std::string in = write_gltf(gltf, "choices").string();
    const std::string out = (scratch.path() / "out" / "choices.lws").string();
    fs::create_directories(scratch.path() / "out");

    run_s result = convert({in, out});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("1 object, 0 nulls, 1 camera, 0 lights, 31 frames at 30 fps"), std::string::npos);
    EXPECT_NE(result.err.find("animation \"Short\" converted; the others (\"Long\") are chosen with --animation NAME"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("camera \"Near\" converted; the others (\"Far\")"), std::string::npos) << result.err;

    result = convert({"--animation", "Long", "--camera", "Far", in, out});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("121 frames at 30 fps"), std::string::npos) << result.out;
    // The far camera, 20 units down the library's +z, stands at −20 on the engine's z.
    EXPECT_NE(read_whole_file(out).find("CameraMotion (unnamed)\n  9\n  1\n  0 0 -20 0 0 0 1 1 1\n"), std::string::npos)
        << read_whole_file(out);

    const struct {
        std::vector<std::string> options;
        int exit_code;
        const char* said;
    } cases[] = {
        {{"--camera", "Nowhere"}, 1, "No camera of that name in the scene!"},
        {{"--animation", "Nothing"}, 1, "No animation of that name in the scene!"},
        {{"--lens", "50"}, 2, "usage"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {in, out});
        result = convert(args);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.said;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    // A single object takes no scene options.
    EXPECT_EQ(convert({"--camera", "Near", in, (scratch.path() / "box.lwo").string()}).exit_code, 2);

    gltf_writer_c lonely;
    lonely.add_mesh_node("Box", lonely.add_cube({1, 1, 1}));
    result = convert({write_gltf(lonely, "lonely").string(), (scratch.path() / "lonely.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("the scene has no camera: a still camera frames the whole scene"), std::string::npos);

    // Keys a day apart would be a key every frame between them: refused.
    gltf_writer_c endless;
    const int box = endless.add_mesh_node("Box", endless.add_cube({1, 1, 1}));
    endless.start_animation("Day");
    endless.add_channel(box, "translation", {0, 86400}, {0, 0, 0, 1, 0, 0});
    result = convert({write_gltf(endless, "endless").string(), (scratch.path() / "endless.lws").string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("Animation longer than a million frames!"), std::string::npos) << result.err;

    gltf_writer_c big;
    big.add_mesh_node("Box", big.add_cube({1, 1, 1}));
    big.add_mesh_node("Cloud", big.add_point_cloud_mesh(21846));
    fs::create_directories(scratch.path() / "big");
    result = convert({write_gltf(big, "big").string(), (scratch.path() / "big" / "big.lws").string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("Cloud"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("More than 65536 points"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_empty(scratch.path() / "big"));
}

// A cubic spline of one key interval: the glTF Hermite curve at `s` in [0, 1] with the tangents
// scaled by the interval `d`.
double hermite(double from, double out_tangent, double to, double in_tangent, double d, double s)
{
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * from + (s3 - 2 * s2 + s) * d * out_tangent + (-2 * s3 + 3 * s2) * to +
           (s3 - s2) * d * in_tangent;
}

// "Hopper" steps from x = 0 to 3 at 1 s and to −1 at 2 s; "Swinger" slides along a cubic spline and
// turns about y along another; "Glider" slides in a straight line.
void curves_scene(gltf_writer_c& gltf)
{
    const int hopper = gltf.add_mesh_node("Hopper", gltf.add_cube({1, 0, 0}));
    const int swinger = gltf.add_mesh_node("Swinger", gltf.add_cube({0, 1, 0}));
    const int glider = gltf.add_mesh_node("Glider", gltf.add_cube({0, 0, 1}));
    gltf.add_camera_node("Camera", gltf.add_camera(yfov_of(3), 4.0f / 3.0f), {0, 0, 10});
    gltf.start_animation("Curves");
    gltf.add_channel(hopper, "translation", {0, 1, 2}, {0, 0, 0, 3, 0, 0, -1, 0, 0}, "STEP");
    // Each key: in-tangent, value, out-tangent.
    gltf.add_channel(swinger, "translation", {0, 2}, {0, 0, 0, 0, 0, 0, 6, 0, 0, /**/ 0, 0, 0, 2, 0, 0, 0, 0, 0},
                     "CUBICSPLINE");
    const std::vector<float> flat = {0, 0, 0, 0};
    gltf.add_channel(
        swinger, "rotation", {0, 2},
        joined(joined(joined(flat, turn(0, 1, 0, 0)), joined(flat, flat)), joined(turn(0, 1, 0, 90), flat)),
        "CUBICSPLINE");
    gltf.add_channel(glider, "translation", {0, 2}, {0, 0, 0, 2, 0, 0});
}

// The binary container: the JSON chunk, padded with spaces, then the data chunk.
std::string glb(std::string json, std::string bin)
{
    json.resize((json.size() + 3) / 4 * 4, ' ');
    bin.resize((bin.size() + 3) / 4 * 4, '\0');
    auto word = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    return "glTF" + word(2) + word(static_cast<uint32_t>(28 + json.size() + bin.size())) +
           word(static_cast<uint32_t>(json.size())) + "JSON" + json + word(static_cast<uint32_t>(bin.size())) +
           std::string("BIN\0", 4) + bin;
}

TEST_F(kesto_convert_scene, step_keys_hold_and_cubic_splines_follow_their_curve)
{
    gltf_writer_c gltf;
    curves_scene(gltf);
    const run_s result =
        convert({write_gltf(gltf, "curves").string(), (scratch.path() / "show" / "curves.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string text = read_whole_file(scratch.path() / "show" / "curves.lws");

    // Each step holds to the frame before the next key: frame, x.
    const auto hopper = motion_keys(text, "LoadObject Hopper.lwo");
    const std::vector<std::pair<double, double>> held = {{0, 0}, {29, 0}, {30, 3}, {59, 3}, {60, -1}};
    ASSERT_EQ(hopper.size(), held.size()) << text;
    for (size_t k = 0; k < held.size(); ++k) {
        EXPECT_EQ(hopper[k][9], held[k].first) << k;
        EXPECT_NEAR(hopper[k][0], held[k].second, 1e-6) << k;
    }

    // The cubic curves are sampled every frame; a turn about y in the tool's space is a heading the
    // other way in the engine's.
    const auto swinger = motion_keys(text, "LoadObject Swinger.lwo");
    ASSERT_EQ(swinger.size(), 61u) << text;
    for (const int f : {0, 7, 30, 45, 60}) {
        const double s = f / 60.0;
        EXPECT_EQ(swinger[f][9], f);
        EXPECT_NEAR(swinger[f][0], hermite(0, 6, 2, 0, 2, s), 1e-4) << f;
        const double h0 = 2 * s * s * s - 3 * s * s + 1, h1 = 3 * s * s - 2 * s * s * s;
        const double w = h0 + h1 * std::cos(pi / 4), y = h1 * std::sin(pi / 4);
        EXPECT_NEAR(swinger[f][3], -2 * std::atan2(y, w) * 180 / pi, 1e-3) << f;
    }

    const auto glider = motion_keys(text, "LoadObject Glider.lwo");
    ASSERT_EQ(glider.size(), 2u) << text;
    EXPECT_NEAR(glider[1][0], 2.0, 1e-6);

    // The same scene in the binary container comes across the same.
    std::string bin;
    const std::string json = gltf.text("unused.bin", bin);
    const std::string packed = json.substr(0, json.find(",\"buffers\":")) +
                               ",\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
    const fs::path in = scratch.write("in/curves.glb", glb(packed, bin));
    fs::create_directories(scratch.path() / "glb");
    ASSERT_EQ(convert({in.string(), (scratch.path() / "glb" / "curves.lws").string()}).exit_code, 0);
    EXPECT_EQ(read_whole_file(scratch.path() / "glb" / "curves.lws"), text);
}

// A glTF file that lies about its data, or names a file outside its folder, is refused before
// anything is read from it; data of a kind not read leaves its curve straight, and says so.
TEST_F(kesto_convert_scene, a_hostile_gltf_file_is_refused_with_the_reason)
{
    gltf_writer_c gltf;
    const int box = gltf.add_mesh_node("Box", gltf.add_cube({1, 0, 0}));
    gltf.start_animation("Move");
    gltf.add_channel(box, "translation", {0, 1}, {0, 0, 0, 0, 0, 0, 1, 0, 0, /**/ 0, 0, 0, 2, 0, 0, 0, 0, 0},
                     "CUBICSPLINE");
    std::string bin;
    const std::string json = gltf.text("box.bin", bin);
    scratch.write("in/box.bin", bin);
    scratch.write("outside.bin", bin);
    // The output accessor is the last, in the last buffer view.
    const size_t last_view = json.rfind("{\"buffer\":0,");
    const size_t last_count = json.rfind("\"count\":6,");
    ASSERT_NE(last_count, std::string::npos);
    auto edited = [&](size_t at, size_t length, const std::string& with) {
        return std::string(json).replace(at, length, with);
    };
    auto uri = [&](const std::string& with) { return edited(json.find("box.bin"), 7, with); };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');

    const struct {
        const char* what;
        std::string file;
        bool binary;
        int exit_code;
        const char* said;
    } cases[] = {
        {"a name above its folder", uri("../outside.bin"), false, 1, "outside the glTF file's folder refused"},
        {"an escaped name above it", uri("sub/%2E%2E/%2e%2e/outside.bin"), false, 1,
         "outside the glTF file's folder refused"},
        {"an absolute name", uri("/etc/hostname"), false, 1, "outside the glTF file's folder refused"},
        {"a file URL", uri("file:///etc/hostname"), false, 1, "outside the glTF file's folder refused"},
        {"a missing file", uri("gone.bin"), false, 1, "Unable to read file!"},
        {"garbage for base64", uri("data:application/octet-stream;base64,AAAA@@@@"), false, 1, "is not base64"},
        {"base64 shorter than the buffer", uri("data:application/octet-stream;base64,AAAA"), false, 1,
         "glTF buffer longer than its data!"},
        {"more keys than the view holds", edited(last_count, 10, "\"count\":600000000,"), false, 1, "past the data!"},
        {"a view past the buffer", edited(last_view, 12, "{\"buffer\":0,\"byteOffset\":4294967296,"), false, 1,
         "past the data!"},
        {"a stride shorter than a key", edited(last_view, 12, "{\"buffer\":0,\"byteStride\":4,"), false, 1,
         "stride shorter than its elements!"},
        {"deep nesting", edited(json.size() - 1, 1, ",\"extras\":" + deep + "}"), false, 1, "nested too deeply!"},
        {"text after the JSON", json + "}", false, 1, "Text after the glTF JSON!"},
        {"a cut binary container", glb(json, bin).substr(0, 60), true, 1, "cut short"},
        {"integers that are not normalized", edited(json.rfind("\"componentType\":5126"), 20, "\"componentType\":5125"),
         false, 0, "curves are sampled as straight lines between their keys"},
    };
    for (const auto& c : cases) {
        const fs::path in = scratch.write(std::string("in/hostile") + (c.binary ? ".glb" : ".gltf"), c.file);
        const run_s result = convert({in.string(), (scratch.path() / "hostile.lws").string()});
        EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << c.what << ": " << result.err;
        fs::remove(in);
    }
}

TEST_F(kesto_convert_scene, a_skinned_mesh_comes_across_in_its_rest_pose_with_a_warning_naming_it)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    const run_s result =
        convert({shared_test_data("scenes/simple_skin.gltf").string(), (scratch.path() / "skin.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("warning: skinned meshes"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("in their rest pose"), std::string::npos) << result.err;
}

// An FBX scene with pivots and a mirroring transform among its nodes: played as a scene, it shows the
// same picture as the single object in which the library applied every node's transform.
TEST_F(kesto_convert_scene, parents_pivots_and_mirrors_place_the_objects_as_the_whole_model_has_them)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    const std::string in = shared_test_data("scenes/cubes_with_mirroring_and_pivot.fbx").string();
    run_s result = convert({in, (scratch.path() / "show" / "cubes.lws").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    result = convert({in, (scratch.path() / "show" / "whole.lwo").string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The whole model in a scene of its own under the same camera and light.
    const std::string scene = read_whole_file(scratch.path() / "show" / "cubes.lws");
    const size_t lighting = scene.find("AmbientColor");
    ASSERT_NE(lighting, std::string::npos);
    scratch.write("show/whole.lws", "LWSC\n1\n\nLoadObject whole.lwo\n" + scene.substr(lighting));

    capture("cubes", 0.05);
    fs::rename(scratch.path() / "OUT", scratch.path() / "CUBES");
    capture("whole", 0.05);
    const picture_s parts = read_png(scratch.path() / "CUBES" / "frame-000000.png"), whole = frame(0);
    ASSERT_EQ(parts.width, width);
    int shown = 0, differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::vector<int> a = parts.at(x, y), b = whole.at(x, y);
            shown += a != std::vector<int>{0, 0, 0};
            differ += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
        }
    EXPECT_GT(shown, width * height / 10);
    // Edges may fall on the other side of a pixel centre.
    EXPECT_LT(differ, width * height / 200) << shown;
}

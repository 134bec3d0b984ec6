// The 3D Studio reader: chunks, materials, triangle objects and lights as plain records, its
// reports, and the shared real files against a separate count of their chunks.
#include "assets/studio_reader.h"
#include "tests/assets/studio_bytes.h"
#include "tests/assets/studio_chunk_count.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

using namespace studio_bytes;

namespace {

// Passes the length along with the data, since these files are full of zero bytes. The name is
// what most reports carry.
studio_file_s read(const std::string& bytes, const char* name = "test.3ds")
{
    return read_studio_file(name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Three points, so face corners 0 to 2 are valid and 3 is the first that is not.
const std::string triangle = points({0, 0, 0, 1, 0, 0, 0, 1, 0});

}  // namespace

TEST(studio_reader, the_shared_files_hold_what_a_separate_count_of_their_chunks_finds)
{
    // The shared files may be absent from a checkout, so their absence skips the test instead of
    // failing it.
    if (!have_shared_test_data())
        GTEST_SKIP() << "../shared/testdata is absent";
    for (const char* name : {"CameraRollAnim.3ds", "RotatingCube.3DS", "cube_with_diffuse_texture.3DS",
                             "cubes_with_alpha.3DS", "test1.3ds"}) {
        const std::string bytes = read_whole_file(shared_test_data(std::string("3ds/") + name));
        ASSERT_TRUE(is_3ds_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        chunk_count_s count;
        // The walk starts at the outermost chunk with no object name; each named object supplies
        // its own on the way down.
        count_chunks(bytes, 0, bytes.size(), count, "");
        const studio_file_s got = read(bytes, name);

        // This has to come before the loop, because looking up an unknown name in the map adds an
        // entry and would change its size. In the loop such a name shows up as a count of 0.
        ASSERT_EQ(got.meshes.size(), count.objects.size()) << name;
        // Starting from the infinities lets the first point set both bounds, just as the separate
        // count does, so the two sides begin alike.
        float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const studio_mesh_s& mesh : got.meshes) {
            EXPECT_EQ(static_cast<int>(mesh.points.size()), count.objects[mesh.name].first) << mesh.name;
            EXPECT_EQ(static_cast<int>(mesh.faces.size()), count.objects[mesh.name].second) << mesh.name;
            for (const vec3_c& p : mesh.points) {
                const float file_axes[3] = {p.x, p.z, p.y};  // the file's z is up
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::min(low[axis], file_axes[axis]);
                    high[axis] = std::max(high[axis], file_axes[axis]);
                }
            }
            for (const studio_face_s& face : mesh.faces)
                EXPECT_LT(static_cast<size_t>(face.material), got.materials.size());
        }
        // The bounds are compared exactly, because swapping axes moves the values without any
        // arithmetic that could round them.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(low[axis], count.low[axis]) << name;
            EXPECT_EQ(high[axis], count.high[axis]) << name;
        }
        // Every block's material, once, plus "Default" where faces named none.
        std::vector<std::string> names;
        // "Default" is left out only when the file has no block of that name. If it has one, the
        // name is expected on both sides.
        for (const studio_material_s& m : got.materials)
            if (m.name != "Default" || std::count(count.materials.begin(), count.materials.end(), "Default"))
                names.push_back(m.name);
        // A repeated block changes the material it names instead of adding another, so repeats are
        // removed from the count. unique drops only neighbours, hence the sort before it.
        std::sort(count.materials.begin(), count.materials.end());
        count.materials.erase(std::unique(count.materials.begin(), count.materials.end()), count.materials.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, count.materials) << name;
        EXPECT_TRUE(got.lights.empty());
    }
    // The one with a texture names it; the ones with alpha have transparent materials.
    const std::string textured = read_whole_file(shared_test_data("3ds/cube_with_diffuse_texture.3DS"));
    EXPECT_EQ(read(textured).materials.at(0).color_image, "TEST.PNG");
    const studio_file_s alpha = read(read_whole_file(shared_test_data("3ds/cubes_with_alpha.3DS")));
    EXPECT_TRUE(std::any_of(alpha.materials.begin(), alpha.materials.end(),
                            [](const studio_material_s& m) { return m.transparency > 0.0f; }));
}

TEST(studio_reader, points_turn_z_up_into_y_up_and_faces_reverse_their_winding)
{
    // The file's point (1, 2, 3) must come out as (1, 3, 2). Swapping two axes mirrors the shape,
    // which would turn each face to look the other way, so the corners 0, 1, 2 come back as 2, 1,
    // 0. The texture coordinates have a count of their own, here two for three points.
    const studio_file_s got =
        read(file(object("Tri", mesh(points({1, 2, 3, 4, 5, 6, 7, 8, 9}) + faces({{0, 1, 2, 0x18}}) +
                                     chunk(0x4140, u16(2) + floats({0.25f, 0.5f, 1, 0}))))));
    ASSERT_EQ(got.meshes.size(), 1u);
    const studio_mesh_s& m = got.meshes[0];
    EXPECT_EQ(m.name, "Tri");
    EXPECT_EQ(m.points[0].x, 1.0f);
    EXPECT_EQ(m.points[0].y, 3.0f);
    EXPECT_EQ(m.points[0].z, 2.0f);
    EXPECT_EQ(m.faces[0].point[0], 2);
    EXPECT_EQ(m.faces[0].point[1], 1);
    EXPECT_EQ(m.faces[0].point[2], 0);
    EXPECT_TRUE(m.faces[0].u_wrap && m.faces[0].v_wrap);
    ASSERT_EQ(m.uvs.size(), 2u);
    EXPECT_EQ(m.uvs[0].v, 0.5f);

    // Faces that no group names are drawn with a grey, smooth "Default".
    ASSERT_EQ(got.materials.size(), 1u);
    const studio_material_s& d = got.materials[0];
    EXPECT_EQ(d.name, "Default");
    EXPECT_FLOAT_EQ(d.color.g, 178.0f / 255.0f);
    EXPECT_EQ(d.diffusion, 1.0f);
    EXPECT_FLOAT_EQ(d.specularity, 0.71f);
    EXPECT_EQ(d.glossiness, 10.0f);
    EXPECT_TRUE(d.smoothing);
    EXPECT_EQ(m.faces[0].material, 0);
}

TEST(studio_reader, material_blocks_set_what_their_chunks_say)
{
    const std::string grey = byte_color(0xA030, 128, 128, 128);
    const studio_file_s got = read(file(
        material("Shiny", byte_color(0xA020, 255, 0, 0) + percent(0xA040, 50) + percent(0xA041, 40) + grey +
                              chunk(0xA100, u16(3)) + chunk(0xA081, "") + percent(0xA050, 25)) +
        material("Mapped", byte_color(0xA020, 0, 255, 0) + texture(0xA200, "wood.png", 50) +
                               chunk(0xA33A, chunk(0xA300, text("second.png"))) + texture(0xA210, "alpha.png") +
                               byte_color(0xA030, 255, 0, 0) + percent(0xA041, 100)) +
        material("Later", texture(0xA200, "x.png", 50) + byte_color(0xA020, 0, 0, 255)) +
        material("Wire", chunk(0xA08E, "") + chunk(0xA087, f32(3.0f)) + chunk(0xA085, "") +
                             texture(0xA220, "sky.png", 30) + chunk(0xA310, "")) +
        // A colour in float form only reads as black; a linear colour gives way to a byte colour after it.
        material("Colours", chunk(0xA020, chunk(0x0010, floats({1, 1, 1}))) +
                                chunk(0xA030, chunk(0x0012, "\x10\x20\x30") + chunk(0x0011, "\x40\x40\x40")) +
                                percent(0xA041, 100)) +
        // A second block for the same name, in other letter case, changes that material.
        material("SHINY", percent(0xA084, 10) + chunk(0xA230, chunk(0xA252, u16(60))) + grey + percent(0xA041, 40))));
    // Six blocks give five materials, because "SHINY" finds "Shiny" and changes it.
    ASSERT_EQ(got.materials.size(), 5u);

    const studio_material_s& shiny = got.materials[0];
    EXPECT_EQ(shiny.glossiness, 10.0f);
    // The highlight's strength is its percentage times the brightness of its grey: 0.4 * 128 /
    // 255, about 0.2.
    EXPECT_NEAR(shiny.specularity, 0.4 * 128 / 255, 1e-6);
    EXPECT_TRUE(shiny.smoothing && shiny.double_sided);
    EXPECT_TRUE(shiny.specular_map);
    EXPECT_EQ(shiny.specular_glossiness, 10.0f);
    EXPECT_FLOAT_EQ(shiny.transparency, 0.25f);
    // The luminosity and the bump amplitude come from the 10 and the 60 in the second block, while
    // the transparency above and the red below were set by the first and are still there.
    EXPECT_FLOAT_EQ(shiny.luminosity, 0.1f);
    EXPECT_FLOAT_EQ(shiny.bump_amplitude, 0.6f);
    EXPECT_EQ(shiny.color.r, 1.0f);

    // A coloured highlight with a colour image becomes the colour.
    const studio_material_s& mapped = got.materials[1];
    // The map's percentage of 50 becomes the diffusion, since it comes after the diffuse colour.
    // The image in the second texture chunk does not replace "wood.png".
    EXPECT_FLOAT_EQ(mapped.diffusion, 0.5f);
    EXPECT_EQ(mapped.color_image, "wood.png");
    EXPECT_EQ(mapped.alpha_image, "alpha.png");
    EXPECT_TRUE(mapped.color_highlights);
    // The block's diffuse colour is green, so a red of 1 can only have come from the highlight
    // colour.
    EXPECT_EQ(mapped.color.r, 1.0f);
    EXPECT_EQ(mapped.specularity, 1.0f);
    EXPECT_FALSE(mapped.specular_map) << "not smooth";

    // The same kinds of chunk as in "Mapped" but in the other order: the 50 from the map is
    // overwritten by the colour that follows it.
    EXPECT_EQ(got.materials[2].diffusion, 1.0f) << "the diffuse colour came after the map";

    const studio_material_s& wire = got.materials[3];
    EXPECT_EQ(wire.line_thickness, 1.0f) << "absolute wire sizes are not taken";
    EXPECT_TRUE(wire.outline);
    // The strength of 30 percent stays even though the image it came with is dropped.
    EXPECT_FLOAT_EQ(wire.reflection, 0.3f);
    EXPECT_EQ(wire.reflection_image, "") << "automatic reflection forgets the image";

    const studio_material_s& colours = got.materials[4];
    EXPECT_EQ(colours.color.r + colours.color.g + colours.color.b, 0.0f);
    // The byte colour is 0x40, or 64, in each channel and the percentage is 100, so the result is
    // 64 / 255. The linear colour before it leaves no trace.
    EXPECT_NEAR(colours.specularity, 64.0 / 255.0, 1e-6);
}

TEST(studio_reader, material_groups_smoothing_and_the_first_object_that_yields)
{
    // The group lists only face 1 and spells its material "red", which must still find "Red". Face
    // 0 is in no group. The smoothing chunk holds one 32-bit mask per face, 1 and then 6.
    const std::string body =
        mesh(triangle + faces({{0, 1, 2, 0}, {2, 1, 0, 0}}, group("red", {1}) + chunk(0x4150, u32(1) + u32(6))));
    const studio_file_s got = read(file(material("Red") + object("Both", body) +
                                        // A light and then a mesh: only the light.
                                        object("Lamp", light(1, 2, 3, "") + body) +
                                        // A mesh without faces yields nothing, so the light after it counts.
                                        object("Empty", mesh(triangle) + light(0, 0, 0, ""))));
    // Three objects give a single mesh. "Lamp" holds one too, but its light comes first and ends
    // the search there.
    ASSERT_EQ(got.meshes.size(), 1u);
    const studio_mesh_s& m = got.meshes[0];
    EXPECT_EQ(m.faces[0].material, 1) << "Default, appended after Red";
    EXPECT_EQ(m.faces[1].material, 0);
    EXPECT_EQ(m.faces[0].smoothing_groups, 1u);
    EXPECT_EQ(m.faces[1].smoothing_groups, 6u);
    ASSERT_EQ(got.lights.size(), 2u);
    EXPECT_EQ(got.lights[0].name, "Lamp");
    // The light was placed at (1, 2, 3) in the file, so its height is the file's z, as with mesh
    // points.
    EXPECT_EQ(got.lights[0].position.y, 3.0f);
    EXPECT_EQ(got.lights[1].name, "Empty");
}

TEST(studio_reader, lights_read_colour_spot_switches_and_multiplier)
{
    // The colour's length is given explicitly because its last byte is zero and would otherwise
    // end the string. Both lights carry a multiplier of 2, so the second shows what switching off
    // does to it.
    const studio_file_s got = read(file(
        object("Spot", light(0, 0, 0,
                             chunk(0x0011, std::string("\xff\x80\x00", 3)) +
                                 chunk(0x4610, floats({0, 10, 10, 20, 30}) + chunk(0x4656, f32(45))) +
                                 chunk(0x465A, f32(0.5f)) + chunk(0x465B, f32(2)))) +
        object("Off", light(0, 0, 0, chunk(0x0010, floats({1, 1, 1})) + chunk(0x4620, "") + chunk(0x465B, f32(2))))));
    ASSERT_EQ(got.lights.size(), 2u);
    const studio_light_s& spot = got.lights[0];
    EXPECT_EQ(spot.color.r, 1.0f);
    EXPECT_FLOAT_EQ(spot.color.g, 128.0f / 255.0f);
    EXPECT_TRUE(spot.spot);
    EXPECT_EQ(spot.intensity, 2.0f);
    EXPECT_EQ(spot.flare_intensity, 0.5f);
    // Target (0, 10, 10) in the file is (0, 10, 10) up and ahead: 45 degrees up (pitch counts
    // downward), straight ahead.
    EXPECT_FLOAT_EQ(spot.heading, 0.0f);
    EXPECT_FLOAT_EQ(spot.pitch, -std::numbers::pi_v<float> / 4);
    // The roll of 45 degrees in the file comes back in radians with its sign turned.
    EXPECT_FLOAT_EQ(spot.bank, -std::numbers::pi_v<float> / 4);
    // The last two floats of the spot chunk are 20 and 30. The cone takes the 30, and the edge is
    // the difference between them, 30 - 20 = 10.
    EXPECT_FLOAT_EQ(spot.cone_angle, 30 * std::numbers::pi_v<float> / 180);
    EXPECT_FLOAT_EQ(spot.edge_angle, 10 * std::numbers::pi_v<float> / 180);

    const studio_light_s& off = got.lights[1];
    EXPECT_TRUE(off.off && !off.spot);
    // Being switched off wins over the multiplier of 2. The colour in float form is taken here,
    // although a material's diffuse colour in that form reads as black.
    EXPECT_EQ(off.intensity, 0.0f);
    EXPECT_EQ(off.color.b, 1.0f);
}

TEST(studio_reader, bad_files_end_in_their_reports)
{
    const std::string tri = mesh(triangle + faces({{0, 1, 2, 0}}));
    // The second column is the name the report must carry. It is the file's name except for a
    // missing material, where the report names the material. The last two cases sit just past the
    // limit: face 1 where only face 0 exists, and point 3 where the points end at 2.
    const struct {
        std::string bytes;
        const char* object;
        const char* message;
    } cases[] = {
        {chunk(0x4D4D, chunk(0x0002, u32(2))), "bad.3ds", "Invalid file version!"},
        {chunk(0x4D4D, chunk(0x3D3D, chunk(0x3D3E, u32(4)))), "bad.3ds", "Invalid file version!"},
        // A chunk running past its parent, one shorter than its header, values and arrays cut short.
        {chunk(0x4D4D, u16(0x3D3D) + u32(100)), "bad.3ds", "Unexpected end of file!"},
        {chunk(0x4D4D, u16(0x3D3D) + u32(5)), "bad.3ds", "Unexpected end of file!"},
        {chunk(0x4D4D, chunk(0x0002, "\x03")), "bad.3ds", "Unexpected end of file!"},
        {file(object("Cut", mesh(chunk(0x4110, u16(2) + floats({1, 2, 3}))))), "bad.3ds", "Unexpected end of file!"},
        {file(object("Cut", mesh(triangle + chunk(0x4120, u16(2) + u32(0) + u32(0))))), "bad.3ds",
         "Unexpected end of file!"},
        {file(object("Cut", mesh(triangle + faces({{0, 1, 2, 0}}, chunk(0x4150, ""))))), "bad.3ds",
         "Unexpected end of file!"},
        {file(object("Cut", light(0, 0, 0, chunk(0x4610, floats({1, 2, 3, 4}))))), "bad.3ds",
         "Unexpected end of file!"},
        {file(chunk(0x4000, "no end")), "bad.3ds", "Unexpected end of file!"},
        {file(material("M", chunk(0xA020, chunk(0x0011, "\x01\x02")))), "bad.3ds", "Unexpected end of file!"},
        {file(object("T", mesh(triangle + faces({{0, 1, 2, 0}}, group("Nowhere", {0}))))), "Nowhere",
         "Material does not exist!"},
        {file(material("M") + object("T", mesh(triangle + faces({{0, 1, 2, 0}}, group("m", {1}))))), "bad.3ds",
         "Face does not exist!"},
        {file(object("T", mesh(triangle + faces({{0, 1, 3, 0}})))), "bad.3ds", "Point does not exist!"},
    };
    for (const auto& c : cases) {
        // The bytes are printed in escaped form, since they contain zeros and other characters
        // that would not show in a failure message.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_FATAL(read(c.bytes, "bad.3ds"), "Z3N", c.object, c.message);
    }

    // Chunks the reader does not know are stepped over; only the first main chunk is read.
    const std::string unknown = chunk(0x1234, "whatever") + chunk(0xB000, chunk(0xB002, "keyframes"));
    // The first main chunk has no version chunk at all and is still accepted. The second holds
    // version 9, so reading it would bring in a version that the first never mentions.
    const studio_file_s got =
        read(chunk(0x0001, "x") + chunk(0x4D4D, unknown + chunk(0x3D3D, unknown + object("T", tri))) +
             chunk(0x4D4D, chunk(0x0002, u32(9))));
    EXPECT_EQ(got.meshes.size(), 1u);

    const auto detects = [](const std::string& bytes) {
        return is_3ds_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    // A bare six-byte header is enough to be recognised. The next case has the right id but only
    // five bytes, and the last has the full length with an id one too low.
    EXPECT_TRUE(detects(chunk(0x4D4D, "")));
    EXPECT_FALSE(detects(u16(0x4D4D) + "123"));
    EXPECT_FALSE(detects(chunk(0x4D4C, "")));
}

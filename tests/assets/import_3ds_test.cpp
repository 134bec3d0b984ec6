// The 3D Studio importer: meshes with their elements, normals and texture coordinates, lights and
// their flares, from small files we build and from the shared real files.
#include "assets/import_3ds.h"
#include "assets/import_target.h"
#include "assets/mesh.h"
#include "assets/tri_mesh.h"
#include "core/error.h"
#include "fshell/dir_access.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "render/texture.h"
#include "scene/light.h"
#include "tests/assets/recording_renderer.h"
#include "tests/assets/studio_bytes.h"
#include "tests/assets/studio_chunk_count.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace studio_bytes;

namespace {

// Stands in for the scene: it takes ownership of whatever the importer hands over and keeps it in
// order of arrival, so the tests can compare by index.
class recording_target_c : public import_target_i {
public:
    struct flare_s {
        std::string name;
        // Not owned. The address can be compared with that of a recorded light, because lights
        // holds pointers and its growth does not move the lights themselves.
        light_c* light;
        std::unique_ptr<static_map_c> texture;
        float intensity;
    };

    void add_object(std::unique_ptr<object_c> object) override { objects.push_back(std::move(object)); }
    void add_light(std::unique_ptr<light_c> light) override { lights.push_back(std::move(light)); }
    void add_light_flare(const char* name, light_c& light, std::unique_ptr<static_map_c> texture,
                         float intensity) override
    {
        flares.push_back({name, &light, std::move(texture), intensity});
    }
    // The importer asks for this size when it makes a flare picture; the lights test finds the 32
    // again as the width of the texture.
    int32_t flare_size() const override { return 32; }

    // A missing index or an object that is no mesh throws here, which fails the test instead of
    // reading through a bad pointer.
    mesh_c& mesh(size_t i) const { return dynamic_cast<mesh_c&>(*objects.at(i)); }

    std::vector<std::unique_ptr<object_c>> objects;
    std::vector<std::unique_ptr<light_c>> lights;
    // Declared last and so destroyed first, while the lights that the flares point at still exist.
    std::vector<flare_s> flares;
};

// A texture cache whose textures are sizes without pixels, so each entry holds a texture of its own.
class texture_counter_c : public recording_renderer_c {
public:
    struct texture_s : texture_c {
        // Only the width survives from the picture, which is enough to tell what size was asked
        // for.
        explicit texture_s(const image_c& image) : side(image.width) {}
        void bind() const override {}
        bool has_alpha() const override { return false; }
        int32_t width() const override { return side; }
        int32_t height() const override { return side; }
        int32_t bits() const override { return 24; }
        size_t memory_size() const override { return 0; }
        int32_t side;
    };
    // The name and the options are ignored here; the tests read them from the names of the cache
    // entries instead.
    std::unique_ptr<texture_c> create_texture(const char*, const image_c& image, bool, bool, bool) override
    {
        return std::make_unique<texture_s>(image);
    }
};

// A null cache means an import without textures. The name matters beyond messages: the maps of a
// material are looked up relative to its directory.
void import(const std::string& bytes, recording_target_c& target, renderer_c* textures = nullptr,
            const char* name = "test.3ds")
{
    import_3ds_c importer(name, textures, target);
    importer.read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Opaque elements come before translucent ones. An element that is not a triangle mesh would
// appear as null, so the callers here use it only on objects made of triangles.
std::vector<const tri_mesh_c*> elements(const mesh_c& mesh)
{
    std::vector<const tri_mesh_c*> found;
    for (const dl_list_c<element_c>* list : {&mesh.opaque_elements, &mesh.translucent_elements})
        for (const element_c& element : *list)
            found.push_back(dynamic_cast<const tri_mesh_c*>(&element));
    return found;
}

void expect_near(const vec3_c& a, const vec3_c& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Two faces on the file's ground plane folded along the edge from point 0 to point 1: one flat,
// one standing up, so their normals differ.
std::string folded(uint32_t first_groups, uint32_t second_groups, const std::string& material_name)
{
    // Points 1, 2 and 3 lie one unit along the file's x, y and z. Face (0, 1, 2) then has the
    // file's +z as normal, and (1, 0, 3) has the file's +y. Chunk 0x4150 carries one 32-bit mask
    // for each face, in face order.
    return object("Fold",
                  mesh(points({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}) +
                       faces({{0, 1, 2, 0}, {1, 0, 3, 0}},
                             group(material_name, {0, 1}) + chunk(0x4150, u32(first_groups) + u32(second_groups)))));
}

}  // namespace

TEST(import_3ds, the_shared_files_give_the_faces_materials_and_box_their_chunks_say)
{
    if (!have_shared_test_data())
        GTEST_SKIP() << "../shared/testdata is absent";
    for (const char* name : {"CameraRollAnim.3ds", "RotatingCube.3DS", "cube_with_diffuse_texture.3DS",
                             "cubes_with_alpha.3DS", "test1.3ds"}) {
        SCOPED_TRACE(name);
        const std::string bytes = read_whole_file(shared_test_data(std::string("3ds/") + name));
        // The expected numbers come from a separate walk over the same bytes, so the importer is
        // not compared with itself.
        chunk_count_s count;
        count_chunks(bytes, 0, bytes.size(), count, "");
        recording_target_c target;
        import(bytes, target, nullptr, name);
        ASSERT_EQ(target.objects.size(), count.objects.size());
        // Starting from the infinities lets the first box replace both corners, whatever the sign
        // of its coordinates.
        vec3_c low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
        for (size_t i = 0; i < target.objects.size(); ++i) {
            const mesh_c& mesh = target.mesh(i);
            const std::string object = mesh.name.c_str();
            EXPECT_EQ(mesh.face_count(), count.objects[object].second) << object;
            // One element per material group with faces, and "Default" for faces in none.
            int grouped = 0, materials = 0;
            // A group may list no faces at all; it then yields no element and must not be counted.
            for (const auto& [group, faces] : count.groups[object]) {
                grouped += faces;
                materials += faces > 0;
            }
            // The comparison adds one when some faces are in no group. With 12 faces and groups of
            // 8 and 0, that is 1 + 1 = 2 elements.
            EXPECT_EQ(mesh.material_count(), materials + (grouped < count.objects[object].second)) << object;
            const vec3_c box_low = mesh.min_corner(), box_high = mesh.max_corner();
            low = {std::min(low.x, box_low.x), std::min(low.y, box_low.y), std::min(low.z, box_low.z)};
            high = {std::max(high.x, box_high.x), std::max(high.y, box_high.y), std::max(high.z, box_high.z)};
        }
        // The file's z is the engine's y.
        EXPECT_EQ(low.x, count.low[0]);
        EXPECT_EQ(low.y, count.low[2]);
        EXPECT_EQ(low.z, count.low[1]);
        EXPECT_EQ(high.x, count.high[0]);
        EXPECT_EQ(high.y, count.high[2]);
        EXPECT_EQ(high.z, count.high[1]);
    }
}

TEST(import_3ds, smoothing_groups_share_normals_where_the_material_smooths)
{
    // The file's ground plane faces the engine's +y; the standing face the engine's +z.
    const vec3_c flat{0, 1, 0}, standing{0, 0, 1};
    // Two faces smooth together when their masks share a bit: 1 and 1 do, 1 and 2 do not, and 0 is
    // in no group, so two zeros stay apart as well. The shared normal is (0, 1, 0) + (0, 0, 1)
    // brought to length one, hence 0.7071 twice. The last row expects zero normals, as its
    // material does not smooth.
    const struct {
        uint32_t first, second;
        bool smooth;
        vec3_c shared_first, shared_second;  // corner normals on the shared edge
    } cases[] = {
        {1, 1, true, {0, 0.70710677f, 0.70710677f}, {0, 0.70710677f, 0.70710677f}},
        {1, 2, true, flat, standing},
        {0, 0, true, flat, standing},
        {1, 1, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Shading value 3 smooths and 1 does not. The group asks for "mat" while the material is
        // called "Mat", so the lookup must ignore letter case.
        const std::string shading = c.smooth ? chunk(0xA100, u16(3)) : chunk(0xA100, u16(1));
        recording_target_c target;
        import(file(material("Mat", byte_color(0xA020, 255, 255, 255) + shading) + folded(c.first, c.second, "mat")),
               target);
        ASSERT_EQ(target.objects.size(), 1u);
        const tri_mesh_c& element = *elements(target.mesh(0)).at(0);
        ASSERT_EQ(element.triangle_count, 2u);
        const vec3_c* points = target.mesh(0).points.get();
        // The normals of the faces themselves stay as they are in each case; only those of the
        // corners depend on smoothing.
        expect_near(element.triangles[0].normal, flat);
        expect_near(element.triangles[1].normal, standing);
        // Only points 0 and 1 lie on the fold. Points 2 and 3 belong to one face each and have
        // nothing to share.
        for (uint32_t t = 0; t < 2; ++t)
            for (const vertex_c* v : element.triangles[t].vertex)
                if (v->point == &points[0] || v->point == &points[1])
                    expect_near(v->normal, t == 0 ? c.shared_first : c.shared_second);
    }
}

TEST(import_3ds, corners_reverse_and_texture_coordinates_unwrap_scale_and_offset)
{
    // The pairs are u and v of points 0, 1 and 2. The values of u lie on both sides of the seam,
    // so a face that wraps has to bring them together.
    const std::string uvs = chunk(0x4140, u16(3) + floats({0.05f, 1, 0.95f, 0, 0.9f, 0.5f}));
    const std::string scaled =
        material("Scaled", chunk(0xA200, chunk(0xA354, f32(2)) + chunk(0xA356, f32(4)) + chunk(0xA358, f32(0.25f))));
    // Both objects have the same points and coordinates. They differ in the order of the corners,
    // in the face's last number, which is 0x08 for the one that wraps and 0 for the other, and in
    // the material.
    recording_target_c target;
    import(file(scaled +
                object("Wrapped", mesh(points({1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                                       faces(
                                           {{ 2,
                                              1,
                                              0,
                                              0x08 }}) +
                                       uvs)) +
                object("Plain", mesh(points({1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                                     faces({{ 0,
                                              1,
                                              2,
                                              0 }},
                                           group("Scaled", {0})) +
                                     uvs))),
           target);
    ASSERT_EQ(target.objects.size(), 2u);
    // File corners (2, 1, 0) are stored (0, 1, 2): u 0.05, 0.95, 0.9 unwrap to 0.05, -0.05, -0.1.
    const tri_mesh_c& wrapped = *elements(target.mesh(0)).at(0);
    // This object has no material group, so its face goes to the default element.
    EXPECT_STREQ(wrapped.name.c_str(), "Default");
    const triangle_c& t = wrapped.triangles[0];
    // Point 0 is (1, 2, 3) in the file and becomes (1, 3, 2), with y and z exchanged.
    EXPECT_EQ(t.vertex[0]->point->y, 3.0f);
    EXPECT_EQ(t.vertex[0]->point->z, 2.0f);
    EXPECT_NEAR(t.vertex[0]->u, 0.05f, 1e-6f);
    EXPECT_NEAR(t.vertex[1]->u, -0.05f, 1e-6f);
    EXPECT_NEAR(t.vertex[2]->u, -0.1f, 1e-6f);
    EXPECT_NEAR(t.vertex[0]->v, 0.0f, 1e-6f) << "v counts from the bottom";

    // With u scale 2, v scale 4 and u offset 0.25 (flat faces are turned longest edge first: corners
    // are found by their points).
    const mesh_c& plain = target.mesh(1);
    const triangle_c& s = elements(plain).at(0)->triangles[0];
    // Falls back to corner 0 for a point that is not found, so a mistake shows as a wrong
    // coordinate and not as a null pointer.
    const auto on = [&](uint32_t point) -> const vertex_c* {
        for (const vertex_c* v : s.vertex)
            if (v->point == &plain.points[point])
                return v;
        return s.vertex[0];
    };
    // Scaling works around the middle of the picture, moved by the offset: 0.5 + 0.25 = 0.75. For
    // u = 0.9 that is 0.15 / 2 + 0.5 = 0.575, which also shows that this face did not unwrap 0.9
    // to -0.1.
    EXPECT_NEAR(on(2)->u, (0.9f - 0.75f) / 2 + 0.5f, 1e-6f);
    EXPECT_NEAR(on(0)->u, (0.05f - 0.75f) / 2 + 0.5f, 1e-6f);
    EXPECT_NEAR(on(0)->v, 0.5f - 0.5f / 4, 1e-6f) << "v = 1 maps to 0.5 - 0.5 / v scale";
}

TEST(import_3ds, lights_and_the_flares_of_coloured_lights_that_are_on)
{
    // Declared before the target, because the recorded flares hold maps whose textures belong to
    // this cache.
    texture_counter_c textures;
    // Long enough to overflow the flare's name: of 100 letters and ".Flare" only the first 79
    // characters remain, so the ending is lost.
    const std::string long_name(100, 'L');
    // The four lights give their colour as three bytes or as floats, which are 0 to 1 but may lie
    // outside. "Off" differs from a coloured light that is on by its empty chunk 0x4620.
    recording_target_c target;
    import(
        file(object("White", light(1, 2, 3, chunk(0x0011, std::string("\xff\xff\xff", 3)) + chunk(0x465A, f32(0.5f)))) +
             object("Black", light(0, 0, 0, chunk(0x0010, floats({0, 0, 0})))) +
             object("Off", light(0, 0, 0, chunk(0x0010, floats({1, 0.5f, 0})) + chunk(0x4620, ""))) +
             object(long_name,
                    light(0, 0, 0, chunk(0x0010, floats({0.5f, 2, -1})) + chunk(0x4610, floats({0, 10, 0, 20, 30}))))),
        target, &textures);
    ASSERT_EQ(target.lights.size(), 4u);
    const light_c& white = *target.lights[0];
    EXPECT_EQ(white.light_flags & light_types, light_point);
    // The file's z, 3, arrives as the engine's y.
    EXPECT_EQ(white.position.y, 3.0f);
    EXPECT_EQ(white.intensity, 1.0f);
    EXPECT_EQ(target.lights[2]->intensity, 0.0f) << "off";
    const light_c& spot = *target.lights[3];
    EXPECT_EQ(spot.light_flags & light_types, light_spot);
    // The last of the five spot values is the cone in degrees, 30, stored as about 0.5236 radians.
    // The spot looks along the file's +y, which is the engine's +z and heading zero.
    EXPECT_FLOAT_EQ(spot.cone_angle, 30 * std::numbers::pi_v<float> / 180);
    EXPECT_FLOAT_EQ(spot.rotation.heading, 0.0f);

    // The white light and the over-bright spot have flares; the black and the switched-off ones none.
    ASSERT_EQ(target.flares.size(), 2u);
    EXPECT_EQ(target.flares[0].name, "White.Flare");
    EXPECT_EQ(target.flares[0].light, &white);
    EXPECT_EQ(target.flares[0].intensity, 0.5f);
    EXPECT_EQ(target.flares[1].name, std::string(79, 'L'));
    EXPECT_EQ(target.flares[1].light, &spot);
    EXPECT_NE(target.flares[0].texture, nullptr);
    // One texture per definition: 0x7FFF00 for the spot, its channels cut to bytes at both ends.
    std::vector<std::string> keys;
    // The name of a cache entry is its whole definition. For the spot, 0.5 becomes 127 or 0x7F, 2
    // is cut to 0xFF and -1 to 0.
    for (const texture_entry_c& entry : textures.textures)
        keys.push_back(entry.name.c_str());
    ASSERT_EQ(keys.size(), 2u);
    // Finding the prefix at position 0 is a test for how the key begins; the middle of the key is
    // checked in pieces below.
    EXPECT_EQ(keys[0].rfind("FlareDef={0xFFFFFF 1.5 ", 0), 0u) << keys[0];
    EXPECT_NE(keys[0].find(" 0.18 "), std::string::npos);
    EXPECT_NE(keys[0].find(" 50 "), std::string::npos);
    EXPECT_EQ(keys[1].rfind("FlareDef={0x7FFF00 ", 0), 0u) << keys[1];
    EXPECT_EQ(target.flares[1].texture->texture->width(), 32);

    // Without a texture cache no light has a flare.
    recording_target_c bare;
    import(file(object("White", light(0, 0, 0, chunk(0x0011, std::string("\xff\xff\xff", 3))))), bare);
    EXPECT_EQ(bare.lights.size(), 1u);
    EXPECT_TRUE(bare.flares.empty());
    // The maps in the flares have to go before the cache is freed, since they refer to its
    // textures.
    target.flares.clear();
    textures.free_cache();
}

TEST(import_3ds, material_maps_are_found_beside_the_file)
{
    scratch_dir_c dir;
    // Both files hold the same picture, so the tests tell them apart by the names in the cache
    // keys.
    const std::string picture = read_whole_file(test_data("image/grey2-transparent.png"));
    dir.write("models/wood.png", picture);
    dir.write("models/sky.png", picture);
    // Not used by name afterwards, but nothing else in the test tells the importer where the
    // scratch directory is. It has to stay in scope during the import.
    const dir_access_c access(dir.path().string().c_str());
    texture_counter_c textures;
    {
        // The inner block ends the life of the meshes, and with them their use of the textures,
        // before the cache is freed.
        recording_target_c target;
        import(file(material("Wood", chunk(0xA100, u16(3)) + byte_color(0xA030, 255, 255, 255) + percent(0xA041, 50) +
                                         percent(0xA040, 50) + texture(0xA200, "wood.png") +
                                         texture(0xA210, "wood.png") + texture(0xA220, "sky.png", 40)) +
                    object("Box", mesh(points({0, 0, 0, 1, 0, 0, 0, 1, 0}) + faces({{ 0,
                                                                                      1,
                                                                                      2,
                                                                                      0 }},
                                                                                   group("wood", {0}))))),
               target, &textures, "models\\box.3ds");
        const tri_mesh_c& element = *elements(target.mesh(0)).at(0);
        EXPECT_STREQ(element.name.c_str(), "Wood");
        ASSERT_NE(element.color_map, nullptr);
        ASSERT_NE(element.specular_map, nullptr);
        ASSERT_NE(element.reflection_map, nullptr);
        EXPECT_FLOAT_EQ(element.reflection, 0.4f);
        EXPECT_FLOAT_EQ(element.specularity, 0.5f);
        std::vector<std::string> keys;
        for (const texture_entry_c& entry : textures.textures)
            keys.push_back(entry.name.c_str());
        // The file's own directory is put before each picture. The same wood.png as colour map and
        // as 0xA210 map makes one entry with an alpha part, not two entries.
        EXPECT_EQ(keys, (std::vector<std::string>{
                            "Image=\"models\\wood.png\" Alpha=\"models\\wood.png\" Invert=0 Mip=1 Filt=1 HQ=0",
                            "Glossiness=10", "Image=\"models\\sky.png\" Mip=1 Filt=1 HQ=0"}));
    }
    textures.free_cache();
}

// 65,535 faces around one point: a fan in the file's ground plane, every corner's normal the plane's,
// in time linear in the faces. With a distinct mask on every face, a corner takes only the faces of
// its own mask, and the object is named in a warning.
TEST(import_3ds, a_point_under_every_face_of_an_object_smooths_them_all)
{
    // 65,535 is the largest count the 16-bit field can hold.
    const uint16_t count = 65535, rim = 1000;
    std::string rim_points = u16(rim + 1) + floats({0, 0, 0});
    // 1000 steps of 0.00628 make 6.28, just short of a full turn, so the fan closes without
    // overlapping itself.
    for (int i = 0; i < rim; ++i)
        rim_points += floats({std::cos(0.00628f * float(i)), std::sin(0.00628f * float(i)), 0});
    const struct {
        const char* what;
        uint32_t (*mask)(uint32_t face);
        const char* warnings;
    } cases[] = {
        {"one group", [](uint32_t) { return 1u; }, ""},
        {"a distinct mask on every face", [](uint32_t f) { return f + 1; },
         "*** Z3N Warning [Fan]: Too many smoothing groups on one point!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The group's list begins with a material name and a count. The masks have no count, as
        // there is one for each face.
        std::string face_list = u16(count), indices = text("mat") + u16(count), masks;
        for (uint32_t f = 0; f < count; ++f) {
            // Point 0 is the centre. Face 999 joins rim points 1000 and 1 and closes the circle;
            // face 1000 then repeats face 0, so the fan is laid down more than 65 times.
            face_list += u16(0) + u16(uint16_t(1 + f % rim)) + u16(uint16_t(1 + (f + 1) % rim)) + u16(0);
            indices += u16(uint16_t(f));
            masks += u32(c.mask(f));
        }
        const std::string fan =
            object("Fan", mesh(chunk(0x4110, rim_points) +
                               chunk(0x4120, face_list + chunk(0x4130, indices) + chunk(0x4150, masks))));
        std::string warnings;
        // The warnings go to a local string, so the output must be set back before the string
        // dies, and before a failing assertion can leave the loop.
        set_warning_output(&warnings, nullptr, nullptr);
        recording_target_c target;
        import(file(material("Mat", byte_color(0xA020, 255, 255, 255) + chunk(0xA100, u16(3))) + fan), target);
        set_warning_output(nullptr, stderr, nullptr);
        // Comparing the whole text also proves that the warning comes once for the object, not
        // once for each point or face.
        EXPECT_EQ(warnings, c.warnings);
        ASSERT_EQ(target.objects.size(), 1u);
        const tri_mesh_c& element = *elements(target.mesh(0)).at(0);
        ASSERT_EQ(element.triangle_count, count);
        for (uint32_t v = 0; v < element.vertex_count; ++v)
            expect_near(element.vertices[v].normal, {0, 1, 0});
    }
}

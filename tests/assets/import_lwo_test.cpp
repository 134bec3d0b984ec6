// The LightWave object reader on objects made by hand: detection, every report, the surface
// sub-chunks, images through the texture cache, smoothing, and the elements it builds.
#include "assets/import_lwo.h"
#include "assets/mesh.h"
#include "assets/shading_math.h"
#include "assets/tri_mesh.h"
#include "assets/wire_mesh.h"
#include "render/image/image.h"
#include "render/texture.h"
#include "tests/assets/lwob_bytes.h"
#include "tests/assets/recording_renderer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace lwob;
using namespace std::string_literals;

namespace {

// A null result means the bytes were not taken for an object at all; damaged objects end in a
// fatal report instead. The file name passed here is the one the reports are expected to carry.
std::unique_ptr<mesh_c> load(const std::string& bytes, renderer_c* cache = nullptr)
{
    return import_lwo_c::load("object", "made.lwo", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                              cache);
}

// Every element, opaque ones first, in their order.
std::vector<element_c*> elements(const mesh_c& mesh)
{
    std::vector<element_c*> all;
    for (const dl_list_c<element_c>* list : {&mesh.opaque_elements, &mesh.translucent_elements})
        for (element_c* e = list->first(); e; e = e->next())
            all.push_back(e);
    return all;
}

// Skips line elements, which can have the same name as the triangles of their surface. The
// comparison is exact in letter case, so "Rock" and "ROCK" can be told apart. The result belongs
// to the mesh.
tri_mesh_c* triangles_of(const mesh_c& mesh, const char* name)
{
    for (element_c* e : elements(mesh))
        if (auto* t = dynamic_cast<tri_mesh_c*>(e); t && std::string(t->name.c_str()) == name)
            return t;
    return nullptr;
}

// A texture that holds nothing but whether its picture had alpha.
class fake_texture_c : public texture_c {
public:
    explicit fake_texture_c(bool alpha_) : alpha(alpha_) {}
    void bind() const override {}
    bool has_alpha() const override { return alpha; }
    int32_t width() const override { return 1; }
    int32_t height() const override { return 1; }
    int32_t bits() const override { return 32; }
    size_t memory_size() const override { return 4; }

private:
    bool alpha;
};

class texture_renderer_c : public recording_renderer_c {
public:
    // The meshes have given their references back by now.
    ~texture_renderer_c() override { purge_unreferenced(); }

    std::unique_ptr<texture_c> create_texture(const char*, const image_c& image, bool, bool, bool) override
    {
        // A depth of 32 with either sign counts as a picture with alpha.
        return std::make_unique<fake_texture_c>(image.depth == 32 || image.depth == -32);
    }

    // Looks for the exact key, so a test states the picture and its options in one string.
    bool has_key(const std::string& key) const
    {
        for (const texture_entry_c* e = textures.first(); e; e = e->next())
            if (key == e->name.c_str())
                return true;
        return false;
    }
};

const std::string three_points = chunk("PNTS", floats({0, 0, 0, 1, 0, 0, 0, 1, 0}));
// The surface list comes first because polygons name their surface by its place in this list.
const std::string stone = chunk("SRFS", name("Stone"));
// A polygon is its number of points, the points counted from 0, and the surface counted from 1.
// This one uses points 0, 1 and 2 and the first surface.
const std::string one_triangle = chunk("POLS", u16s({3, 0, 1, 2, 1}));

// The triangle of `three_points` in the surface "Stone" with these sub-chunks.
std::string stone_triangle(const std::string& subchunks)
{
    // The pieces stand in the order the reader needs: names, points, polygons, and then the
    // settings of the surface.
    return form(stone + three_points + one_triangle + surface("Stone", subchunks));
}

}  // namespace

TEST(import_lwo, detection_looks_at_the_header_alone)
{
    const std::string good = stone_triangle("");
    EXPECT_TRUE(import_lwo_c::detect(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
    EXPECT_NE(load(good), nullptr);
    struct {
        const char* what;
        std::string bytes;
        bool detected;
    } const cases[] = {
        {"header only, length ignored", "FORM\xff\xff\xff\xffLWOB", true},
        {"eleven bytes", "FORM\0\0\0\4LWO", false},
        {"a newer object", "FORM\0\0\0\4LWO2", false},
        {"another form", "FORM\0\0\0\4ILBM", false},
        {"no form", "MROF\0\0\0\4LWOB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(import_lwo_c::detect(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), c.detected);
        if (!c.detected) {
            // Bytes that are not recognised give no mesh and no fatal report.
            EXPECT_EQ(load(bytes), nullptr);
        }
    }
}

TEST(import_lwo, every_failure_is_its_report)
{
    const std::string full = stone_triangle("");
    const std::string planar = sub("CTEX", name("Planar Image Map"));
    // With three points and one surface name, valid points are 0 to 2 and the only valid surface
    // is 1. That is why point 3, point 9, surface 0 and surface 2 each lead to a report. Dropping
    // two bytes of the whole file leaves the length in its header too large by two.
    struct {
        const char* what;
        std::string bytes;
        // The name the report carries: the file for damage to the structure, points or polygons,
        // and the surface for trouble inside its settings.
        const char* object;
        const char* message;
    } const cases[] = {
        {"form longer than the file", full.substr(0, full.size() - 2), "made.lwo", "Unexpected end of file!"},
        {"chunk longer than the form", form(stone + "PNTS" + u32(40) + floats({0, 0, 0})), "made.lwo",
         "Unexpected end of file!"},
        {"sub-chunk longer than its surface", stone_triangle("COLR" + u16s({40}) + "abcd"), "made.lwo",
         "Unexpected end of file!"},
        {"sub-chunk too short for its value", stone_triangle(sub("SPEC", "\x01")), "made.lwo",
         "Unexpected end of file!"},
        {"surface name without its end", form(stone + three_points + one_triangle + chunk("SURF", "Stone")), "made.lwo",
         "Unexpected end of file!"},
        {"surface name without its pad", form(chunk("SRFS", name("Ston")) + three_points + chunk("SURF", "Ston\0"s)),
         "made.lwo", "Unexpected end of file!"},
        {"polygon past its chunk", form(stone + three_points + chunk("POLS", u16s({3, 0, 1}))), "made.lwo",
         "Unexpected end of file!"},
        {"one-point polygon", form(stone + three_points + chunk("POLS", u16s({1, 0, 1}))), "made.lwo",
         "Free points not supported!"},
        {"quadrilateral", form(stone + three_points + chunk("POLS", u16s({4, 0, 1, 2, 0, 1}))), "made.lwo",
         "Polygons not supported!"},
        {"polygon without points", form(stone + three_points + chunk("POLS", u16s({0, 1}))), "made.lwo",
         "Polygons not supported!"},
        {"detail polygon", form(stone + three_points + chunk("POLS", u16s({3, 0, 1, 2, 0xFFFF}))), "made.lwo",
         "Detail polygons not supported!"},
        {"surface 0", form(stone + three_points + chunk("POLS", u16s({3, 0, 1, 2, 0}))), "made.lwo",
         "Material does not exist!"},
        {"surface beyond the list", form(stone + three_points + chunk("POLS", u16s({2, 0, 1, 2}))), "made.lwo",
         "Material does not exist!"},
        {"polygons before the surface list", form(three_points + one_triangle + stone), "made.lwo",
         "Material does not exist!"},
        {"SURF of a name not in the list", form(stone + three_points + one_triangle + surface("Sand", "")), "Sand",
         "Material does not exist!"},
        {"unknown projection", stone_triangle(sub("CTEX", name("Fractal Noise"))), "Stone", "Unsupported map type!"},
        {"colour texture flags without an axis", stone_triangle(planar + sub("TFLG", u16s({0x20}))), "Stone",
         "Invalid axis!"},
        {"triangle corner beyond the points", form(stone + three_points + chunk("POLS", u16s({3, 0, 1, 3, 1}))),
         "made.lwo", "Point does not exist!"},
        {"line end beyond the points", form(stone + three_points + chunk("POLS", u16s({2, 0, 9, 1}))), "made.lwo",
         "Point does not exist!"},
        {"only a surface list", form(stone), "made.lwo", "List of points not found!"},
        {"an empty point list", form(stone + chunk("PNTS", "") + one_triangle), "made.lwo",
         "List of points not found!"},
        {"points without polygons", form(stone + three_points), "made.lwo", "List of polygons not found!"},
        {"an empty polygon list", form(stone + three_points + chunk("POLS", "")), "made.lwo",
         "List of polygons not found!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FATAL(load(c.bytes), "Z3N", c.object, c.message);
    }
    // Texture flags outside the colour texture need no axis.
    EXPECT_NE(load(stone_triangle(sub("TTEX", name("Planar Image Map")) + sub("TFLG", u16s({0x20})))), nullptr);
}

TEST(import_lwo, surface_sub_chunks_set_the_material)
{
    // Integer amounts count 256 as one, so 64, 192, 128, 32 and 16 become 0.25, 0.75, 0.5, 0.125
    // and 1/16. The order counts for TAMP: the 7 comes before any bump texture and is dropped, the
    // 2.5 after BTEX is kept. The unknown XXXX must be passed over by its length without
    // disturbing the rest.
    const std::string subs = sub("COLR", "\x33\x66\x99\0"s) + sub("FLAG", u16s({0x2 | 0x8 | 0x200 | 0x1000})) +
                             sub("LUMI", u16s({64})) + sub("DIFF", u16s({192})) + sub("SPEC", u16s({128})) +
                             sub("REFL", u16s({32})) + sub("TRAN", u16s({16})) + sub("GLOS", u16s({64})) +
                             sub("RSAN", floats({0.5f})) + sub("TAMP", floats({7})) + sub("BTEX", name("Bumps")) +
                             sub("TAMP", floats({2.5f})) + sub("XXXX", "skipped");
    auto mesh = load(stone_triangle(subs));
    const tri_mesh_c* e = triangles_of(*mesh, "Stone");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->color.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(e->color.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(e->color.b, 0x99 / 255.0f);
    // Outline means double-sided as well.
    EXPECT_EQ(e->flags,
              material_c::outline | material_c::double_sided | material_c::color_highlights | material_c::additive);
    EXPECT_FLOAT_EQ(e->luminosity, 0.25f);
    EXPECT_FLOAT_EQ(e->diffusion, 0.75f);
    EXPECT_FLOAT_EQ(e->specularity, 0.5f);
    EXPECT_FLOAT_EQ(e->reflection, 0.125f);
    EXPECT_FLOAT_EQ(e->transparency, 1.0f / 16);
    EXPECT_FLOAT_EQ(e->glossiness, 8.0f);
    EXPECT_FLOAT_EQ(e->seam_angle, 0.5f);
    EXPECT_FLOAT_EQ(e->bump_amplitude, 2.5f);  // only in a bump texture
    // The finished element has to land in the list for translucent drawing.
    EXPECT_EQ(mesh->translucent_elements.count(), 1);

    // The float forms replace the integer ones; FLAG 0x1 is full luminosity.
    mesh = load(stone_triangle(sub("DIFF", u16s({128})) + sub("VDIF", floats({0.3f})) + sub("VLUM", floats({0.2f})) +
                               sub("VSPC", floats({0.4f})) + sub("VRFL", floats({0.6f})) + sub("VTRN", floats({0.7f})) +
                               sub("FLAG", u16s({0x1 | 0x4 | 0x100}))));
    // Assigning the new mesh destroyed the old one with its elements, so the pointer has to be
    // looked up again.
    e = triangles_of(*mesh, "Stone");
    // DIFF alone would give 128 / 256 = 0.5; the float that follows replaces it.
    EXPECT_FLOAT_EQ(e->diffusion, 0.3f);
    EXPECT_FLOAT_EQ(e->luminosity, 1.0f);
    EXPECT_FLOAT_EQ(e->specularity, 0.4f);
    EXPECT_FLOAT_EQ(e->reflection, 0.6f);
    EXPECT_FLOAT_EQ(e->transparency, 0.7f);
    // Bit 0x1 has gone into the luminosity and leaves no flag of its own behind.
    EXPECT_EQ(e->flags, material_c::smoothing | material_c::double_sided);
}

TEST(import_lwo, surfaces_by_name)
{
    // "Default" starts light grey and fully diffuse; others black and without diffusion.
    const std::string two = chunk("POLS", u16s({3, 0, 1, 2, 1, 3, 0, 2, 1, 2}));
    // There are no SURF chunks here, so what the elements hold are purely the starting values that
    // go with their names.
    auto mesh = load(form(chunk("SRFS", name("Default") + name("Other")) + three_points + two));
    EXPECT_FLOAT_EQ(triangles_of(*mesh, "Default")->color.g, 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(triangles_of(*mesh, "Default")->diffusion, 1.0f);
    EXPECT_FLOAT_EQ(triangles_of(*mesh, "Other")->color.g, 0.0f);
    EXPECT_FLOAT_EQ(triangles_of(*mesh, "Other")->diffusion, 0.0f);

    // Of two names that differ only in letter case, either form sets the first.
    mesh = load(form(chunk("SRFS", name("Rock") + name("ROCK")) + three_points + two +
                     surface("rOCK", sub("COLR", "\xff\0\0\0"s))));
    // "rOCK" equals neither name exactly, and the first match in list order takes the colour while
    // the second stays black.
    EXPECT_FLOAT_EQ(triangles_of(*mesh, "Rock")->color.r, 1.0f);
    EXPECT_FLOAT_EQ(triangles_of(*mesh, "ROCK")->color.r, 0.0f);
}

TEST(import_lwo, texture_coordinates_follow_the_colour_texture)
{
    // A planar map along z sized 1, 2, 4 (× 1.01); what follows a transparency texture is ignored.
    const std::string points = chunk("PNTS", floats({1.01f, 0, 0, 0, 2.02f, 0, 0, 0, 0}));
    // The size and centre after TTEX belong to the transparency texture. If they replaced those of
    // the colour texture, all the coordinates below would change.
    const std::string planar = sub("CTEX", name("Planar Image Map")) + sub("TFLG", u16s({0x4})) +
                               sub("TSIZ", floats({1, 2, 4})) + sub("TCTR", floats({0, 0, 0})) +
                               sub("TTEX", name("Planar Image Map")) + sub("TSIZ", floats({100, 100, 100})) +
                               sub("TCTR", floats({5, 5, 5}));
    auto mesh = load(form(stone + points + one_triangle + surface("Stone", planar)));
    const tri_mesh_c* e = triangles_of(*mesh, "Stone");
    ASSERT_EQ(e->vertex_count, 3u);
    // By point, not by vertex. Point 0 has x = 1.01 over a size of 1.01, so u = 1 + 0.5. Point 1
    // has y = 2.02 over a size of 2.02 and v runs downwards, so v = 0.5 - 1 = -0.5.
    const float expected[3][2] = {{1.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    for (uint32_t i = 0; i < 3; ++i) {
        // The order of the vertices is not fixed by the file, so the distance from the start of
        // the mesh's points tells which point a vertex uses.
        const size_t point = e->vertices[i].point - mesh->points.get();
        EXPECT_FLOAT_EQ(e->vertices[i].u, expected[point][0]) << point;
        EXPECT_FLOAT_EQ(e->vertices[i].v, expected[point][1]) << point;
    }

    // The wraps are taken in any texture: a cylinder around y wrapped three times, the point at
    // (1, 0, 0) a quarter turn round.
    const std::string cylinder = sub("CTEX", name("Cylindrical Image Map")) + sub("TFLG", u16s({0x2})) +
                                 sub("TSIZ", floats({1, 1, 1})) + sub("TFP0", floats({2})) +
                                 sub("TTEX", name("Planar Image Map")) + sub("TFP0", floats({3}));
    mesh = load(form(stone + chunk("PNTS", floats({1, 0, 0, 1, 1, 0, 1, 1, 0.1f})) + one_triangle +
                     surface("Stone", cylinder)));
    e = triangles_of(*mesh, "Stone");
    for (uint32_t i = 0; i < e->vertex_count; ++i)
        if (e->vertices[i].point == &mesh->points[0]) {
            // The point lies at 0.75 of the turn. The later count of 3 stands although it follows
            // TTEX, giving 2.25; the 2 given with CTEX would have made it 1.5.
            EXPECT_FLOAT_EQ(e->vertices[i].u, 0.75f * 3);
        }

    // Without a colour texture every vertex has u = v = 0, so a flat square's corners merge by
    // point and normal alone.
    mesh = load(form(stone + chunk("PNTS", floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})) +
                     chunk("POLS", u16s({3, 0, 1, 2, 1, 3, 0, 2, 3, 1})) + surface("Stone", sub("FLAG", u16s({0x4})))));
    e = triangles_of(*mesh, "Stone");
    // Two triangles have six corners, but both corners on the shared diagonal merge, which leaves
    // four vertices.
    EXPECT_EQ(e->vertex_count, 4u);
    for (uint32_t i = 0; i < e->vertex_count; ++i)
        EXPECT_TRUE(e->vertices[i].u == 0.0f && e->vertices[i].v == 0.0f);
}

TEST(import_lwo, images_come_from_the_texture_cache)
{
    // The surfaces name their pictures without a directory, so the test has to run inside the
    // image folder.
    const working_dir_c images(test_data("image"));
    const std::string planar = sub("CTEX", name("Planar Image Map")) + sub("TSIZ", floats({1, 1, 1}));
    // Colour and transparency use the same picture, which must end up as one texture with alpha.
    // The picture named after STEX does not exist, yet the import succeeds and no cache entry is
    // made for it.
    const std::string glass = planar + sub("TIMG", name("grey.jpg")) + sub("TFLG", u16s({0x4 | 0x20})) +
                              sub("VTRN", floats({0.5f})) + sub("TTEX", name("Planar Image Map")) +
                              sub("TIMG", name("grey.jpg")) + sub("STEX", name("Planar Image Map")) +
                              sub("TIMG", name("missing.png"));
    // A full specularity of 256 makes this surface ask for a specular map, and reflection mode 2
    // makes it take the reflection picture.
    const std::string matte = sub("FLAG", u16s({0x4})) + sub("SPEC", u16s({256})) + sub("GLOS", u16s({64})) + planar +
                              sub("TFLG", u16s({0x4})) + sub("TIMG", name("grey.jpg")) + sub("REFL", u16s({128})) +
                              sub("RFLT", u16s({2})) + sub("RIMG", name("grey.jpg"));
    // Gives the reflection picture first and "(none)" after it, and has no specularity, so none of
    // its three maps may exist.
    const std::string dull = planar + sub("TFLG", u16s({0x4})) + sub("TIMG", name("(none)")) +
                             sub("REFL", u16s({128})) + sub("RFLT", u16s({1})) + sub("RIMG", name("grey.jpg")) +
                             sub("RIMG", name("(none)"));
    // The three polygons share the same three points and differ only in their last number, the
    // surface.
    const std::string object = form(chunk("SRFS", name("Glass") + name("Matte") + name("Dull")) + three_points +
                                    chunk("POLS", u16s({3, 0, 1, 2, 1, 3, 0, 1, 2, 2, 3, 0, 1, 2, 3})) +
                                    surface("Glass", glass) + surface("Matte", matte) + surface("Dull", dull));

    // Has to outlive the meshes, which hold references to its textures; hence the declaration out
    // here and the block below.
    texture_renderer_c cache;
    {
        auto mesh = load(object, &cache);
        // Colour and transparency images: the colour map's alpha carries the transparency.
        const tri_mesh_c* g = triangles_of(*mesh, "Glass");
        // VTRN set 0.5, but it is cleared once a picture carries the transparency, or the surface
        // would be faded twice.
        EXPECT_FLOAT_EQ(g->transparency, 0.0f);
        ASSERT_NE(g->color_map, nullptr);
        EXPECT_TRUE(g->color_map->has_alpha());
        EXPECT_TRUE(g->is_translucent());
        // The inverted picture serves as alpha, since a transparency picture counts the opposite
        // way. Glass sets 0x20 in TFLG and has Filt=1 here; Matte leaves it out and has Filt=0.
        EXPECT_TRUE(cache.has_key("Image=\"grey.jpg\" Alpha=\"grey.jpg\" Invert=1 Mip=1 Filt=1 HQ=0"));

        const tri_mesh_c* m = triangles_of(*mesh, "Matte");
        ASSERT_NE(m->color_map, nullptr);
        EXPECT_FALSE(m->color_map->has_alpha());
        EXPECT_FALSE(m->is_translucent());
        EXPECT_TRUE(cache.has_key("Image=\"grey.jpg\" Mip=1 Filt=0 HQ=0"));
        EXPECT_NE(m->specular_map, nullptr);
        EXPECT_TRUE(cache.has_key("Glossiness=8"));
        EXPECT_NE(m->reflection_map, nullptr);
        EXPECT_TRUE(cache.has_key("Image=\"grey.jpg\" Mip=1 Filt=1 HQ=0"));

        // "(none)" names no image; reflection mode 1 takes no reflection map.
        const tri_mesh_c* d = triangles_of(*mesh, "Dull");
        EXPECT_EQ(d->color_map, nullptr);
        EXPECT_EQ(d->reflection_map, nullptr);
        EXPECT_EQ(d->specular_map, nullptr);
        // Four entries from one picture file: Glass's combined texture, Matte's colour map, its
        // reflection map with other options, and the generated glossiness map.
        EXPECT_EQ(cache.cache_count(), 4);
    }

    // Without specular maps in the renderer's configuration, and without a cache at all.
    cache.flags &= ~uint32_t(render_config_c::specular_maps);
    auto mesh = load(object, &cache);
    EXPECT_EQ(triangles_of(*mesh, "Matte")->specular_map, nullptr);
    mesh = load(object);
    const tri_mesh_c* g = triangles_of(*mesh, "Glass");
    EXPECT_EQ(g->color_map, nullptr);
    // Naming the transparency picture is enough to clear the amount, even when there is no cache
    // to make a texture.
    EXPECT_FLOAT_EQ(g->transparency, 0.0f);
    EXPECT_EQ(triangles_of(*mesh, "Matte")->reflection_map, nullptr);
}

TEST(import_lwo, lines_and_triangles_of_each_surface_in_order)
{
    const working_dir_c images(test_data("image"));
    // Sets everything that lines are expected to lose, so the checks below would notice if any of
    // it stayed.
    const std::string wire = sub("FLAG", u16s({0x2 | 0x4})) + sub("REFL", u16s({128})) +
                             sub("CTEX", name("Planar Image Map")) + sub("TFLG", u16s({0x4})) +
                             sub("TIMG", name("grey.jpg")) + sub("BTEX", name("Bumps")) + sub("TAMP", floats({2}));
    // The polygons are a line and a triangle of "Wire" with a triangle of "Solid" and a second
    // "Wire" line between them. The importer has to gather them by surface, and within a surface
    // by kind.
    const std::string object =
        form(chunk("SRFS", name("Wire") + name("Solid")) + chunk("PNTS", floats({1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 1, 1})) +
             chunk("POLS", u16s({2, 0, 1, 1, 3, 0, 1, 2, 2, 2, 1, 2, 1, 3, 0, 1, 2, 1})) + surface("Wire", wire));
    texture_renderer_c cache;
    auto mesh = load(object, &cache);
    const std::vector<element_c*> all = elements(*mesh);
    // Lines and triangles of one surface become separate elements, lines first, and the surfaces
    // follow the order of the list.
    ASSERT_EQ(all.size(), 3u);
    auto* lines = dynamic_cast<wire_mesh_c*>(all[0]);
    auto* wire_triangles = dynamic_cast<tri_mesh_c*>(all[1]);
    auto* solid = dynamic_cast<tri_mesh_c*>(all[2]);
    // Stops the test here if a kind is wrong, as the pointers are used without further checks.
    ASSERT_TRUE(lines && wire_triangles && solid);
    EXPECT_STREQ(lines->name.c_str(), "Wire");
    EXPECT_STREQ(wire_triangles->name.c_str(), "Wire");
    EXPECT_STREQ(solid->name.c_str(), "Solid");
    // Lines count as faces too: two lines and two triangles.
    EXPECT_EQ(mesh->face_count(), 4);

    // Lines lose their textures, reflection and bumps and are double-sided without outline.
    EXPECT_EQ(lines->color_map, nullptr);
    EXPECT_FLOAT_EQ(lines->reflection, 0.0f);
    EXPECT_FLOAT_EQ(lines->bump_amplitude, 0.0f);
    EXPECT_EQ(lines->flags, material_c::double_sided | material_c::smoothing);
    EXPECT_NE(wire_triangles->color_map, nullptr);
    EXPECT_FLOAT_EQ(wire_triangles->reflection, 0.5f);
    EXPECT_EQ(wire_triangles->flags, material_c::outline | material_c::double_sided | material_c::smoothing);

    // Lines in file order, lit as if on a sphere around the origin; their shared end is one vertex.
    ASSERT_EQ(lines->line_count, 2u);
    EXPECT_EQ(lines->vertex_count, 3u);
    const vec3_c* p = mesh->points.get();
    EXPECT_EQ(lines->lines[0].vertex[0]->point, &p[0]);
    EXPECT_EQ(lines->lines[1].vertex[1]->point, &p[2]);
    // The normal of a line points from the origin to its middle. For (1, 0, 0) and (0, 2, 0) the
    // middle is (0.5, 1, 0).
    EXPECT_EQ(lines->lines[0].normal, normalize((p[0] + p[1]) * 0.5f));
    // The normal of an end is the direction of its own point, so both lines can share the vertex.
    EXPECT_EQ(lines->lines[1].vertex[0]->normal, normalize(p[1]));
}

// The smoothed normal of a corner is the average of the faces on its point, of every surface,
// within the surface's smoothing angle of its own face; other surfaces' corners have none.
TEST(import_lwo, smoothing_matches_a_search_of_every_corner)
{
    // A bumpy grid over two surfaces: the first smooths within 30°, the second reflects without
    // smoothing, the third neither.
    const int n = 12;
    // The fixed seed gives the generator the same sequence in each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> bump(-0.4f, 0.4f);
    // 13 by 13 points, which the 144 cells below turn into 288 triangles.
    std::vector<float> coordinates;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            coordinates.insert(coordinates.end(), {float(x), float(y), bump(random)});
    std::string points, polygons;
    for (float c : coordinates)
        points += floats({c});
    std::vector<std::array<uint32_t, 3>> corners;
    std::vector<int> surface_of;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // A row holds n + 1 = 13 points. Cell (0, 0) has a = 0, b = 1, c = 14 and d = 13, and
            // is cut along the line from a to c.
            const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
            // The surface changes from cell to cell along both axes, so points inside the grid are
            // shared by faces of different surfaces. That is what tests averaging across surfaces.
            const int s = 1 + (x + y) % 3;
            for (const std::array<uint32_t, 3>& t :
                 {std::array<uint32_t, 3>{a, b, c}, std::array<uint32_t, 3>{a, c, d}}) {
                // Corners and surfaces are kept in the order of the file, which lets the checks
                // below match triangles by number.
                corners.push_back(t);
                surface_of.push_back(s);
                polygons += u16s({3, int(t[0]), int(t[1]), int(t[2]), s});
            }
        }
    // Comparing cosines avoids an arc cosine for each pair. The cosine falls as the angle grows,
    // so "within 30 degrees" is a dot product of at least about 0.866.
    const float threshold = std::cos(30.0f * 3.14159265f / 180.0f);
    auto mesh = load(form(
        chunk("SRFS", name("Smooth") + name("Shiny") + name("Flat")) + chunk("PNTS", points) + chunk("POLS", polygons) +
        surface("Smooth", sub("FLAG", u16s({0x4})) + sub("SMAN", floats({30.0f * 3.14159265f / 180.0f}))) +
        surface("Shiny", sub("VRFL", floats({0.5f})))));

    const vec3_c* p = mesh->points.get();
    // Worked out from the points the mesh holds and not from the generated numbers, so both sides
    // start from identical floats and can be compared exactly.
    std::vector<vec3_c> face(corners.size());
    for (size_t t = 0; t < corners.size(); ++t)
        face[t] = normalize(cross(p[corners[t][1]] - p[corners[t][0]], p[corners[t][2]] - p[corners[t][0]]));
    // The plain method the importer has to agree with: go through all triangles, and add the unit
    // normal of those that touch the point and lie within the limit of this triangle's own face.
    // Larger faces get no more weight. The sum runs in file order, which matters because float
    // addition depends on the order and the result is compared exactly.
    auto reference = [&](size_t t, int corner) {
        // Only the first surface sets an angle. The other value is about 89.5 degrees, so nearly
        // everything short of a right angle is averaged.
        const float limit = surface_of[t] == 1 ? threshold : std::cos(1.562069680534925f);
        vec3_c sum{};
        for (size_t s = 0; s < corners.size(); ++s)
            for (uint32_t point : corners[s])
                if (point == corners[t][corner] && dot(face[s], face[t]) >= limit)
                    sum = sum + face[s];
        return normalize(sum);
    };

    const char* names[] = {"Smooth", "Shiny", "Flat"};
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(names[s - 1]);
        const tri_mesh_c* e = triangles_of(*mesh, names[s - 1]);
        ASSERT_NE(e, nullptr);
        // Counts triangles within the element, while t counts them in the file; the two agree only
        // if the element keeps its triangles in file order.
        uint32_t k = 0;
        for (size_t t = 0; t < corners.size(); ++t) {
            if (surface_of[t] != s)
                continue;
            const triangle_c& triangle = e->triangles[k++];
            EXPECT_EQ(triangle.normal, face[t]);
            // Corners are found by point: faces lit flat are turned longest edge first.
            for (int c = 0; c < 3; ++c)
                for (const vertex_c* v : triangle.vertex)
                    if (v->point == &p[corners[t][c]]) {
                        // The third surface neither smooths nor reflects, so its corners are
                        // expected to hold zero normals.
                        EXPECT_EQ(v->normal, s == 3 ? vec3_c{} : reference(t, c)) << t << " " << c;
                    }
        }
        // The element must not hold triangles beyond those the file gave to this surface.
        EXPECT_EQ(k, e->triangle_count);
    }
}

// One triangle repeated 300,000 times, smoothed: every corner lies on a point crowded with faces.
TEST(import_lwo, a_triangle_repeated_many_times_smooths_in_linear_time)
{
    // Searching all faces for each of the 900,000 corners would take 270 billion comparisons, so a
    // method that slows down on crowded points would be noticed here.
    const int count = 300000;
    std::string polygons;
    // Each polygon is five 16-bit numbers, or 10 bytes.
    polygons.reserve(10 * count);
    for (int t = 0; t < count; ++t)
        polygons += u16s({3, 0, 1, 2, 1});
    auto mesh = load(form(chunk("SRFS", name("Smooth")) + chunk("PNTS", floats({0, 0, 0, 1, 0, 0, 0, 1, 0})) +
                          chunk("POLS", polygons) + surface("Smooth", sub("FLAG", u16s({0x4})))));
    const tri_mesh_c* element = triangles_of(*mesh, "Smooth");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->triangle_count, uint32_t(count));
    // The copies agree in point, normal and texture coordinates, so all their corners merge into
    // three vertices while the triangles themselves are kept.
    EXPECT_EQ(element->vertex_count, 3u);
    const vec3_c face = element->triangles[0].normal;
    // Adding up so many equal normals gathers rounding errors, so the direction is compared by a
    // dot product close to one and not exactly.
    for (uint32_t v = 0; v < element->vertex_count; ++v)
        EXPECT_GT(dot(element->vertices[v].normal, face), 0.99999f) << v;
}

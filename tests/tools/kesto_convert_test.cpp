// kesto-convert as its users run it: models of today's formats and old LightWave objects in,
// triangulated LightWave objects out, read back here by an independent reader.
#include "assets/import_lwo.h"
#include "assets/mesh.h"
#include "tests/support/test_support.h"
#include "tests/tools/lwob_reader.h"
#include "tools/kesto-convert/lwob_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The engine's reading of a converted object.
std::unique_ptr<mesh_c> import(const fs::path& path)
{
    const std::string bytes = read_whole_file(path);
    return import_lwo_c::load("converted", path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                              nullptr);
}

struct run_s {
    int exit_code;
    std::string out;
    std::string err;
};

class kesto_convert_test : public ::testing::Test {
protected:
    // Whatever the tool writes must load in the engine: its refusal is a fatal report, which fails
    // the test.
    run_s convert(const fs::path& in, const fs::path& out, const std::string& shell_before = "")
    {
        const run_s result = run("'" + in.string() + "' '" + out.string() + "'", shell_before);
        if (result.exit_code == 0) {
            EXPECT_NE(import(out), nullptr);
        }
        return result;
    }

    run_s run(const std::string& arguments, const std::string& shell_before = "")
    {
        const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
        const std::string line = shell_before + std::string(KESTO_CONVERT) + " " + arguments + " >'" + out.string() +
                                 "' 2>'" + err.string() + "'";
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(out), read_whole_file(err)};
    }

    // Converts `in` and reads the object back; the conversion must succeed.
    lwob_file_s converted(const fs::path& in)
    {
        const fs::path out = scratch.path() / "out.lwo";
        const run_s result = convert(in, out);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        const lwob_file_s file = read_lwob(read_whole_file(out));
        EXPECT_TRUE(file.valid);
        return file;
    }

    scratch_dir_c scratch;
};

void expect_box(const lwob_file_s& file, vec3_c low, vec3_c high)
{
    vec3_c lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const vec3_c& p : file.points) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    EXPECT_EQ(std::tie(lo.x, lo.y, lo.z), std::tie(low.x, low.y, low.z));
    EXPECT_EQ(std::tie(hi.x, hi.y, hi.z), std::tie(high.x, high.y, high.z));
}

size_t count_with(const lwob_file_s& file, size_t corners)
{
    size_t n = 0;
    for (const lwob_polygon_s& p : file.polygons)
        n += p.points.size() == corners;
    return n;
}

std::string colr(uint8_t r, uint8_t g, uint8_t b) { return {char(r), char(g), char(b), 0}; }

// An old LightWave object, chunk by chunk, through the tool's own writer. Polygons are given as
// the 16-bit words of the "POLS" chunk: count, point indices, surface (and a detail count).
struct old_object_s {
    std::vector<float> points;  // x, y, z, ...
    std::vector<std::vector<int>> polygons;

    std::string bytes() const
    {
        lwob_writer_c out("old.lwo");
        out.begin_chunk("SRFS");
        out.name("Stone");
        out.end_chunk();
        out.begin_chunk("PNTS");
        for (float c : points)
            out.f32(c);
        out.end_chunk();
        out.begin_chunk("XTRA");
        out.name("a chunk the engine skips");
        out.end_chunk();
        out.begin_chunk("POLS");
        for (const std::vector<int>& p : polygons)
            for (int word : p)
                out.u16(static_cast<uint16_t>(word));
        out.end_chunk();
        out.begin_chunk("SURF");
        out.name("Stone");
        out.begin_subchunk("COLR");
        out.u32(0x10203000);
        out.end_subchunk();
        out.end_chunk();
        const std::vector<uint8_t> form = out.finish();
        return {form.begin(), form.end()};
    }
};

}  // namespace

TEST_F(kesto_convert_test, usage_and_failures_leave_no_output)
{
    const fs::path out = scratch.path() / "out.lwo";
    const fs::path text = scratch.write("notes.txt", "no model here\n");
    struct {
        std::string arguments;
        int exit_code;
        std::string in_err;
    } const cases[] = {
        {"", 2, "usage:"},
        {"'" + text.string() + "'", 2, "usage:"},
        {"a b c", 2, "usage:"},
        {"'" + (scratch.path() / "missing.obj").string() + "' '" + out.string() + "'", 1, "File does not exist!"},
        {"'" + text.string() + "' '" + out.string() + "'", 1,
         "CONVERT Error [" + text.string() + "]: Unable to read model!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const run_s result = run(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_NE(result.err.find(c.in_err), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(kesto_convert_test, obj_made_by_hand)
{
    const run_s result = convert(test_data("models/l_shape.obj"), scratch.path() / "l.lwo");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, (scratch.path() / "l.lwo").string() + ": 12 points, 7 triangles, 1 lines, 2 surfaces\n");
    const lwob_file_s file = read_lwob(read_whole_file(scratch.path() / "l.lwo"));
    ASSERT_TRUE(file.valid);

    // Every point once, z negated: the box of the source (x 0..5, y 0..4, z −1..2) mirrored in z.
    EXPECT_EQ(file.points.size(), 12u);
    expect_box(file, {0, 0, -2}, {5, 4, 1});
    EXPECT_EQ(count_with(file, 3), 7u);
    EXPECT_EQ(count_with(file, 2), 1u);

    // Names that differ only in letter case would be one surface to the engine.
    EXPECT_EQ(file.surfaces, (std::vector<std::string>{"Shiny", "shiny 2"}));
    // The L and the square faced +z; mirrored with their winding reversed they face −z, without
    // overlap: twice the area of each face is 2 × 7 in all.
    float facing = 0.0f, total = 0.0f;
    for (const lwob_polygon_s& p : file.polygons)
        if (p.surface == 1 && p.points.size() == 3) {
            const vec3_c n = file.area2(p);
            facing += n.z;
            total += std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        }
    EXPECT_FLOAT_EQ(facing, -14.0f);
    EXPECT_FLOAT_EQ(total, 14.0f);

    EXPECT_EQ(file.surface_data.at("Shiny").at("COLR"), colr(255, 128, 0));
    EXPECT_EQ(file.u16("Shiny", "FLAG"), 0x4);
    EXPECT_EQ(file.u16("Shiny", "DIFF"), 256);
    EXPECT_EQ(file.u16("Shiny", "SPEC"), 128);          // the strongest channel of Ks
    EXPECT_EQ(file.u16("Shiny", "GLOS"), 256);          // Ns 32 is the exponent: 256 × 0.125
    EXPECT_FLOAT_EQ(file.f32("Shiny", "VLUM"), 0.75f);  // Ke
    EXPECT_FLOAT_EQ(file.f32("Shiny", "VTRN"), 0.75f);  // d 0.25
    EXPECT_EQ(file.surface_data.at("shiny 2").at("COLR"), colr(0, 0, 255));
    EXPECT_EQ(file.u16("shiny 2", "SPEC"), 0);
}

TEST_F(kesto_convert_test, ply_made_by_hand_shares_its_points)
{
    const lwob_file_s file = converted(test_data("models/square_fan.ply"));
    EXPECT_EQ(file.points.size(), 5u);
    EXPECT_EQ(count_with(file, 3), 3u);
    EXPECT_EQ(file.polygons.size(), 3u);
    EXPECT_EQ(file.surfaces.size(), 1u);
    expect_box(file, {0, 0, -0.5f}, {2, 3, 0});
}

// A parent moves two instances of one triangle: one scaled, one mirrored in x. The mirror turns
// the triangle over, so its winding is kept where the other's is reversed: both still face one way.
TEST_F(kesto_convert_test, gltf_node_transforms_and_material)
{
    const lwob_file_s file = converted(test_data("models/two_nodes.gltf"));
    const std::set<std::tuple<float, float, float>> expected{{10, 0, 0}, {12, 0, 0}, {10, 2, 0},
                                                             {10, 5, 0}, {9, 5, 0},  {10, 6, 0}};
    std::set<std::tuple<float, float, float>> seen;
    for (const vec3_c& p : file.points)
        seen.insert({p.x, p.y, p.z + 0.0f});
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(file.polygons.size(), 2u);
    EXPECT_FLOAT_EQ(file.area2(file.polygons[0]).z, -4.0f);
    EXPECT_FLOAT_EQ(file.area2(file.polygons[1]).z, -1.0f);

    EXPECT_EQ(file.surfaces, std::vector<std::string>{"Glass"});
    EXPECT_EQ(file.surface_data.at("Glass").at("COLR"), colr(255, 0, 0));
    EXPECT_EQ(file.u16("Glass", "FLAG"), 0x104);  // smoothing, double-sided
    EXPECT_FLOAT_EQ(file.f32("Glass", "VTRN"), 0.5f);
    EXPECT_FLOAT_EQ(file.f32("Glass", "VLUM"), 0.5f);
}

// A LightWave 6 object comes back exactly as it was: the library turns its left-handed space
// into a right-handed one, the tool turns it back.
TEST_F(kesto_convert_test, lightwave_6_object_keeps_its_space_and_winding)
{
    auto chunk = [](const std::string& id, const std::string& data) {
        lwob_writer_c w("x");
        w.begin_chunk(id.c_str());
        w.raw(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        w.end_chunk();
        const std::vector<uint8_t> form = w.finish();
        return std::string(form.begin() + 12, form.end());
    };
    auto be = [](std::initializer_list<float> values) {
        lwob_writer_c w("x");
        for (float v : values)
            w.f32(v);
        const std::vector<uint8_t> form = w.finish();
        return std::string(form.begin() + 12, form.end());
    };
    using namespace std::string_literals;
    const std::string body = "LWO2"s + chunk("TAGS", "Red\0"s) + chunk("LAYR", "\0\0\0\0"s + be({0, 0, 0}) + "\0\0"s) +
                             chunk("PNTS", be({0, 0, 1, 1, 0, 1, 0, 2, 1})) + chunk("POLS", "FACE\0\3\0\0\0\1\0\2"s) +
                             chunk("PTAG", "SURF\0\0\0\0"s) +
                             chunk("SURF", "Red\0\0\0COLR\0\16"s + be({1, 0, 0}) + "\0\0"s);
    const uint32_t n = static_cast<uint32_t>(body.size());
    const std::string form = "FORM"s + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + body;
    const lwob_file_s file = converted(scratch.write("six.lwo", form));

    ASSERT_EQ(file.points.size(), 3u);
    ASSERT_EQ(file.polygons.size(), 1u);
    // The same corners in the same cyclic order.
    const std::vector<std::tuple<float, float, float>> source{{0, 0, 1}, {1, 0, 1}, {0, 2, 1}};
    const std::vector<uint16_t>& corners = file.polygons[0].points;
    size_t start = 0;
    while (start < 3 && std::make_tuple(file.points[corners[start]].x, file.points[corners[start]].y,
                                        file.points[corners[start]].z) != source[0])
        ++start;
    ASSERT_LT(start, 3u);
    for (size_t k = 0; k < 3; ++k) {
        const vec3_c& p = file.points[corners[(start + k) % 3]];
        EXPECT_EQ(std::make_tuple(p.x, p.y, p.z), source[k]);
    }
    EXPECT_EQ(file.surfaces, std::vector<std::string>{"Red"});
}

// Point indices are 16 bits wide: 65,536 points fit, one more is refused with the file's name.
TEST_F(kesto_convert_test, point_limit)
{
    auto make = [&](int triangles, bool extra_line) {
        std::string text;
        for (int i = 0; i < 3 * triangles; ++i)
            text += "v " + std::to_string(i) + " " + std::to_string(i % 3) + " 0\n";
        for (int t = 0; t < triangles; ++t)
            text += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " +
                    std::to_string(3 * t + 3) + "\n";
        if (extra_line)
            text += "v 0 0 7\nl 1 " + std::to_string(3 * triangles + 1) + "\n";
        return scratch.write(std::to_string(triangles) + ".obj", text);
    };
    const fs::path fits = make(21845, true);  // 65,535 + 1 points
    run_s result = convert(fits, scratch.path() / "fits.lwo");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_lwob(read_whole_file(scratch.path() / "fits.lwo")).points.size(), 65536u);

    const fs::path too_many = make(21846, false);  // 65,538 points
    result = convert(too_many, scratch.path() / "too_many.lwo");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("CONVERT Error [" + too_many.string() + "]: More than 65536 points"), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "too_many.lwo"));
}

TEST_F(kesto_convert_test, old_object_gets_its_larger_polygons_cut)
{
    old_object_s old;
    // An arrow (concave, 7 points, area 10), a square (4), triangles (2 each), a line and a free
    // point, all in z = 0 and facing +z.
    old.points = {0, 1, 0, 3, 1, 0, 3, 0, 0, 5, 2, 0, 3, 4, 0, 3, 3, 0, 0, 3, 0, 6, 0, 0, 8, 0, 0, 8, 2, 0, 6, 2, 0};
    old.polygons = {{7, 0, 1, 2, 3, 4, 5, 6, 1},
                    {4, 7, 8, 9, 10, 1},
                    {3, 7, 8, 9, 1},
                    {2, 0, 7, 1},
                    {1, 3, 1},
                    // A detail polygon (negative surface) with one detail: both become ordinary ones.
                    {3, 8, 9, 10, -1, 1},
                    {3, 7, 9, 10, 1}};
    const std::string in = old.bytes();
    const fs::path path = scratch.write("old.lwo", in);
    const run_s result = convert(path, scratch.path() / "new.lwo");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, (scratch.path() / "new.lwo").string() +
                              ": 11 points, 10 triangles, 1 lines, 1 surfaces\n"
                              "1 polygons without area or of fewer than two points left out\n");
    const lwob_file_s file = read_lwob(read_whole_file(scratch.path() / "new.lwo"));
    ASSERT_TRUE(file.valid);

    // Everything but the polygons is kept as it was, in its order.
    const lwob_file_s source = read_lwob(in);
    EXPECT_EQ(file.chunk_ids, (std::vector<std::string>{"SRFS", "PNTS", "XTRA", "POLS", "SURF"}));
    for (const char* id : {"SRFS", "PNTS", "XTRA", "SURF"})
        EXPECT_EQ(file.chunks.at(id), source.chunks.at(id)) << id;

    EXPECT_EQ(count_with(file, 3), 10u);
    EXPECT_EQ(count_with(file, 2), 1u);
    EXPECT_EQ(file.polygons.size(), 11u);
    float facing = 0.0f, total = 0.0f;
    for (const lwob_polygon_s& p : file.polygons) {
        EXPECT_EQ(p.surface, 1);
        if (p.points.size() == 3) {
            const vec3_c n = file.area2(p);
            facing += n.z;
            total += std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        }
    }
    // Twice the area of all faces, every triangle in its polygon's winding: no overlap, no gap.
    EXPECT_FLOAT_EQ(facing, 40.0f);
    EXPECT_FLOAT_EQ(total, 40.0f);
}

TEST_F(kesto_convert_test, damaged_old_objects)
{
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    struct {
        const char* name;
        std::vector<std::vector<int>> polygons;
        int cut;  // bytes taken off the end of the file
        const char* message;
    } const cases[] = {
        {"index beyond the points", {{4, 0, 1, 2, 4, 1}}, 0, "Point does not exist!"},
        {"surface 0", {{4, 0, 1, 2, 3, 0}}, 0, "Material does not exist!"},
        {"surface beyond the list", {{4, 0, 1, 2, 3, 2}}, 0, "Material does not exist!"},
        {"polygon past its chunk", {{9, 0, 1}}, 0, "Unexpected end of file!"},
        {"form longer than the file", {{4, 0, 1, 2, 3, 1}}, 2, "Unexpected end of file!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = old_object_s{square, c.polygons}.bytes();
        const fs::path path = scratch.write("bad.lwo", in.substr(0, in.size() - c.cut));
        const run_s result = convert(path, scratch.path() / "bad-out.lwo");
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.err.find("CONVERT Error [" + path.string() + "]: " + c.message), std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "bad-out.lwo"));
    }
}

// The real old objects: every polygon cut, the points and surfaces kept.
TEST_F(kesto_convert_test, shared_old_objects)
{
    if (!have_shared_test_data())
        GTEST_SKIP() << "the shared test data is absent";
    struct {
        const char* name;
        size_t triangles;
        bool planar;
    } const cases[] = {
        {"lwo/ConcavePolygon.lwo", 64, true},  // one polygon of 66 corners, a hole joined by a doubled edge
        {"lwo/formatDetection.lwo", 22, true},
        {"lwo/sphere_with_mat_gloss_10pc.lwo", 48 + 240 * 2, false},
        {"lwo/bluewithcylindrictexz.lwo", 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const lwob_file_s in = read_lwob(read_whole_file(shared_test_data(c.name)));
        const lwob_file_s out = converted(shared_test_data(c.name));
        EXPECT_EQ(out.chunks.at("PNTS"), in.chunks.at("PNTS"));
        EXPECT_EQ(out.chunks.at("SURF"), in.chunks.at("SURF"));
        EXPECT_EQ(out.surfaces, in.surfaces);
        EXPECT_EQ(count_with(out, 3), c.triangles);
        EXPECT_EQ(out.polygons.size(), c.triangles);
        // The area vectors add up to the polygons'; on flat polygons their lengths do too.
        vec3_c want, got;
        float want_length = 0.0f, got_length = 0.0f;
        for (const lwob_polygon_s& p : in.polygons) {
            const vec3_c n = in.area2(p);
            want = {want.x + n.x, want.y + n.y, want.z + n.z};
            want_length += std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        }
        for (const lwob_polygon_s& p : out.polygons) {
            const vec3_c n = out.area2(p);
            got = {got.x + n.x, got.y + n.y, got.z + n.z};
            got_length += std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        }
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
        if (c.planar) {
            EXPECT_NEAR(got_length, want_length, 1e-3f);
        }
    }
}

// What the engine makes of converted objects: the counts and the box of the source.
TEST_F(kesto_convert_test, the_engine_loads_what_it_writes)
{
    struct {
        const char* what;
        fs::path source;
        int32_t points, faces, materials;
        vec3_c low, high;
    } cases[] = {
        {"OBJ made by hand", test_data("models/l_shape.obj"), 12, 8, 3, {0, 0, -2}, {5, 4, 1}},
        {"PLY made by hand", test_data("models/square_fan.ply"), 5, 3, 1, {0, 0, -0.5f}, {2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(convert(c.source, scratch.path() / "made.lwo").exit_code, 0);
        const auto mesh = import(scratch.path() / "made.lwo");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->point_count(), c.points);
        EXPECT_EQ(mesh->face_count(), c.faces);          // the OBJ's 7 triangles and its line
        EXPECT_EQ(mesh->material_count(), c.materials);  // the OBJ's line is an element of its own
        EXPECT_EQ(mesh->min_corner(), c.low);
        EXPECT_EQ(mesh->max_corner(), c.high);
    }
}

// The shared cubes, with the counts and box the library's own `assimp info` gives (z mirrored).
TEST_F(kesto_convert_test, the_engine_loads_the_shared_cubes)
{
    if (!have_shared_test_data())
        GTEST_SKIP() << "the shared test data is absent";
    for (const char* name : {"models/cube_usemtl.obj", "models/cube_binary.ply"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(convert(shared_test_data(name), scratch.path() / "cube.lwo").exit_code, 0);
        const auto mesh = import(scratch.path() / "cube.lwo");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->point_count(), 8);
        EXPECT_EQ(mesh->face_count(), 12);
        EXPECT_EQ(mesh->material_count(), std::string(name).ends_with(".obj") ? 3 : 1);
        EXPECT_EQ(mesh->min_corner(), (vec3_c{0, 0, -1}));
        EXPECT_EQ(mesh->max_corner(), (vec3_c{1, 1, 0}));
    }
}

TEST_F(kesto_convert_test, the_engine_loads_the_shared_old_objects_once_converted)
{
    if (!have_shared_test_data())
        GTEST_SKIP() << "the shared test data is absent";
    struct {
        const char* name;
        int32_t triangles;
    } const cases[] = {
        {"lwo/ConcavePolygon.lwo", 64},
        {"lwo/formatDetection.lwo", 22},
        {"lwo/sphere_with_mat_gloss_10pc.lwo", 528},
        {"lwo/bluewithcylindrictexz.lwo", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // As they are, every one has polygons of four or more points, which the engine refuses.
        EXPECT_FATAL(import(shared_test_data(c.name)), "Z3N", shared_test_data(c.name).string(),
                     "Polygons not supported!");
        const lwob_file_s source = read_lwob(read_whole_file(shared_test_data(c.name)));
        ASSERT_EQ(convert(shared_test_data(c.name), scratch.path() / "converted.lwo").exit_code, 0);
        const auto mesh = import(scratch.path() / "converted.lwo");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->point_count(), int32_t(source.points.size()));
        EXPECT_EQ(mesh->face_count(), c.triangles);
        EXPECT_EQ(mesh->material_count(), int32_t(source.surfaces.size()));
        vec3_c low = source.points[0], high = source.points[0];
        for (const vec3_c& p : source.points) {
            low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
            high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
        }
        EXPECT_EQ(mesh->min_corner(), low);
        EXPECT_EQ(mesh->max_corner(), high);
    }
}

// Inputs from which nothing the engine loads can be made: a report and exit 1, and no output.
TEST_F(kesto_convert_test, refuses_what_the_engine_could_not_load)
{
    using namespace std::string_literals;
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    old_object_s line;
    std::vector<int> long_line{16000};
    for (int i = 0; i < 16000; ++i) {
        line.points.insert(line.points.end(), {float(i), 0, 0});
        long_line.push_back(i);
    }
    long_line.push_back(1);
    line.polygons = {long_line};
    // A colour sub-chunk that claims more bytes than its surface holds.
    std::string bad_surface = old_object_s{square, {{4, 0, 1, 2, 3, 1}}}.bytes();
    const size_t colr = bad_surface.rfind("COLR");
    bad_surface[colr + 5] = 40;
    struct {
        const char* name;
        std::string bytes;
        std::string report;
    } const cases[] = {
        {"form length 0", "FORM\0\0\0\0LWOB"s, "CONVERT Error [%]: Unexpected end of file!"},
        {"form length 1", "FORM\0\0\0\1LWOB"s, "CONVERT Error [%]: Unexpected end of file!"},
        {"form length 2", "FORM\0\0\0\2LWOB"s, "CONVERT Error [%]: Unexpected end of file!"},
        {"no chunks", "FORM\0\0\0\4LWOB"s, "CONVERT Error [%]: Model has no triangles or lines!"},
        {"one-point polygon", old_object_s{square, {{1, 0, 1}}}.bytes(),
         "CONVERT Error [%]: Model has no triangles or lines!"},
        {"collinear quad", old_object_s{{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {{4, 0, 1, 2, 3, 1}}}.bytes(),
         "CONVERT Error [%]: Model has no triangles or lines!"},
        {"16,000-point line", line.bytes(), "CONVERT Error [%]: Model has no triangles or lines!"},
        {"surface sub-chunk past its chunk", bad_surface, "Z3N Error [%]: Unexpected end of file!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch.write("bad.lwo", c.bytes);
        const run_s result = convert(path, scratch.path() / "bad-out.lwo");
        EXPECT_EQ(result.exit_code, 1);
        std::string report = c.report;
        report.replace(report.find('%'), 1, path.string());
        EXPECT_NE(result.err.find(report), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "bad-out.lwo"));
    }
}

// A write that fails half way (here a file size limit, as a full disk would) leaves OUT as it was
// and nothing beside it.
TEST_F(kesto_convert_test, a_failed_write_keeps_the_old_output)
{
    const fs::path dir = scratch.path() / "out";
    fs::create_directory(dir);
    const fs::path out = dir / "model.lwo";
    scratch.write("out/model.lwo", "the previous model");
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
    for (int i = 1; i + 2 <= 300; i += 3)
        text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    const run_s result = convert(scratch.write("big.obj", text), out, "ulimit -f 1; trap '' XFSZ; ");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("FSHELL Error"), std::string::npos) << result.err;
    EXPECT_EQ(read_whole_file(out), "the previous model");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Faces of many corners from the library are cut by our clipper, whole: a spiral face gives every
// triangle; a face that crosses itself everywhere is cut and said to be rough.
TEST_F(kesto_convert_test, large_faces_are_cut_whole)
{
    auto face = [&](const char* name, const std::vector<std::pair<float, float>>& corners) {
        std::string text;
        for (const auto& [x, y] : corners)
            text += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
        text += "f";
        for (size_t i = 1; i <= corners.size(); ++i)
            text += " " + std::to_string(i);
        return scratch.write(name, text + "\n");
    };
    std::vector<std::pair<float, float>> spiral, scattered;
    for (int i = 0; i < 4000; ++i) {
        const double t = i / 4000.0 * 24 * 3.141592653589793;
        spiral.push_back({float((1 + t) * std::cos(t)), float((1 + t) * std::sin(t))});
    }
    for (int i = 3999; i >= 0; --i) {
        const double t = i / 4000.0 * 24 * 3.141592653589793;
        spiral.push_back({float((4 + t) * std::cos(t)), float((4 + t) * std::sin(t))});
    }
    uint32_t seed = 7;
    for (int i = 0; i < 8000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        scattered.push_back({float(seed >> 20), float(seed >> 8 & 0xFFF)});
    }

    run_s result = convert(face("spiral.obj", spiral), scratch.path() / "spiral.lwo");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(count_with(read_lwob(read_whole_file(scratch.path() / "spiral.lwo")), 3), 7998u);
    EXPECT_EQ(result.out.find("left out"), std::string::npos) << result.out;

    result = convert(face("scattered.obj", scattered), scratch.path() / "scattered.lwo");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(
        result.out.find("\n1 polygons crossing themselves or too intricate cut into triangles that may overlap\n"),
        std::string::npos)
        << result.out;
}

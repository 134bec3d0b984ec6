// Primitive objects: ray hits on each kind against distances worked by hand, and the "RTOBJECT"
// reader with its reports.
#include "assets/rt_object.h"
#include "fshell/source.h"
#include "tests/assets/recording_renderer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

const vec3_c origin{0, 0, 0};

// A text file in a scratch directory stands in for a real object file. Members are built in the
// order they are declared, so the directory exists before the source that takes its path, and it
// is destroyed after that source.
class rt_object_file : public ::testing::Test {
protected:
    // Writes the text under a fixed name and reads it back through the normal loader, which is why
    // the tests look for "thing.rto" both in the object's name and in the reports. The caller owns
    // the object.
    std::unique_ptr<rt_object_c> load(const std::string& text)
    {
        scratch.write("thing.rto", text);
        return load_rt_object("thing.rto", &renderer);
    }

    scratch_dir_c scratch;
    source_c source{scratch.path().c_str()};
    recording_renderer_c renderer;
};

}  // namespace

TEST(rt_object, rays_hit_each_primitive_at_the_distances_worked_by_hand)
{
    // The normal is scaled to unit length and the distance is divided by the same length: (0, 2,
    // 0) has length 2, so -4 becomes -2. The plane is then y - 2 = 0, two units above the origin.
    const plane_c plane("p", -4, {0, 2, 0});
    EXPECT_EQ(plane.normal, (vec3_c{0, 1, 0}));
    EXPECT_EQ(plane.distance, -2.0f);
    const double_plane_c both("p", -4, {0, 2, 0});
    const sphere_c sphere("s", {5, 0, 0}, 1);
    // The last argument is the axis, 1 for y and 2 for z. The oval has a horizontal radius of 2
    // and a vertical radius of 1, so from its centre a ray along x travels 2 and one along y
    // travels 1.
    const cylinder_c round("c", {0, 0, 0}, 1, 1, 1);
    const cylinder_c oval("c", {0, 0, 0}, 2, 1, 2);
    const float diagonal = std::sqrt(0.5f);
    // The table holds references, so the objects above must outlive it. A distance of 0 means no
    // hit. The single plane reports a hit behind the ray as a negative distance, while the double
    // plane gives a positive one on either side.
    struct case_s {
        const char* what;
        const rt_object_c& object;
        vec3_c from;
        vec3_c direction;
        float distance;
    } cases[] = {
        {"plane above", plane, origin, {0, 1, 0}, 2.0f},
        {"plane behind is negative", plane, origin, {0, -1, 0}, -2.0f},
        {"plane parallel", plane, origin, {1, 0, 0}, 0.0f},
        {"double plane above", both, origin, {0, 1, 0}, 2.0f},
        {"double plane below", both, origin, {0, -1, 0}, 2.0f},
        {"double plane parallel", both, origin, {0, 0, 1}, 0.0f},
        {"sphere ahead", sphere, origin, {1, 0, 0}, 4.0f},
        {"sphere from its centre", sphere, {5, 0, 0}, {0, 0, 1}, 1.0f},
        {"sphere behind", sphere, origin, {-1, 0, 0}, 0.0f},
        {"sphere missed", sphere, origin, {0, 1, 0}, 0.0f},
        {"cylinder along y, along x", round, origin, {1, 0, 0}, 1.0f},
        {"cylinder along y, along -z", round, origin, {0, 0, -1}, 1.0f},
        {"cylinder along y, diagonally", round, origin, {diagonal, 0, diagonal}, 1.0f},
        {"cylinder along y, rising", round, origin, {diagonal, diagonal, 0}, std::sqrt(2.0f)},
        {"cylinder parallel to its axis", round, origin, {0, 1, 0}, 0.0f},
        {"oval cylinder along z, along x", oval, origin, {1, 0, 0}, 2.0f},
        {"oval cylinder along z, along y", oval, origin, {0, 1, 0}, 1.0f},
        {"oval cylinder from outside", oval, {-5, 0, 0}, {1, 0, 0}, 3.0f},
        {"oval cylinder missed", oval, {-5, 3, 0}, {1, 0, 0}, 0.0f},
    };
    // The slanted rays use a rounded square root, so distances are compared within a tolerance.
    // The rising ray must travel sqrt(2) before its x reaches the radius: sqrt(2) * sqrt(0.5) = 1.
    for (const case_s& c : cases)
        EXPECT_NEAR(c.object.intersect(c.from, c.direction), c.distance, 1e-5f) << c.what;
    // The point lies 2 from the centre of a sphere of radius 1, so this also shows that the normal
    // has unit length for points off the surface.
    EXPECT_EQ(sphere.normal_at({5, 0, 2}), (vec3_c{0, 0, 1}));
    EXPECT_EQ(plane.normal_at({7, 2, 3}), (vec3_c{0, 1, 0}));
    EXPECT_EQ(round.normal_at({1, 0, 0}), (vec3_c{0, 0, 0}));
}

TEST_F(rt_object_file, reads_the_object_its_material_and_its_mapping)
{
    // Two objects are given and the plane comes first, so the plane is kept. No mapping line is
    // present, so the mapping checks below pin the defaults.
    std::unique_ptr<rt_object_c> object = load("RTOBJECT\nplane A=0 B=2 C=0 D=-4\nSphere R=3\nTransparency 0.25\n"
                                               "Additive 1\n");
    const auto* plane = dynamic_cast<const plane_c*>(object.get());
    ASSERT_NE(plane, nullptr);
    // A double plane is also a plane, so the cast above would accept either; this one tells them
    // apart.
    EXPECT_EQ(dynamic_cast<const double_plane_c*>(plane), nullptr);
    EXPECT_EQ(plane->distance, -2.0f);
    EXPECT_STREQ(object->name.c_str(), "thing.rto");
    EXPECT_EQ(object->material.transparency, 0.25f);
    EXPECT_TRUE(object->material.has(material_c::additive));
    EXPECT_EQ(object->mapping.flags, uint32_t(mapping_s::planar | mapping_s::y_axis));
    EXPECT_EQ(object->mapping.size, (vec3_c{1, 1, 1}));
    EXPECT_EQ(object->mapping.width_wrap, 1.0f);

    // The settings come before the object here, so their order in the file does not matter.
    // "Additive 0" clears the flag that the line before it set, and the cylinder names no axis,
    // which leaves it on z.
    object = load("RTOBJECT\nMapping CUBIC S={2 3 4} C={1 1 1} WWRAP=2\nAdditive 1\nAdditive 0\n"
                  "Cylinder R=2 VR=1\n");
    const auto* cylinder = dynamic_cast<const cylinder_c*>(object.get());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->axis, 2);
    EXPECT_EQ(cylinder->h_radius, 2.0f);
    EXPECT_EQ(cylinder->v_radius, 1.0f);
    EXPECT_FALSE(object->material.has(material_c::additive));
    EXPECT_EQ(object->mapping.flags, uint32_t(mapping_s::cubic | mapping_s::y_axis));
    EXPECT_EQ(object->mapping.size, (vec3_c{2, 3, 4}));
    EXPECT_EQ(object->mapping.center, (vec3_c{1, 1, 1}));
    EXPECT_EQ(object->mapping.width_wrap, 2.0f);
    EXPECT_EQ(object->mapping.height_wrap, 1.0f);

    // N replaces the normal given by A, B and C, and is scaled from length 3 to 1. The second
    // object is ignored again.
    object = load("RTOBJECT\nDoublePlane A=1 B=0 C=0 D=0 N={0 0 3}\nCylinder AXIS=x R=1\n"
                  "Mapping spherical AXIS=X\n");
    ASSERT_NE(dynamic_cast<const double_plane_c*>(object.get()), nullptr);
    EXPECT_EQ(static_cast<const plane_c&>(*object).normal, (vec3_c{0, 0, 1}));
    EXPECT_EQ(object->mapping.flags, uint32_t(mapping_s::spherical | mapping_s::x_axis));

    // Without VR the vertical radius follows R, so both are 5.
    object = load("RTOBJECT\nCylinder AXIS=x R=5\n");
    EXPECT_EQ(static_cast<const cylinder_c&>(*object).axis, 0);
    EXPECT_EQ(static_cast<const cylinder_c&>(*object).v_radius, 5.0f);
}

TEST_F(rt_object_file, reports_name_the_file)
{
    // The signature is matched by letter case, and a bad line is reported even after a valid
    // object has been read. Mapping and transparency alone do not count as an object.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"SCENE\nSphere R=1\n", "Unknown file format!"},
        {"rtobject\nSphere R=1\n", "Unknown file format!"},
        {"RTOBJECT\nCylinder AXIS=W R=1\n", "Invalid axis!"},
        {"RTOBJECT\nSphere R=1\nMapping PLANAR AXIS=Q\n", "Invalid axis!"},
        {"RTOBJECT\nSphere R=1\nMapping BOXED\n", "Invalid mapping type!"},
        {"RTOBJECT\nSphere R=1\nCone R=1\n", "Unknown command!"},
        {"RTOBJECT\nMapping PLANAR\nTransparency 0.5\n", "No object in file!"},
        {"RTOBJECT\n", "No object in file!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FATAL(load(c.text), "Z3N", "thing.rto", c.message);
    }
}

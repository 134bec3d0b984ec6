// Texture projection: the projections of single points and the seam repair of whole polygons.
#include "assets/mapping.h"
#include "assets/vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Corners over the given points, mapped; the points live as long as the result.
struct polygon_s {
    std::vector<vec3_c> points;
    std::vector<corner_s> corners;

    explicit polygon_s(std::vector<vec3_c> p) : points(std::move(p)), corners(points.size())
    {
        for (size_t i = 0; i < points.size(); ++i)
            corners[i].point = static_cast<uint32_t>(i);
    }
    void map(const mapping_s& mapping)
    {
        map_polygon(mapping, points.data(), corners.data(), static_cast<uint32_t>(corners.size()));
    }
};

}  // namespace

TEST(project_point, each_type_and_axis)
{
    mapping_s m;
    m.size = {2, 4, 8};
    m.center = {1, 1, 1};
    m.width_wrap = 2;
    m.height_wrap = 3;
    using f = mapping_s;
    const vec3_c p{2, 3, 3};  // d = (1, 2, 2) from the centre
    struct {
        const char* what;
        uint32_t flags;
        vec3_c point;
        float u, v;
    } const cases[] = {
        {"planar along z, the default", f::planar, p, 1.0f, 0.0f},
        {"planar along x", f::planar | f::x_axis, p, 0.75f, 0.0f},
        {"planar along y", f::planar | f::y_axis, p, 1.0f, 0.25f},
        {"planar, both tests at once", f::planar | f::x_axis | f::y_axis, p, 0.75f, 0.25f},
        // The example of a cylinder around y: (1, 0, 0) from the centre is a quarter turn.
        {"cylindrical around y", f::cylindrical | f::y_axis, {2, 1, 1}, 0.75f * 2, 0.5f},
        {"cylindrical around y, behind", f::cylindrical | f::y_axis, {1, 1, -1}, 1.0f, 0.5f},
        {"cylindrical around y, in between", f::cylindrical | f::y_axis, {2, 1, 2}, 1.75f, 0.5f},
        {"cylindrical around x", f::cylindrical | f::x_axis, {3, 1, 3}, 2.5f, -0.5f},
        {"cylindrical around z, on the axis", f::cylindrical | f::z_axis, {1, 1, 5}, 2.0f, 0.0f},
        {"cylindrical without an axis", f::cylindrical, p, 2.0f, 0.0f},
        {"cylindrical with two axes", f::cylindrical | f::x_axis | f::z_axis, p, 2.0f, 0.0f},
        {"spherical around y, at the pole", f::spherical | f::y_axis, {1, 2, 1}, 2.0f, 0.0f},
        {"spherical around y, below", f::spherical | f::y_axis, {1, 0, 1}, 2.0f, 3.0f},
        {"spherical around y, on the equator", f::spherical | f::y_axis, {1, 1, 2}, 2.0f, 1.5f},
        {"spherical without an axis", f::spherical, p, 2.0f, 1.5f},
        {"two types at once", f::planar | f::cylindrical | f::y_axis, p, 0.0f, 0.0f},
        {"no type", f::y_axis, p, 0.0f, 0.0f},
        {"cubic alone", f::cubic | f::y_axis, p, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float u = -1, v = -1;
        project_point(c.point, c.flags, m, u, v);
        EXPECT_NEAR(u, c.u, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
    }
}

TEST(map_polygon, a_triangle_across_the_seam_of_a_cylinder_keeps_together)
{
    mapping_s m;
    m.size = {1, 1, 1};
    m.width_wrap = 1;
    m.flags = mapping_s::cylindrical | mapping_s::y_axis;
    auto u_of = [&](const vec3_c& p) {
        float u, v;
        project_point(p, m.flags, m, u, v);
        return u;
    };
    // The seam of a cylinder around y lies on the −x side: these two corners are just either side
    // of it, nearly a whole turn apart in u. The later corner is moved back by one wrap.
    polygon_s across({{-1, 0, 0.01f}, {-1, 0, -0.01f}, {0, 0, 1}});
    across.map(m);
    ASSERT_LE(u_of(across.points[1]) - u_of(across.points[0]), -0.8125f);
    EXPECT_FLOAT_EQ(across.corners[0].u, u_of(across.points[0]));
    EXPECT_FLOAT_EQ(across.corners[1].u, u_of(across.points[1]) + 1.0f);
    EXPECT_FLOAT_EQ(across.corners[2].u, u_of(across.points[2]));
    // v is never repaired.
    for (const corner_s& corner : across.corners)
        EXPECT_FLOAT_EQ(corner.v, 0.5f);

    // Only the last pair crosses: the closing test moves the first corner towards the last.
    polygon_s closing({{-1, 0, -0.01f}, {0, 0, -1}, {-1, 0, 0.01f}});
    closing.map(m);
    EXPECT_FLOAT_EQ(closing.corners[0].u, u_of(closing.points[0]) + 1.0f);
    EXPECT_FLOAT_EQ(closing.corners[1].u, u_of(closing.points[1]));
    EXPECT_FLOAT_EQ(closing.corners[2].u, u_of(closing.points[2]));

    // A planar map is never repaired.
    m.flags = mapping_s::planar;
    m.size = {0.1f, 1, 1};
    polygon_s flat({{-0.05f, 0, 0}, {0.05f, 0, 0}, {0, 1, 0}});
    flat.map(m);
    EXPECT_FLOAT_EQ(flat.corners[0].u, 0.0f);
    EXPECT_FLOAT_EQ(flat.corners[1].u, 1.0f);
}

TEST(map_polygon, cubic_maps_project_along_the_main_axis_of_each_polygon)
{
    mapping_s m;
    m.size = {2, 4, 8};
    m.flags = mapping_s::cubic | mapping_s::cylindrical | mapping_s::y_axis;
    struct {
        const char* what;
        std::vector<vec3_c> points;
        uint32_t planar_axis;
    } const cases[] = {
        {"facing x", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, mapping_s::x_axis},
        {"facing y", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, mapping_s::y_axis},
        {"facing z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, mapping_s::z_axis},
        {"x and y tie: y", {{0, 0, 0}, {0, 0, 1}, {1, -1, 0}}, mapping_s::y_axis},
        {"x and z tie: z", {{0, 0, 0}, {0, 1, 0}, {1, 0, -1}}, mapping_s::z_axis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        polygon_s polygon(c.points);
        polygon.map(m);
        for (size_t i = 0; i < c.points.size(); ++i) {
            float u, v;
            project_point(c.points[i], mapping_s::planar | c.planar_axis, m, u, v);
            EXPECT_FLOAT_EQ(polygon.corners[i].u, u);
            EXPECT_FLOAT_EQ(polygon.corners[i].v, v);
        }
    }
}

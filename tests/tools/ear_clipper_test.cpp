// Ear clipping of kesto-convert: every polygon is covered exactly once, in its own winding.
#include "tools/kesto-convert/ear_clipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

vec3_c cross(const vec3_c& a, const vec3_c& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Corners in the plane z = 0 given as x, y pairs.
std::vector<vec3_c> flat(const std::vector<float>& xy)
{
    std::vector<vec3_c> corners;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        corners.push_back({xy[i], xy[i + 1], 0.0f});
    return corners;
}

struct polygon_case_s {
    std::string name;
    std::vector<vec3_c> corners;
    float area;
    vec3_c facing;  // the side the polygon faces by its winding
};

}  // namespace

TEST(ear_clipper, covers_each_polygon_once_in_its_winding)
{
    const vec3_c up{0, 0, 1};
    // The L of the concave case laid into the plane x = 5, winding towards −x.
    std::vector<vec3_c> side;
    for (const vec3_c& c : flat({0, 0, 0, 4, 1, 4, 1, 1, 3, 1, 3, 0}))
        side.push_back({5.0f, c.x, c.y});
    const polygon_case_s cases[] = {
        {"convex square", flat({0, 0, 2, 0, 2, 2, 0, 2}), 4.0f, up},
        {"concave L", flat({0, 0, 3, 0, 3, 1, 1, 1, 1, 4, 0, 4}), 6.0f, up},
        {"five-pointed star",
         flat({-1, 1, -3, 1, -1.5f, -0.5f, -2, -3, 0, -1.5f, 2, -3, 1.5f, -0.5f, 3, 1, 1, 1, 0, 3}), 14.5f, up},
        {"comb", flat({0, 0, 7, 0, 7, 3, 6, 3, 6, 1, 5, 1, 5, 3, 4, 3, 4, 1, 3, 1, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3}),
         15.0f, up},
        // Corners on straight edges.
        {"square with corners on its edges", flat({0, 0, 1, 0, 2, 0, 2, 1, 2, 2, 1, 2, 0, 2, 0, 1}), 4.0f, up},
        // A square hole joined to the outline by an edge walked both ways, as modellers write holes.
        {"keyhole", flat({0, 0, 4, 0, 4, 4, 0, 4, 0, 0, 1, 1, 1, 3, 3, 3, 3, 1, 1, 1}), 12.0f, up},
        {"L upright, wound the other way", side, 6.0f, {-1, 0, 0}},
    };
    ear_clipper_c clipper;
    for (const polygon_case_s& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& triangles = clipper.clip(c.corners.data(), static_cast<uint32_t>(c.corners.size()));
        // Corners that come to lie on a straight line while clipping go without a triangle.
        EXPECT_LE(triangles.size(), c.corners.size() - 2);
        float total = 0.0f;
        for (const auto& t : triangles) {
            for (uint32_t corner : t)
                ASSERT_LT(corner, c.corners.size());
            const vec3_c n = cross(c.corners[t[1]] - c.corners[t[0]], c.corners[t[2]] - c.corners[t[0]]);
            const float facing_area = dot(n, c.facing) * 0.5f;
            EXPECT_GT(facing_area, 0.0f) << "a triangle faces the other way";
            total += facing_area;
        }
        // Same winding everywhere and the polygon's area in all: no overlap and no gap.
        EXPECT_NEAR(total, c.area, 1e-4f);
    }
}

TEST(ear_clipper, ends_on_polygons_that_cross_themselves_or_have_no_area)
{
    ear_clipper_c clipper;
    const std::vector<vec3_c> bow_tie = flat({0, 0, 2, 2, 2, 0, 0, 2});
    EXPECT_EQ(clipper.clip(bow_tie.data(), 4).size(), 1u);
    EXPECT_TRUE(clipper.rough());
    const std::vector<vec3_c> line = flat({0, 0, 1, 0, 2, 0, 3, 0});
    EXPECT_TRUE(clipper.clip(line.data(), 4).empty());
    EXPECT_FALSE(clipper.rough());
    const std::vector<vec3_c> twice = flat({0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1});
    EXPECT_LE(clipper.clip(twice.data(), 8).size(), 6u);
}

// Large polygons: every corner of a simple one is used (no sliver lost to a tolerance that is too
// coarse for close corners, no rest cut roughly for want of budget), and one that crosses itself
// everywhere ends, said to be rough.
TEST(ear_clipper, large_polygons)
{
    const double pi = 3.141592653589793;
    std::vector<vec3_c> circle(64000);
    for (size_t i = 0; i < circle.size(); ++i)
        circle[i] = {float(std::cos(2 * pi * i / 64000)), float(std::sin(2 * pi * i / 64000)), 0.0f};
    // Two arms of a spiral band joined at both ends: ears only where the band bends.
    std::vector<vec3_c> spiral;
    for (int i = 0; i < 32000; ++i) {
        const double t = i / 32000.0 * 40 * pi;
        spiral.push_back({float((1 + t) * std::cos(t)), float((1 + t) * std::sin(t)), 0.0f});
    }
    for (int i = 31999; i >= 0; --i) {
        const double t = i / 32000.0 * 40 * pi;
        spiral.push_back({float((4 + t) * std::cos(t)), float((4 + t) * std::sin(t)), 0.0f});
    }
    // Long thin ears whose boxes span much of the curve's order.
    std::vector<vec3_c> star(64000);
    for (size_t i = 0; i < star.size(); ++i) {
        const double r = i % 2 ? 0.01 : 1.0, a = 2 * pi * i / 64000;
        star[i] = {float(r * std::cos(a)), float(r * std::sin(a)), 0.0f};
    }
    ear_clipper_c clipper;
    for (const auto& [name, corners] :
         {std::pair{"circle", circle}, std::pair{"spiral band", spiral}, std::pair{"star", star}}) {
        SCOPED_TRACE(name);
        const auto& triangles = clipper.clip(corners.data(), uint32_t(corners.size()));
        EXPECT_EQ(triangles.size(), corners.size() - 2);
        EXPECT_FALSE(clipper.rough());
        double polygon = 0.0, total = 0.0;
        for (size_t i = 0; i < corners.size(); ++i) {
            const vec3_c &a = corners[i], &b = corners[(i + 1) % corners.size()];
            polygon += (double(a.x) * b.y - double(b.x) * a.y) / 2;
        }
        for (const auto& t : triangles)
            total += cross(corners[t[1]] - corners[t[0]], corners[t[2]] - corners[t[0]]).z / 2.0;
        EXPECT_NEAR(total, polygon, std::fabs(polygon) * 1e-5);
    }

    std::vector<vec3_c> scattered;
    uint32_t seed = 1;
    for (int i = 0; i < 64000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        scattered.push_back({float(seed >> 16 & 0x3FFF), float(seed & 0x3FFF), 0.0f});
    }
    EXPECT_FALSE(clipper.clip(scattered.data(), 64000).empty());
    EXPECT_TRUE(clipper.rough());
}

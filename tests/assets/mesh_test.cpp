// Meshes without a renderer: compaction, face orientation, the point index, building, morphs and dumps.
#include "scene/camera.h"
#include "scene/clip_test.h"
#include "scene/scene.h"
#include "tests/assets/mesh_builder.h"
#include "tests/assets/recording_renderer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

namespace {

// Only the point is set; texture coordinates and normal keep the defaults of corner_s, so records
// on one point start out equal in the other fields. A test that wants normals hands them to
// add_triangles separately, in the same order.
std::vector<corner_s> plain_corners(const std::vector<uint32_t>& points)
{
    std::vector<corner_s> corners;
    for (uint32_t p : points)
        corners.push_back({p});
    return corners;
}

// The cube's corner normals without smoothing: each corner gets its own face's normal.
std::vector<vec3_c> face_normals_per_corner(const mesh_c& mesh, const std::vector<uint32_t>& corners)
{
    // The result runs parallel to `corners`: entry i belongs to corner i. The cross product takes
    // the corners in the same order as add_triangles does for its face normals, so both point to
    // the same side.
    std::vector<vec3_c> normals;
    for (size_t t = 0; t < corners.size(); t += 3) {
        const vec3_c& a = mesh.points[corners[t]];
        const vec3_c n = normalize(cross(mesh.points[corners[t + 1]] - a, mesh.points[corners[t + 2]] - a));
        // Three copies, one per corner of the triangle. The two triangles of a cube face get equal
        // normals, so the corners they share on the diagonal can still become one vertex.
        normals.insert(normals.end(), 3, n);
    }
    return normals;
}

// Compaction as the quadratic search does it: the first earlier vertex equal in point, u, v and normal.
std::vector<uint32_t> reference_first(const std::vector<corner_s>& v)
{
    // An entry equal to its own index marks a corner that is kept as a vertex; any other entry
    // names the earlier corner it repeats. For four corners where only the third repeats the
    // first, the result is 0, 1, 0, 3.
    std::vector<uint32_t> first(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        first[i] = static_cast<uint32_t>(i);
        // The comparison is by float value, not by bits: 0.0 equals -0.0, and a corner with a NaN
        // in any compared field equals nothing, so it stays its own first corner.
        for (size_t j = 0; j < i; ++j)
            if (v[j].point == v[i].point && v[j].u == v[i].u && v[j].v == v[i].v && v[j].normal.x == v[i].normal.x &&
                v[j].normal.y == v[i].normal.y && v[j].normal.z == v[i].normal.z) {
                first[i] = static_cast<uint32_t>(j);
                // Stopping at the first match makes the entry a kept corner itself. If j had an
                // earlier equal, that one would equal i too and would have been found before j.
                // The callers rely on this when they look up the rank of first[i].
                break;
            }
    }
    return first;
}

}  // namespace

// Counts the vertices left after compaction for each way of giving normals. The cube has 36 corner
// records. With hard edges each of the six faces keeps four distinct ones, 24 in all; once every
// corner on a point has the same normal, only the eight points remain.
TEST(compaction, a_cube_keeps_a_vertex_per_corner_and_face_until_its_edges_are_smoothed)
{
    struct case_s {
        const char* what;
        int normals;  // 0 none, 1 per face, 2 smoothed within 89.5°, 3 smoothed within 135°
        uint32_t vertices;
    };
    const case_s cases[] = {
        {"no normals: corners on one point are one vertex", 0, 8},
        {"hard edges: four corners per face", 1, 24},
        {"smoothing angle below the cube's 90° edges keeps them hard", 2, 24},
        {"smoothing angle wider than the edges: one vertex per point", 3, 8},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        mesh_c mesh("Cube");
        cube_points(mesh);
        const std::vector<uint32_t> corners = cube_corners();
        std::vector<vec3_c> normals;
        if (c.normals == 1)
            normals = face_normals_per_corner(mesh, corners);
        else if (c.normals >= 2)
            normals = smoothed_corner_normals(mesh, corners, std::cos(c.normals == 2 ? 1.562069680534925f : 2.356f));
        tri_mesh_c* element = add_triangles(mesh, "Surface", material_c{}, plain_corners(corners), normals);
        mesh.add_element(element);
        EXPECT_EQ(element->vertex_count, c.vertices);
        for (uint32_t t = 0; t < element->triangle_count; ++t)
            for (int k = 0; k < 3; ++k) {
                const vertex_c* v = element->triangles[t].vertex[k];
                // The pointer has to lie inside the element's own vertex array before it is
                // followed, hence the asserts, which end the test instead of reading outside the
                // array.
                ASSERT_GE(v, element->vertices.get());
                ASSERT_LT(v, element->vertices.get() + element->vertex_count);
                // A vertex refers to the mesh's point by address and holds no copy, so the check
                // compares addresses. Corner k of triangle t is entry 3t + k of the index list.
                EXPECT_EQ(v->point, &mesh.points[corners[3 * t + k]]);
            }
    }
}

TEST(compaction, matches_the_search_of_every_earlier_vertex_on_random_corners)
{
    // Few distinct values so that many corners are equal; zeros of both signs are equal, a NaN never is.
    const float values[] = {0.0f, -0.0f, 0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN()};
    struct case_s {
        const char* what;
        uint32_t points;
        uint32_t point_step;      // between the points used
        uint32_t texture_values;  // 0: u among the first three values
    };
    // Hundreds of distinct vertices on one point are too many to compare one by one with each other.
    // At 6,000 corners, points 8192 apart share one list of the search by point.
    const case_s cases[] = {
        {"a few distinct vertices on each of four points", 4, 1, 0},
        {"hundreds of distinct vertices on one point", 1, 1, 600},
        {"points 8192 apart", 4, 8192, 0},
    };
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(7);
        mesh_c mesh("Random");
        // Room for the highest index in use: with four points 8192 apart that is 24576, inside the
        // 32768 allocated. The points in between stay unused.
        mesh.allocate_points(c.points * c.point_step);
        const uint32_t n = 3 * 2000;
        tri_mesh_c element("Surface");
        element.allocate_triangles(n / 3);
        std::vector<corner_s> corners(n);
        for (corner_s& corner : corners) {
            // The remainder is taken first and then multiplied by the step, which gives 0, 8192,
            // 16384 or 24576 in the last case.
            corner.point = random() % c.points * c.point_step;
            // Without a texture range u is 0.0, -0.0 or 0.5, two distinct values because the zeros
            // are equal. As v and normal.x are zeros of either sign, a point then has at most two
            // distinct vertices besides those with a NaN.
            corner.u = c.texture_values ? static_cast<float>(random() % c.texture_values) : values[random() % 3];
            corner.v = values[random() % 2];
            // About one corner in a hundred gets a NaN as its normal's z and must therefore stay a
            // vertex of its own, even if its other fields match an earlier corner.
            corner.normal = {values[random() % 2], 0.0f, values[random() % 100 == 0 ? 4 : 3]};
        }
        // The reference search and the bit checks work from this copy, so they don't depend on
        // what compaction leaves in `corners`.
        const std::vector<corner_s> before = corners;
        element.compact_vertices(mesh.points.get(), corners);

        const std::vector<uint32_t> first = reference_first(before);
        // `kept` lists the first corners in order, and `rank` turns such a corner's index into its
        // vertex number. With first = 0, 1, 0, 3, kept is 0, 1, 3 and rank[3] is 2, so corner 3
        // belongs to vertex 2 and corner 2 to vertex 0.
        std::vector<uint32_t> kept, rank(n);
        for (uint32_t i = 0; i < n; ++i)
            if (first[i] == i) {
                rank[i] = static_cast<uint32_t>(kept.size());
                kept.push_back(i);
            }
        // An assert, because the loop below indexes the vertices by positions in `kept`.
        ASSERT_EQ(element.vertex_count, kept.size());
        // In the order of first use, each with the bits of its first corner (the sign of its zeros).
        for (uint32_t k = 0; k < kept.size(); ++k) {
            const vertex_c& v = element.vertices[k];
            const corner_s& from = before[kept[k]];
            EXPECT_EQ(v.point, &mesh.points[from.point]);
            // Compared as bits because a float comparison would accept the wrong sign of a zero
            // and would reject a NaN that was copied correctly. normal.y is left out, as it is 0.0
            // in every corner here.
            EXPECT_EQ(bits(v.u), bits(from.u));
            EXPECT_EQ(bits(v.v), bits(from.v));
            EXPECT_EQ(bits(v.normal.x), bits(from.normal.x));
            EXPECT_EQ(bits(v.normal.z), bits(from.normal.z));
        }
        // Each triangle corner must point at the vertex of its first equal corner, so shared
        // corners share one record rather than equal copies.
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(element.triangles[i / 3].vertex[i % 3], &element.vertices[rank[first[i]]]);
    }
}

// An importer announces how many corners it will hand over; one that hands over more still gets the
// answer of the search of every earlier corner, through the lists and, once they cost too much, the
// table, which grows past the room it was made with.
TEST(compaction, a_compactor_handed_more_corners_than_announced_keeps_the_same_vertices)
{
    std::mt19937 random(11);
    std::vector<corner_s> corners(3000);
    for (corner_s& corner : corners) {
        corner.point = random() % 3;
        // 700 values on three points allow 2100 distinct pairs, so 3000 corners bring both many
        // vertices and many repeats.
        corner.u = static_cast<float>(random() % 700);
        // About one corner in fifty has a NaN normal and can't be merged. This adds vertices that
        // no later corner may find.
        corner.normal = {0.0f, 0.0f, random() % 50 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0f};
    }
    // Only 16 corners are announced, while 3000 follow. The second argument covers the three
    // points in use, 0 to 2.
    vertex_compactor_c compactor(16, 3);
    for (const corner_s& corner : corners)
        compactor.add(corner);

    const std::vector<uint32_t> first = reference_first(corners);
    // Filled in only at first corners; other entries stay 0 and are not read, because the lookups
    // below go through first[i].
    std::vector<uint32_t> rank(corners.size());
    uint32_t kept = 0;
    for (uint32_t i = 0; i < corners.size(); ++i)
        if (first[i] == i)
            rank[i] = kept++;
    ASSERT_EQ(compactor.kept().size(), kept);
    // One entry per corner handed over, repeats included, whereas kept() has one per distinct
    // vertex.
    ASSERT_EQ(compactor.vertex_of().size(), corners.size());
    for (uint32_t i = 0; i < corners.size(); ++i) {
        ASSERT_EQ(compactor.vertex_of()[i], rank[first[i]]) << "corner " << i;
        // u is a whole number from 0 to 699, so plain equality is enough here. It shows that the
        // vertex a corner was given really carries that corner's value.
        EXPECT_EQ(compactor.kept()[rank[first[i]]].u, corners[i].u);
    }
}

// A large mesh's records are written once, without zeroing first: every field must come out as it
// did from zeroed records, on storage that last held other bytes (the sanitized build fills what it
// hands out; the normal one hands back the blocks just freed).
TEST(compaction, records_written_once_equal_those_of_zeroed_storage)
{
    mesh_c mesh("Cube");
    cube_points(mesh);
    const std::vector<uint32_t> points = cube_corners();
    const std::vector<vec3_c> normals = face_normals_per_corner(mesh, points);
    std::vector<corner_s> corners = plain_corners(points);
    std::vector<vec3_c> faces;
    for (size_t c = 0; c < corners.size(); ++c) {
        corners[c].u = 0.25f * float(corners[c].point % 3);
        // The negative zero is deliberate: the byte comparison below tells it from 0.0, so its
        // sign has to survive both ways of building.
        corners[c].v = c % 2 ? 1.0f : -0.0f;
        corners[c].normal = normals[c];
        if (c % 3 == 0)
            faces.push_back(normals[c] * 2.0f);  // not what the corners make of it: taken as given
    }
    // The reference takes the step-by-step route: allocate the triangles, set their normals, then
    // compact. The face normals set before compaction are expected to be there still afterwards.
    tri_mesh_c zeroed("Zeroed");
    zeroed.allocate_triangles(uint32_t(faces.size()));
    for (uint32_t t = 0; t < faces.size(); ++t)
        zeroed.triangles[t].normal = faces[t];
    zeroed.compact_vertices(mesh.points.get(), corners);

    // One block of the size of each array, filled with a pattern other than zero and freed
    // directly before the second element is built. If the allocator hands these blocks back, a
    // field that was not written shows 0xa5 bytes and differs from its zeroed counterpart.
    for (const size_t bytes : {sizeof(vertex_c) * zeroed.vertex_count, sizeof(triangle_c) * faces.size()}) {
        auto* dirty = static_cast<unsigned char*>(::operator new(bytes));
        std::fill(dirty, dirty + bytes, 0xa5);
        ::operator delete(dirty);
    }
    tri_mesh_c written("Written");
    // The order matters: start_corners gives the compactor, every corner is added in triangle
    // order, and only then does take_triangles make the records, three corners for each entry of
    // `faces`.
    vertex_compactor_c compactor = written.start_corners(uint32_t(corners.size()), mesh.point_total);
    for (const corner_s& corner : corners)
        compactor.add(corner);
    written.take_triangles(mesh.points.get(), compactor, faces);

    // Compares the bytes of a whole field, so zeros of different sign count as different and NaNs
    // with the same bits as equal.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    ASSERT_EQ(written.vertex_count, zeroed.vertex_count);
    for (uint32_t k = 0; k < written.vertex_count; ++k) {
        SCOPED_TRACE(k);
        const vertex_c &a = written.vertices[k], &b = zeroed.vertices[k];
        // Both elements were built over the same mesh, so equal points have equal addresses.
        EXPECT_EQ(a.point, b.point);
        EXPECT_TRUE(same(a.u, b.u) && same(a.v, b.v) && same(a.normal, b.normal));
        EXPECT_TRUE(same(a.shade, b.shade));
        EXPECT_EQ(a.stamp, b.stamp);
    }
    ASSERT_EQ(written.triangle_count, zeroed.triangle_count);
    for (uint32_t t = 0; t < written.triangle_count; ++t) {
        SCOPED_TRACE(t);
        const triangle_c &a = written.triangles[t], &b = zeroed.triangles[t];
        EXPECT_TRUE(same(a.normal, b.normal));
        EXPECT_TRUE(same(a.shade, b.shade));
        // Each element has its own vertex array, so the pointers themselves differ; their distance
        // from the start of the array is what must agree.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(a.vertex[c] - written.vertices.get(), b.vertex[c] - zeroed.vertices.get());
    }
}

TEST(smoothers, sum_the_same_faces_in_the_same_order_as_a_search_of_every_corner)
{
    std::mt19937 random(3);
    const uint32_t points = 50;
    std::vector<uint32_t> corners(3 * 400);
    // 1200 corners on 50 points put about 24 corners on each point.
    for (uint32_t& c : corners)
        c = random() % points;  // degenerate triangles too: two corners on one point count twice
    std::vector<vec3_c> faces(corners.size() / 3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (vec3_c& f : faces)
        f = normalize({unit(random), unit(random), unit(random)});
    std::vector<uint32_t> groups(faces.size());
    // One or two of four bits: when both draws give the same bit the mask has just that one. Some
    // pairs of faces therefore share a group and others don't.
    for (uint32_t& g : groups)
        g = 1u << (random() % 4) | 1u << (random() % 4);
    const point_triangle_index_c index(corners, points);
    angle_smoother_c by_angle(index, faces);
    group_smoother_c by_group(index, groups, faces);
    for (size_t c = 0; c < corners.size(); ++c) {
        const size_t own = c / 3;
        // The expected sums visit the corners in index order. Float addition depends on its order,
        // so the exact comparison below holds only if the smoothers add the same faces in the same
        // sequence.
        vec3_c within{}, shared{};
        for (size_t s = 0; s < faces.size(); ++s)
            for (int k = 0; k < 3; ++k)
                if (corners[3 * s + k] == corners[c]) {
                    // For unit normals the dot product is the cosine of the angle between them, so
                    // 0.2 admits faces up to about 78 degrees apart. The corner's own face passes
                    // this test as well.
                    if (dot(faces[s], faces[own]) >= 0.2f)
                        within = within + faces[s];
                    if (groups[s] & groups[own])
                        shared = shared + faces[s];
                }
        ASSERT_EQ(by_angle.smoothed_sum(corners[c], uint32_t(own), 0.2f), within) << "corner " << c;
        ASSERT_EQ(by_group.smoothed_sum(corners[c], uint32_t(own)), shared) << "corner " << c;
    }
}

// A point crowded with faces is summed in groups: by direction, where the smoothing angle's edge
// moves by at most a cell, and by distinct group mask, which changes nothing but the order of the sum.
TEST(smoothers, a_crowded_point_sums_its_faces_in_groups)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const uint32_t count = 3000;
    std::vector<uint32_t> corners;
    std::vector<vec3_c> faces(count);
    std::vector<uint32_t> groups(count);
    for (uint32_t t = 0; t < count; ++t) {
        // A fan: every triangle has a corner on point 0, which makes it crowded with 3000 corners,
        // while point 1 is used by the first triangle alone. The highest index is count + 1, hence
        // the count + 2 points given to the index.
        corners.insert(corners.end(), {0, 1 + t, 2 + t});
        faces[t] = normalize({unit(random), unit(random), unit(random)});
        // Every seventh face has mask 0 and shares a group with nothing, itself included. The
        // others have one of three bits, some with bit 31 added, so at most seven distinct masks
        // occur.
        groups[t] = t % 7 == 0 ? 0 : 1u << (random() % 3) | (t % 5 == 0 ? 1u << 31 : 0);
    }
    faces[3] = normalize(vec3_c{0, 0, 0});  // a degenerate face: within no angle of anything
    // Mask 0 keeps the degenerate face out of every group sum, whatever its normal contains.
    groups[3] = 0;
    const point_triangle_index_c index(corners, count + 2);
    ASSERT_TRUE(index.crowded(0));
    ASSERT_FALSE(index.crowded(1));
    angle_smoother_c by_angle(index, faces);
    group_smoother_c by_group(index, groups, faces);
    const float threshold = std::cos(1.0f);
    // The smallest cosine seen between the grouped sum and the exact one; it starts at 1, full
    // agreement, and can only fall.
    float worst = 1.0f;
    for (uint32_t own = 0; own < count; ++own) {
        vec3_c within{}, shared{};
        for (uint32_t s = 0; s < count; ++s) {
            if (dot(faces[s], faces[own]) >= threshold)
                within = within + faces[s];
            if (groups[s] & groups[own])
                shared = shared + faces[s];
        }
        if (own == 3) {
            // The degenerate face is not even within the angle of itself, so its sum is exactly
            // zero. It has no direction to normalise and is kept out of `worst`.
            EXPECT_EQ(by_angle.smoothed_sum(0, own, threshold), vec3_c{});
        } else {
            // Only directions are compared: a face near the edge of the angle may be counted in
            // one sum and not in the other, which changes the length too.
            const vec3_c seen = normalize(by_angle.smoothed_sum(0, own, threshold));
            worst = std::min(worst, dot(seen, normalize(within)));
        }
        const vec3_c grouped = by_group.smoothed_sum(0, own);
        // A tolerance instead of equality, since summing mask by mask adds the same faces in
        // another order and rounds differently.
        EXPECT_NEAR(grouped.x, shared.x, 1e-3f) << "face " << own;
        EXPECT_NEAR(grouped.y, shared.y, 1e-3f) << "face " << own;
        EXPECT_NEAR(grouped.z, shared.z, 1e-3f) << "face " << own;
    }
    // Within about a cell's width (6 degrees) of the sum of each face within the angle.
    EXPECT_GT(worst, std::cos(0.12f));
    EXPECT_FALSE(by_group.cut_short());
}

// Past the distinct masks that are compared with each other, a corner takes the faces of its own
// mask only, and the smoother says so.
TEST(smoothers, a_point_with_too_many_distinct_masks_sums_each_mask_alone)
{
    // With two faces to a mask this makes most_masks + 1 distinct masks, just one past the limit.
    const uint32_t count = 2 * uint32_t(group_smoother_c::most_masks) + 2;
    std::vector<uint32_t> corners;
    std::vector<vec3_c> faces(count);
    std::vector<uint32_t> groups(count);
    for (uint32_t t = 0; t < count; ++t) {
        corners.insert(corners.end(), {0, 1 + t, 2 + t});
        faces[t] = normalize(vec3_c{float(t % 7), 1.0f, float(t % 3)});
        groups[t] = 1 + t / 2;  // two faces a mask, and neighbouring masks share bits
    }
    const point_triangle_index_c index(corners, count + 2);
    group_smoother_c by_group(index, groups, faces);
    for (uint32_t own = 0; own < count; ++own)
        ASSERT_EQ(by_group.smoothed_sum(0, own), faces[own & ~1u] + faces[own | 1u]) << "face " << own;
    EXPECT_TRUE(by_group.cut_short());
}

// Finishing the load may rotate a triangle's corners but not swap two of them. In the first case
// the edges measure 1, √5 and √10, the longest running from corner 2 to corner 0, so the order
// becomes 2, 0, 1.
TEST(orientation, the_longest_edge_comes_first_keeping_the_winding)
{
    struct case_s {
        const char* what;
        vec3_c a, b, c;
        int first;  // which original corner ends first
    };
    const case_s cases[] = {
        {"longest edge from corner 2 to corner 0", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, 2},
        {"longest edge from corner 1 to corner 2", {0, 0, 0}, {1, 0, 0}, {-2, 2, 0}, 1},
        {"longest edge already first", {0, 0, 0}, {4, 0, 0}, {2, 1, 0}, 0},
        {"equilateral keeps its order", {0, 0, 0}, {2, 0, 0}, {1, std::sqrt(3.0f), 0}, 0},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        mesh_c mesh("Triangle");
        set_points(mesh, {c.a, c.b, c.c});
        tri_mesh_c* element = add_triangles(mesh, "Surface", material_c{}, {{0}, {1}, {2}});
        // Remembered before the element is added and the mesh finished, while the vertices are
        // still in the order of the corners given.
        vertex_c* original[3] = {element->triangles[0].vertex[0], element->triangles[0].vertex[1],
                                 element->triangles[0].vertex[2]};
        mesh.add_element(element);
        mesh.finish_load();
        // Each slot is checked against a rotation starting at `first`. A swap of two corners would
        // also bring the longest edge to the front but would turn the face around, and it fails
        // here.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(element->triangles[0].vertex[k], original[(c.first + k) % 3]);
    }
}

TEST(mesh, finishing_sets_the_box_around_the_points_and_a_mesh_without_points_is_fatal)
{
    mesh_c mesh("Box");
    set_points(mesh, {{-1, 2, 3}, {4, -5, 6}, {0, 0, -7}});
    mesh.finish_load();
    // Each coordinate is taken on its own, so the corner need not be one of the points: here x, y
    // and z come from three different ones. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(mesh.min_corner(), (vec3_c{-1, -5, -7}));
    EXPECT_EQ(mesh.max_corner(), (vec3_c{4, 2, 6}));

    mesh_c empty("Nothing");
    EXPECT_FATAL(empty.finish_load(), "Z3N", "Nothing", "List of points not found!");
}

TEST(mesh, elements_go_to_the_translucent_list_when_their_material_is_translucent)
{
    struct case_s {
        const char* what;
        uint8_t flags;
        float transparency;
        bool translucent;
    };
    const case_s cases[] = {
        {"plain", 0, 0.0f, false},
        {"additive", material_c::additive, 0.0f, true},
        {"transparent", 0, 0.25f, true},
        {"double sided and smooth", material_c::double_sided | material_c::smoothing, 0.0f, false},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        mesh_c mesh("Mesh");
        material_c material;
        material.flags = c.flags;
        material.transparency = c.transparency;
        // The material is complete before this call, because add_element picks the list from it.
        // Nothing here deletes the element; it is handed over to the mesh.
        mesh.add_element(new wire_mesh_c("Lines", material));
        EXPECT_EQ(mesh.translucent_elements.count(), c.translucent ? 1 : 0);
        EXPECT_EQ(mesh.opaque_elements.count(), c.translucent ? 0 : 1);
        EXPECT_EQ(mesh.has_opaque(), !c.translucent);
        EXPECT_EQ(mesh.has_translucent(), c.translucent);
        mesh.dissolve = 0.5f;  // a dissolving mesh draws its opaque elements with the translucent ones
        EXPECT_FALSE(mesh.has_opaque());
        EXPECT_TRUE(mesh.has_translucent());
    }
}

TEST(mesh, a_morph_blends_towards_a_target_with_as_many_points)
{
    mesh_c mesh("Start");
    set_points(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    tri_mesh_c* element = add_triangles(mesh, "Surface", material_c{}, {{0}, {1}, {2}});
    mesh.add_element(element);
    mesh.finish_load();
    mesh_c target("End");
    set_points(target, {{0, 0, 4}, {2, 0, 4}, {0, 0, 6}});
    target.finish_load();

    mesh.set_morph_target(&target);
    EXPECT_EQ(mesh.dependency(), &target);
    // Halfway between the start and the target, the third point goes from (0, 2, 0) and (0, 0, 6)
    // to (0, 1, 3).
    mesh.morph = 0.5f;
    recording_renderer_c renderer;
    scene_c scene;
    camera_c camera;
    mesh.flags &= ~object_visible;  // morphs, then stops before the view test
    mesh.prepare(renderer, scene, camera, 0.0f, 0);
    EXPECT_EQ(mesh.points[2], (vec3_c{0, 1, 3}));
    EXPECT_EQ(mesh.last_morph, 0.5f);
    // A marker that a second blend would overwrite. It survives because the amount still equals
    // last_morph, so code that moves points by hand can't count on the morph to restore them.
    mesh.points[2] = {9, 9, 9};  // the same amount again leaves the points alone
    mesh.prepare(renderer, scene, camera, 0.0f, 0);
    EXPECT_EQ(mesh.points[2], (vec3_c{9, 9, 9}));
    EXPECT_TRUE(renderer.visible.empty());

    // One point against three: the points are blended in pairs, so a different count is fatal, and
    // so is a target that is not a mesh.
    mesh_c fewer("Fewer");
    set_points(fewer, {{0, 0, 0}});
    EXPECT_FATAL(mesh.set_morph_target(&fewer), "Z3N", "Start", "Inconsistent metamorph target!");
    object_c null_object("Null");
    EXPECT_FATAL(mesh.set_morph_target(&null_object), "Z3N", "Start", "Inconsistent metamorph target!");
}

TEST(mesh, the_dump_names_the_mesh_its_counts_and_each_material)
{
    mesh_c mesh("Ship");
    cube_points(mesh);
    material_c hull;
    hull.color = {1.0f, 0.5f, 0.0f};
    hull.diffusion = 0.75f;
    hull.specularity = 0.5f;
    hull.glossiness = 16.0f;
    hull.flags = material_c::smoothing | material_c::color_highlights;
    // Without normals the cube's corners merge into its eight points, which is the vertex count
    // expected in the dump.
    tri_mesh_c* element = add_triangles(mesh, "Hull", hull, plain_corners(cube_corners()));
    mesh.add_element(element);
    material_c rig;
    rig.flags = material_c::outline | material_c::double_sided;
    rig.line_thickness = 2.0f;
    rig.luminosity = 1.0f;
    auto* lines = new wire_mesh_c("Rig", rig);
    lines->allocate_vertices(2);
    lines->allocate_lines(1);
    mesh.add_element(lines);
    mesh.finish_load();

    std::ostringstream out;
    mesh.dump_info(out);
    // The sizes are computed rather than written out because record sizes depend on the platform;
    // whole-number division turns the small wire mesh into 0 kb. The 13 faces are twelve triangles
    // and one line. A colour part of 0.5 is 127.5 of 255 and is cut to 0x7f.
    EXPECT_EQ(out.str(), "MESH \"Ship\" (" + std::to_string(mesh.memory_size() / 1024) +
                             " kb)\nPosition: 0, 0, 0\nDirection: 0\xb0, 0\xb0, 0\xb0\n"
                             "Points: 8\nFaces: 13\nMaterials: 2\n"
                             "\nTRI-MESH MATERIAL \"Hull\" (" +
                             std::to_string(element->memory_size() / 1024) +
                             " kb)\nSmoothing\nColor Highlights\nColor: 0xff7f00\nDiffusion: 0.75\nSpecularity: 0.5\n"
                             "Glossiness: 16\nVertices: 8\nTriangles: 12\n"
                             "\nWIRE MESH MATERIAL \"Rig\" (0 kb)\nDouble Sided\nOutline\nColor: 0x000000\n"
                             "Luminosity: 1\nDiffusion: 0\nSpecularity: 0\nLine Thickness: 2\nVertices: 2\nLines: 1\n");
}

TEST(mesh, preparing_submits_only_what_the_camera_sees)
{
    struct case_s {
        const char* what;
        vec3_c position;
        float dissolve;
        bool facing_away;
        bool submitted;
    };
    const case_s cases[] = {
        {"in front of the camera", {0, 0, 0}, 0.0f, false, true},
        {"almost dissolved", {0, 0, 0}, 0.999f, false, true},
        {"dissolved", {0, 0, 0}, 1.0f, false, false},
        {"behind the camera", {0, 0, -20}, 0.0f, false, false},
        {"off to the side", {50, 0, 0}, 0.0f, false, false},
        {"only back faces of a single-sided material", {0, 0, 0}, 0.0f, true, false},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        recording_renderer_c renderer;
        // The renderer's aspect and half sizes are set before set_projection is given the
        // renderer, and the camera is placed and transformed before that.
        renderer.aspect = 1.0f;
        renderer.half_width = 32.0f;
        renderer.half_height = 24.0f;
        scene_c scene;
        camera_c camera;
        camera.position = {0, 0, -10};
        camera.transform();
        camera.set_projection(renderer);

        mesh_c mesh("Square");
        set_points(mesh, {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}});
        // Swapping the last two corners reverses the winding. In the order 0, 1, 2 the face normal
        // points to negative z, towards the camera at z = -10; swapped, it points away.
        const std::vector<corner_s> corners =
            c.facing_away ? std::vector<corner_s>{{0}, {2}, {1}} : std::vector<corner_s>{{0}, {1}, {2}};
        mesh.add_element(add_triangles(mesh, "Surface", material_c{}, corners));
        mesh.finish_load();
        mesh.position = c.position;
        mesh.dissolve = c.dissolve;
        // The position takes effect through transform, so this has to come after it is set and
        // before prepare tests the mesh against the view.
        mesh.transform(nullptr);
        // The stamp is shared by every mesh, so only its growth can be checked, not its value.
        const int32_t stamp = mesh_c::frame_stamp;
        mesh.prepare(renderer, scene, camera, 0.0f, 0);
        EXPECT_EQ(renderer.visible.size(), c.submitted ? 1u : 0u);
        if (c.submitted) {
            EXPECT_EQ(mesh_c::frame_stamp, stamp + 1);
            EXPECT_EQ(mesh.clip_flags, uint32_t(clip_inside));
            // The eye as the mesh sees it: the camera's position less the mesh's. This simple
            // difference holds because the mesh isn't rotated.
            EXPECT_EQ(camera.eye, (vec3_c{-c.position.x, -c.position.y, -10 - c.position.z}));
            if (c.dissolve > 0.0f)
                mesh.draw_translucent(renderer);  // a dissolving mesh draws its opaque elements here
            else
                mesh.draw_opaque(renderer);
            // One begin and one batch with the single triangle, whichever of the two draw calls
            // was used.
            EXPECT_EQ(renderer.log, (std::vector<std::string>{"begin", "triangles 1"}));
        }
    }
}

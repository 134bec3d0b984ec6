/*
 * Checks how objects combine pivot, scale, rotation, position and parent into a world matrix, how
 * they are cloned and dumped, and how bounding volumes report corners and depths. The placement
 * tests set the fields, call transform on parents before children, and then push points through
 * the matrices. Volumes go through set_box and then transform_corners, after which the depths are
 * read. The last test joins the two halves by asking an object for the depths of its box.
 */
#include "math/angle.h"
#include "scene/object.h"
#include "tests/scene/stub_renderer.h"
#include "tests/support/vec_near.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(object, transform_places_scales_and_turns_about_the_pivot)
{
    struct case_s {
        const char* what;
        vec3_c pivot;
        vec3_c scale;
        vec3_c rotation;  // heading, pitch, bank in degrees
        vec3_c local;
        vec3_c expected;
    };
    // A point has the pivot subtracted, is scaled, turned by bank, pitch and heading, and then
    // moved. With pivot 1 and scale 2 the origin goes to (0 - 1) * 2 = -2, then 10 - 2 = 8. In the
    // bank row, +x turns to +y, which heading leaves alone; heading first would have given (10, 0,
    // -1).
    const case_s cases[] = {
        {"no pivot", {0, 0, 0}, {1, 1, 1}, {}, {1, 2, 3}, {11, 2, 3}},
        {"a pivot of -0 is no pivot", {-0.0f, 0, 0}, {1, 1, 1}, {}, {1, 2, 3}, {11, 2, 3}},
        {"pivot (1, 0, 0) with scale 2 moves the origin to -2 on x", {1, 0, 0}, {2, 2, 2}, {}, {0, 0, 0}, {8, 0, 0}},
        {"heading 90° takes +z to +x", {}, {1, 1, 1}, {90, 0, 0}, {0, 0, 1}, {11, 0, 0}},
        {"bank comes before heading", {}, {1, 1, 1}, {90, 0, 90}, {1, 0, 0}, {10, 1, 0}},
        {"pitch comes before heading", {}, {1, 1, 1}, {90, 90, 0}, {0, 0, 1}, {10, -1, 0}},
        {"the pivot turns with the object", {0, 0, 1}, {1, 1, 1}, {90, 0, 0}, {0, 0, 1}, {10, 0, 0}},
    };
    for (const case_s& c : cases) {
        object_c object("Object");
        object.position = {10, 0, 0};
        object.pivot = c.pivot;
        object.scale = c.scale;
        object.rotation = {degrees_to_radians(c.rotation.x), degrees_to_radians(c.rotation.y),
                           degrees_to_radians(c.rotation.z)};
        object.transform(nullptr);
        EXPECT_TRUE(vec_near(transform_point(c.local, object.world_matrix), c.expected)) << c.what;
        // The pivot shifts the geometry, not the object's reported position.
        EXPECT_EQ(object.world_position, (vec3_c{10, 0, 0})) << c.what;
    }
}

TEST(object, a_chain_three_deep_with_pivots_and_a_scaled_parent)
{
    object_c a("A");
    a.position = {10, 0, 0};
    a.rotation.heading = degrees_to_radians(90.0);
    object_c b("B");
    b.parent = &a;
    b.position = {0, 0, 5};
    b.scale = {2, 2, 2};
    b.pivot = {0, 0, 1};
    object_c c("C");
    c.parent = &b;
    c.position = {1, 0, 0};
    c.pivot = {0, 1, 0};
    // The argument is only used when the object has no parent of its own.
    object_c stranger("Stranger");
    stranger.position = {100, 100, 100};
    stranger.transform(nullptr);
    // Parents go first, since each child builds on its parent's finished matrices. The stranger's
    // position of 100 on each axis would be obvious in the results if the argument were used.
    a.transform(nullptr);
    b.transform(&stranger);
    c.transform(&stranger);
    // C's origin: minus its pivot (1, -1, 0) in B; minus B's pivot, doubled, plus (0, 0, 5): (2, -2, 3) in
    // A; turned by 90° and moved: (13, -2, -2).
    EXPECT_TRUE(vec_near(transform_point({0, 0, 0}, c.world_matrix), {13, -2, -2}));
    // C's own pivot is left out, but B's still counts: (1, 0, 0) less (0, 0, 1) is (1, 0, -1),
    // doubled and moved by 5 on z it is (2, 0, 3), and A takes that to (13, 0, -2).
    EXPECT_TRUE(vec_near(c.world_position, {13, 0, -2}));
    // The world matrix carries B's scale, the rotation matrix only the rotations.
    EXPECT_TRUE(vec_near(transform_direction({0, 0, 1}, c.world_matrix), {2, 0, 0}));
    EXPECT_TRUE(vec_near(transform_direction({0, 0, 1}, c.rotation_matrix), {1, 0, 0}));
    EXPECT_EQ(c.rotation_matrix.t, (vec3_c{}));
    // Without a parent the argument places the object.
    object_c loose("Loose");
    loose.transform(&a);
    EXPECT_TRUE(vec_near(loose.world_position, {10, 0, 0}));
}

TEST(object, clone_copies_placement_but_not_links_or_volume)
{
    object_c parent("Parent");
    object_c original("Original");
    original.parent = &parent;
    original.target = &parent;
    original.position = {1, 2, 3};
    original.scale = {4, 5, 6};
    original.pivot = {7, 8, 9};
    original.morph = 0.25f;
    original.dissolve = 0.5f;
    original.flags = object_visible | object_fogged;
    original.transform(nullptr);
    // Made nonzero before cloning, so that the 0 expected in the copy shows a reset rather than a
    // default carried over.
    original.clip_flags = 0x7f;
    dl_list_c<object_c> list;
    list.append(new object_c("Before"));
    // release() gives up the unique_ptr's hold, because the list takes a raw pointer. The copy is
    // appended after another object, so it has list neighbours while the original has none.
    list.append(original.clone().release());
    object_c& copy = *list.last();
    EXPECT_STREQ(copy.name.c_str(), "Original");
    // Compares addresses, not text: the copy must have its own storage for the name.
    EXPECT_NE(copy.name.c_str(), original.name.c_str());
    EXPECT_EQ(copy.parent, &parent);
    EXPECT_EQ(copy.target, &parent);
    EXPECT_EQ(copy.scale, original.scale);
    EXPECT_EQ(copy.pivot, original.pivot);
    EXPECT_EQ(copy.world_matrix, original.world_matrix);
    EXPECT_EQ(copy.world_position, original.world_position);
    EXPECT_EQ(copy.morph, 0.25f);
    EXPECT_EQ(copy.dissolve, 0.5f);
    EXPECT_EQ(copy.flags, original.flags);
    EXPECT_EQ(copy.clip_flags, 0u);
    EXPECT_EQ(copy.next(), nullptr);
    EXPECT_EQ(original.prev(), nullptr);
}

TEST(object, dump_shows_scale_and_pivot_only_when_they_matter)
{
    struct case_s {
        vec3_c scale;
        vec3_c pivot;
        const char* tail;
    };
    // A pivot of -0 counts as zero and prints no line, while the position's 1e-7 is printed as it
    // is rather than rounded to 0.
    const case_s cases[] = {
        {{1, 1, 1}, {0, 0, 0}, ""},
        {{1, 1, 1}, {-0.0f, 0, 0}, ""},
        {{2, 1, 0.5f}, {0, 0, 0}, "Scale: 2 1 0.5\n"},
        {{1, 1, 1}, {1, 0, -0.25f}, "Pivot Point: 1, 0, -0.25\n"},
    };
    for (const case_s& c : cases) {
        object_c object("Null");
        object.position = {1, -2.5f, 1e-7f};
        object.rotation = {degrees_to_radians(-90.0), 0, degrees_to_radians(180.0)};
        object.scale = c.scale;
        object.pivot = c.pivot;
        std::ostringstream out;
        object.dump_info(out);
        EXPECT_EQ(out.str(), std::string("Position: 1, -2.5, 1e-07\nDirection: -90\xB0, 0\xB0, 180\xB0\n") + c.tail);
    }
}

TEST(bounding_volume, boxes_and_rectangles_lay_out_their_corners_and_depths)
{
    bounding_box_c box;
    box.set_box({-1, -2, -3}, {1, 2, 3});
    // The corner index works as three bits, with bit 0 choosing x, bit 1 y and bit 2 z from the
    // minimum or maximum. Corner 5 is binary 101, which gives (1, -2, 3).
    const vec3_c expected_box[8] = {{-1, -2, -3}, {1, -2, -3}, {-1, 2, -3}, {1, 2, -3},
                                    {-1, -2, 3},  {1, -2, 3},  {-1, 2, 3},  {1, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box.local_corners()[i], expected_box[i]) << i;
    EXPECT_EQ(box.min_corner(), (vec3_c{-1, -2, -3}));
    EXPECT_EQ(box.max_corner(), (vec3_c{1, 2, 3}));
    // The left matrix applies first: the box is turned about its own origin and then pushed 10
    // away. The other order would swing the offset round as well.
    box.transform_corners(matrix34_c::rotation_x(degrees_to_radians(90.0)) * matrix34_c::translation({0, 0, 10}));
    // Pitched up by 90°, y becomes depth: 10 ± 2.
    EXPECT_NEAR(box.min_depth(), 8.0f, 1e-5f);
    EXPECT_NEAR(box.max_depth(), 12.0f, 1e-5f);
    EXPECT_EQ(box.local_corners()[7], (vec3_c{1, 2, 3}));  // the local corners stay

    bounding_rectangle_c rectangle;
    rectangle.set_box({-1, -2, 5}, {1, 2, 9});
    // The rectangle lies flat at the minimum z, so the 9 in the maximum corner is dropped and both
    // depths later come out as 5 + 1 = 6.
    const vec3_c expected_rectangle[4] = {{-1, -2, 5}, {1, -2, 5}, {-1, 2, 5}, {1, 2, 5}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rectangle.local_corners()[i], expected_rectangle[i]) << i;
    EXPECT_EQ(rectangle.corner_count(), 4);
    EXPECT_EQ(rectangle.max_corner(), (vec3_c{1, 2, 5}));
    rectangle.transform_corners(matrix34_c::translation({0, 0, 1}));
    EXPECT_EQ(rectangle.min_depth(), 6.0f);
    EXPECT_EQ(rectangle.max_depth(), 6.0f);

    stub_renderer_c renderer(640, 480);
    const bounding_volume_c plain;
    // The list needs one pointer type, hence the casts. A plain volume draws nothing, so three
    // calls leave two outlines.
    for (const bounding_volume_c* volume :
         {static_cast<const bounding_volume_c*>(&box), static_cast<const bounding_volume_c*>(&rectangle), &plain})
        volume->draw_outline(renderer, {1, 0, 0}, matrix34_c::identity());
    // An ASSERT, because the lines below index the vector and must not run if it is shorter.
    ASSERT_EQ(renderer.outlines.size(), 2u);
    EXPECT_EQ(renderer.outlines[0].kind, "box");
    EXPECT_EQ(renderer.outlines[0].corners, box.local_corners());
    EXPECT_EQ(renderer.outlines[1].kind, "rectangle");
    EXPECT_EQ(plain.min_corner(), (vec3_c{}));
    EXPECT_EQ(plain.max_depth(), 0.0f);
}

namespace {

// An object with a box, as meshes and scenes are made: the object's depths are the box's.
class boxed_object_c : public object_c, public bounding_box_c {
public:
    boxed_object_c() : object_c("Boxed") {}
};

}  // namespace

TEST(bounding_volume, an_object_answers_its_volume_depths)
{
    boxed_object_c boxed;
    boxed.set_box({0, 0, 1}, {1, 1, 4});
    // The depths are taken from the transformed corners; the identity keeps the box's z range of 1
    // to 4.
    boxed.transform_corners(matrix34_c::identity());
    // Asking through the base type shows that the box's answers are reached by virtual dispatch,
    // while a bare object_c falls back to a depth of 0.
    const object_c& object = boxed;
    EXPECT_EQ(object.min_depth(), 1.0f);
    EXPECT_EQ(object.max_depth(), 4.0f);
    EXPECT_EQ(object.max_corner(), (vec3_c{1, 1, 4}));
    const object_c null_object("Null");
    EXPECT_EQ(null_object.max_depth(), 0.0f);
}

/*
 * Checks how lights are placed, aimed and moved into an object's space, and what their dumps say.
 * The type bits in light_flags decide what transform updates, so the tests set them first, then
 * the placement, and then call transform. to_object_space and set_highlight_matrix work from the
 * world values that transform leaves behind. The dump test skips transform and compares the text
 * for the values as they were set.
 */
#include "math/angle.h"
#include "scene/light.h"
#include "scene/object.h"
#include "tests/support/vec_near.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

TEST(light, each_kind_moves_and_turns_as_its_type_says)
{
    struct case_s {
        const char* what;
        uint8_t type;
        float heading;
        bool aim;
        vec3_c expected_direction;
    };
    // The aimed spot sits at (1, 0, 0) and its target at (1, 3, 4), so the direction is (0, 3, 4)
    // / 5 = (0, 0.6, 0.8) and the heading of 90° has no effect.
    const case_s cases[] = {
        {"a distant light with heading 90° points along +x", light_distant, 90, false, {1, 0, 0}},
        {"a spot light turns like a distant one", light_spot, -90, false, {-1, 0, 0}},
        {"a spot light aims at its target", light_spot, 90, true, {0, 0.6f, 0.8f}},
        {"a point light's direction is never updated", light_point, 90, false, {0, 0, 1}},
        {"a light of no type is not moved", 0, 90, false, {0, 0, 1}},
    };
    for (const case_s& c : cases) {
        object_c target("Target");
        target.world_position = {1, 3, 4};
        light_c light("Light");
        light.light_flags |= c.type;
        light.position = {1, 0, 0};
        light.rotation.heading = degrees_to_radians(c.heading);
        light.color = {1, 0.5f, 0.25f};
        light.intensity = 2;
        if (c.aim)
            light.target = &target;
        light.transform(nullptr);
        EXPECT_TRUE(vec_near(light.direction, c.expected_direction)) << c.what;
        EXPECT_EQ(light.world_position, (c.type ? vec3_c{1, 0, 0} : vec3_c{})) << c.what;
        // The color is scaled by the intensity, 0.5 * 2 = 1, even for a light with no type, whose
        // position stays untouched.
        EXPECT_EQ(light.effective_color.g, 1.0f) << c.what;
    }
}

TEST(light, a_parent_places_it_from_the_argument_or_its_own_link)
{
    object_c carrier("Carrier");
    carrier.position = {0, 10, 0};
    carrier.rotation.heading = degrees_to_radians(90.0);
    carrier.transform(nullptr);
    // Both ways of naming the parent must give the same result. The carrier's heading turns the
    // offset (0, 0, 2) into (2, 0, 0), and its position then adds 10 on y.
    for (const bool own_link : {false, true}) {
        light_c spot("Spot");
        spot.light_flags |= light_spot;
        spot.position = {0, 0, 2};
        if (own_link)
            spot.parent = &carrier;
        spot.transform(own_link ? nullptr : &carrier);
        EXPECT_TRUE(vec_near(spot.world_position, {2, 10, 0})) << own_link;
        EXPECT_TRUE(vec_near(spot.direction, {1, 0, 0})) << own_link;

        light_c lamp("Lamp");
        lamp.light_flags |= light_point;
        lamp.position = {0, 0, 2};
        if (own_link)
            lamp.parent = &carrier;
        lamp.transform(own_link ? nullptr : &carrier);
        EXPECT_TRUE(vec_near(lamp.world_position, {2, 10, 0})) << own_link;
        EXPECT_EQ(lamp.direction, (vec3_c{0, 0, 1}));
    }
}

TEST(light, object_space_and_highlight)
{
    object_c object("Object");
    object.position = {0, 0, 10};
    object.rotation.heading = degrees_to_radians(90.0);
    object.transform(nullptr);
    const matrix34_c to_object = inverse(object.world_matrix);
    const matrix34_c turn_back = inverse(object.rotation_matrix);

    light_c sun("Sun");
    sun.light_flags |= light_distant;
    sun.position = {0, 0, 10};
    sun.transform(nullptr);
    // Cleared so that the check below can pass only if to_object_space writes the direction.
    sun.object_direction = {};
    sun.to_object_space(to_object, turn_back);
    EXPECT_TRUE(vec_near(sun.object_position, {0, 0, 0}));
    EXPECT_TRUE(vec_near(sun.object_direction, {-1, 0, 0}));  // world +z is the object's −x

    light_c lamp("Lamp");
    lamp.light_flags |= light_point;
    lamp.position = {0, 0, 12};
    lamp.transform(nullptr);
    // Points go through the full inverse, directions through the inverse rotation alone. The lamp
    // is 2 ahead of the object on world z, which is -2 on the object's x.
    lamp.to_object_space(to_object, turn_back);
    EXPECT_TRUE(vec_near(lamp.object_position, {-2, 0, 0}));
    EXPECT_EQ(lamp.object_direction, (vec3_c{0, 0, 1}));  // left alone

    // The highlight matrix turns the sum of the viewing axis and the light's way onto +z.
    struct case_s {
        light_c* light;
        matrix34_c m;
        vec3_c point;
        vec3_c sum;
    };
    // For the sun, the matrix turns the light's direction before the viewing axis (0, 0, 1) is
    // added. For the lamp, it moves the point instead: (3, 4, 12) becomes (4, 4, 12), less the
    // lamp's world position (0, 0, 12) is (4, 4, 0), and adding the axis gives (4, 4, 1). That
    // offset is not normalised first.
    const case_s cases[] = {
        {&sun, matrix34_c::identity(), {}, {0, 0, 2}},
        {&sun,
         matrix34_c::rotation_x(0.4f),
         {},
         transform_direction({0, 0, 1}, matrix34_c::rotation_x(0.4f)) + vec3_c{0, 0, 1}},
        {&lamp, matrix34_c::translation({1, 0, 0}), {3, 4, 12}, {4, 4, 1}},
    };
    for (const case_s& c : cases) {
        c.light->set_highlight_matrix(c.m, c.point, matrix34_c::identity());
        const float length = std::sqrt(dot(c.sum, c.sum));
        // A rotation keeps length, so the sum must arrive on +z with its full length; this also
        // rules out a stray scale.
        EXPECT_TRUE(vec_near(transform_direction(c.sum, c.light->highlight_matrix), {0, 0, length}, 1e-5f));
    }
    const matrix34_c base = matrix34_c::scaling({2, 2, 2});
    lamp.set_highlight_matrix(matrix34_c::identity(), {0, 0, 13}, base);
    EXPECT_TRUE(matrix_near(lamp.highlight_matrix, base));  // the sum lies on +z already
}

TEST(light, dumps_of_each_kind)
{
    struct case_s {
        uint8_t type;
        color_c color;
        const char* expected;
    };
    // Each channel is multiplied by 255, cut to an integer and reduced to its low byte, without
    // clamping: 0.5 gives 127, or 7f; 2 gives 510, or fe; -1 gives -255, or 01; and 1.1 gives 280,
    // or 18. Intensity does not change the color shown. The newline after the name belongs to the
    // type word, so it is missing when there is none.
    const case_s cases[] = {
        {light_distant,
         {1, 0.5f, 0},
         "LIGHT \"Key\" (Distant)\nColor: 0xff7f00\nIntensity: 0.75\n"
         "Position: 1, 2.5, -3\nDirection: 90\xB0, 45\xB0, 0\xB0\n"},
        {light_point,
         {0, 0.1f, 1},
         "LIGHT \"Key\" (Point)\nColor: 0x0019ff\nIntensity: 0.75\n"
         "Position: 1, 2.5, -3\nDirection: 90\xB0, 45\xB0, 0\xB0\n"},
        {light_spot,
         {0.2f, 0.2f, 0.2f},
         "LIGHT \"Key\" (Spot)\nColor: 0x333333\nIntensity: 0.75\n"
         "Position: 1, 2.5, -3\nDirection: 90\xB0, 45\xB0, 0\xB0\n"
         "Cone Angle: 30\xB0\n"},
        // No type (or more than one): no type word, and no cone even with the spot bit.
        {0,
         {2, -1, 1.1f},
         "LIGHT \"Key\" Color: 0xfe0118\nIntensity: 0.75\n"
         "Position: 1, 2.5, -3\nDirection: 90\xB0, 45\xB0, 0\xB0\n"},
        {light_spot | light_point,
         {0, 0, 0},
         "LIGHT \"Key\" Color: 0x000000\nIntensity: 0.75\n"
         "Position: 1, 2.5, -3\nDirection: 90\xB0, 45\xB0, 0\xB0\n"},
    };
    for (const case_s& c : cases) {
        light_c light("Key");
        light.light_flags |= c.type;
        light.color = c.color;
        light.intensity = 0.75f;
        light.position = {1, 2.5f, -3};
        light.rotation = {degrees_to_radians(90.0), degrees_to_radians(45.0), 0};
        light.cone_angle = degrees_to_radians(30.0);
        std::ostringstream out;
        light.dump_info(out);
        EXPECT_EQ(out.str(), c.expected);
    }
}

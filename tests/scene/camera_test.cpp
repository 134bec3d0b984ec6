/*
 * Checks how a camera turns its position, rotation, target and parent into matrices, and how zoom
 * and picture size become projection scales. Each matrix test sets the inputs, calls transform and
 * then maps known points through the results; set_projection and set_eye come after transform.
 * Points are chosen so that the answer can be read off, such as a point 10 units ahead landing at
 * (0, 0, 10). The last test compares the text dump.
 */
#include "math/angle.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "tests/scene/stub_renderer.h"
#include "tests/support/vec_near.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

vec3_c degrees(float heading, float pitch, float bank)
{
    return {degrees_to_radians(heading), degrees_to_radians(pitch), degrees_to_radians(bank)};
}

void set_rotation(track_c& track, const vec3_c& radians) { track.rotation = {radians.x, radians.y, radians.z}; }

}  // namespace

TEST(camera, the_view_maps_what_the_camera_looks_at_onto_its_z_axis)
{
    struct case_s {
        const char* what;
        vec3_c position;
        vec3_c rotation;  // heading, pitch, bank in degrees
        bool aim;
        vec3_c target;
        vec3_c world;
        vec3_c expected;
    };
    const case_s cases[] = {
        {"camera at z -10 sees the origin 10 ahead", {0, 0, -10}, {}, false, {}, {0, 0, 0}, {0, 0, 10}},
        {"heading 90° looks along world +x", {}, {90, 0, 0}, false, {}, {10, 0, 0}, {0, 0, 10}},
        {"positive pitch looks down", {}, {0, 30, 0}, false, {}, {0, -5, 8.66025404f}, {0, 0, 10}},
        {"bank 90° turns world +x downwards", {}, {0, 0, 90}, false, {}, {1, 0, 10}, {0, -1, 10}},
        {"a target at (10, 0, 0) turns the heading", {}, {}, true, {10, 0, 0}, {10, 0, 0}, {0, 0, 10}},
        {"a target straight ahead overrides the camera's heading",
         {},
         {45, 20, 0},
         true,
         {0, 0, 5},
         {0, 0, 10},
         {0, 0, 10}},
        {"a target above tilts the view up", {}, {}, true, {0, 10, 0}, {0, 10, 0}, {0, 0, 10}},
        {"the target is aimed at from the camera's position",
         {0, 0, -10},
         {},
         true,
         {10, 0, -10},
         {10, 0, -10},
         {0, 0, 10}},
    };
    for (const case_s& c : cases) {
        camera_c camera("Camera");
        camera.position = c.position;
        set_rotation(camera, degrees(c.rotation.x, c.rotation.y, c.rotation.z));
        object_c target("Target");
        // Set directly, without a transform of the target: the camera aims at world_position, so
        // the target's own position can stay at its default.
        target.world_position = c.target;
        if (c.aim)
            camera.target = &target;
        camera.transform();
        EXPECT_TRUE(vec_near(transform_point(c.world, camera.view_matrix), c.expected, 1e-4f)) << c.what;
        // The product is the identity because view_rotation undoes camera_rotation; the two must
        // be updated together.
        EXPECT_TRUE(matrix_near(camera.view_rotation * camera.camera_rotation, matrix34_c::identity())) << c.what;
        EXPECT_EQ(camera.world_position, c.position) << c.what;
    }
}

TEST(camera, projection_scales_and_the_clip_pyramid_at_640_by_480)
{
    stub_renderer_c renderer(640, 480);
    camera_c camera("Camera");
    camera.transform();
    camera.set_projection(renderer);
    // The default zoom is 3.2, so scale_y is 1 / 3.2 = 0.3125, and scale_x is that times 640 /
    // 480, about 0.4167. The clip matrix divides by these scales, which takes 10 * scale_x back to
    // 10.
    EXPECT_FLOAT_EQ(camera.scale_y, 0.3125f);
    EXPECT_FLOAT_EQ(camera.scale_x, 0.41666666f);
    // A point on the right and top edges of the picture lands on the pyramid |x| = z, |y| = z.
    EXPECT_TRUE(
        vec_near(transform_point({10 * camera.scale_x, -10 * camera.scale_y, 10}, camera.clip_matrix), {10, -10, 10}));
    // The vertical half-opening is atan(1 / zoom).
    camera.zoom = 1.0f;
    // A new zoom reaches the scales and the clip matrix through this call; the camera has not
    // moved, so transform need not run again.
    camera.set_projection(renderer);
    EXPECT_FLOAT_EQ(camera.scale_y, 1.0f);
    EXPECT_TRUE(vec_near(transform_point({0, 10, 10}, camera.clip_matrix), {0, 10, 10}));
}

TEST(camera, a_parent_carries_the_camera_which_keeps_its_own_rotation)
{
    object_c parent("Parent");
    parent.position = {5, 0, 0};
    parent.rotation.heading = degrees_to_radians(90.0);
    // The parent's matrices must be ready before the camera's transform reads them.
    parent.transform(nullptr);
    camera_c camera("Camera");
    camera.parent = &parent;
    camera.position = {0, 0, -10};  // in the parent's frame: 10 along world -x from the parent
    camera.rotation.heading = degrees_to_radians(30.0);
    camera.transform();
    // Heading 90° takes the parent's +z to world +x, so the offset of -10 on z becomes -10 on x: 5
    // - 10 = -5.
    EXPECT_TRUE(vec_near(camera.world_position, {-5, 0, 0}, 1e-5f));
    // Looking along the parent's heading plus its own: 120° from world +z.
    const vec3_c forward = transform_direction({0, 0, 1}, camera.camera_rotation);
    EXPECT_TRUE(vec_near(forward, {std::sin(degrees_to_radians(120.0)), 0, std::cos(degrees_to_radians(120.0))}));
    EXPECT_TRUE(matrix_near(camera.view_rotation, matrix34_c::rotation_y(degrees_to_radians(-120.0))));
    // A point 10 ahead along that direction is straight in front.
    EXPECT_TRUE(vec_near(transform_point(camera.world_position + forward * 10, camera.view_matrix), {0, 0, 10}, 1e-4f));
}

TEST(camera, the_eye_is_the_camera_position_in_an_object_space)
{
    camera_c camera("Camera");
    camera.position = {0, 0, -10};
    camera.transform();
    object_c object("Object");
    object.position = {0, 0, 5};
    object.scale = {2, 2, 2};
    object.transform(nullptr);
    // The inverse world matrix removes the object's position and then its scale: (-10 - 5) / 2 =
    // -7.5 on z.
    camera.set_eye(inverse(object.world_matrix));
    EXPECT_TRUE(vec_near(camera.eye, {0, 0, -7.5f}));
}

TEST(camera, dump)
{
    camera_c camera("Main Camera");
    camera.position = {1.5f, 0, -10};
    set_rotation(camera, degrees(90, -12.5f, 0));
    camera.scale = {3, 3, 3};  // scale has no effect on a camera, but the dump shows it
    std::ostringstream out;
    camera.dump_info(out);
    // The degree sign is the single byte 0xB0, not the two-byte UTF-8 form used in this source's
    // comments. A hex escape runs on through following hex digits, so a digit or a letter from a
    // to f must not come directly after it.
    EXPECT_EQ(out.str(), "CAMERA \"Main Camera\"\nZoom: 3.2\nPosition: 1.5, 0, -10\n"
                         "Direction: 90\xB0, -12.5\xB0, 0\xB0\nScale: 3 3 3\n");
}

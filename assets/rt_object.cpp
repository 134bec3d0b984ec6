/*
 * Reads a script that describes one primitive and computes where rays meet planes, spheres and
 * cylinders. load_rt_object gathers material and mapping in locals while it goes through the
 * commands and joins them to the primitive once the script ends, so they may come before or after
 * it. The intersection methods solve for the distance along the ray and use 0 for no hit; sphere
 * and cylinder get two roots and choose with nearest_in_front. Script errors end in fail, which
 * does not return.
 */
#include "assets/rt_object.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "core/string.h"
#include "core/table_words.h"
#include "demo/script.h"
#include "render/renderer.h"
#include "render/static_map.h"

#include <cmath>

namespace {

// Reports of the reader name the file, under the engine's module.
[[noreturn]] void fail(const script_c& script, const char* message) { fatal(module_z3n, script.name.c_str(), message); }

// The nearer of two roots that is not behind the origin; 0 when both are.
float nearest_in_front(float t1, float t2)
{
    // With both roots in front, the smaller is where the ray enters. With one behind, the origin
    // lies between the two hits and the way out is returned: roots -1 and 3 give 3.
    if (t1 >= 0.0f && t2 >= 0.0f)
        return std::fmin(t1, t2);
    if (t1 >= 0.0f)
        return t1;
    if (t2 >= 0.0f)
        return t2;
    return 0.0f;
}

// The "AXIS" parameter ("X", "Y" or "Z", or `def` when absent) as 0, 1 or 2; anything else is fatal.
int32_t axis_index(const script_c& script, const char* def)
{
    const char* given = script.find("AXIS");
    const char* word = given ? given : def;
    if (equal_nocase(word, "X"))
        return 0;
    if (equal_nocase(word, "Y"))
        return 1;
    if (equal_nocase(word, "Z"))
        return 2;
    fail(script, "Invalid axis!");
}

void read_mapping(const script_c& script, mapping_s& mapping)
{
    static const struct {
        const char* word;
        uint32_t flag;
    } types[] = {{"PLANAR", mapping_s::planar},
                 {"CYLINDRICAL", mapping_s::cylindrical},
                 {"SPHERICAL", mapping_s::spherical},
                 {"CUBIC", mapping_s::cubic}};
    const char* type = script.get_string(1);
    const auto* found = find_word(types, type);
    if (!found)
        fail(script, "Invalid mapping type!");
    static const uint32_t axes[] = {mapping_s::x_axis, mapping_s::y_axis, mapping_s::z_axis};
    // Assigned, not merged: a second Mapping command replaces the whole projection, and a
    // parameter it leaves out returns to the default given here instead of keeping the earlier
    // value.
    mapping.flags = found->flag | axes[axis_index(script, "Y")];
    mapping.size = script.get_vec3("SIZE", "S", vec3_c{1.0f, 1.0f, 1.0f});
    mapping.center = script.get_vec3("CENTER", "C", vec3_c{});
    mapping.width_wrap = script.get_float("WIDTH_WRAP", "WWRAP", 1.0f);
    mapping.height_wrap = script.get_float("HEIGHT_WRAP", "HWRAP", 1.0f);
}

const mapping_s default_mapping{{1.0f, 1.0f, 1.0f}, {}, 1.0f, 1.0f, mapping_s::planar | mapping_s::y_axis};

template <class plane_t> std::unique_ptr<rt_object_c> read_plane(const script_c& script)
{
    const float a = script.get_float("A");
    const float b = script.get_float("B");
    const float c = script.get_float("C");
    const float d = script.get_float("D");
    // A, B and C serve as the normal when NORMAL is absent; D belongs to whichever is used and is
    // scaled with it in the constructor.
    return std::make_unique<plane_t>(script.name.c_str(), d, script.get_vec3("NORMAL", "N", vec3_c{a, b, c}));
}

std::unique_ptr<rt_object_c> read_cylinder(const script_c& script)
{
    const int32_t axis = axis_index(script, "Z");
    // RADIUS stands in for either radius that is not given, so RADIUS alone makes a round
    // cylinder.
    const float v =
        script.find("V_RADIUS", "VR") ? script.get_float("V_RADIUS", "VR") : script.get_float("RADIUS", "R");
    const float h =
        script.find("H_RADIUS", "HR") ? script.get_float("H_RADIUS", "HR") : script.get_float("RADIUS", "R");
    return std::make_unique<cylinder_c>(script.name.c_str(), script.get_vec3("CENTER", "C", vec3_c{}), h, v, axis);
}

}  // namespace

plane_c::plane_c(const char* file_name, float d, const vec3_c& given_normal) : rt_object_c(file_name)
{
    // A zero normal leaves the plane without a direction: every ray counts as parallel to it.
    const float length = std::sqrt(dot(given_normal, given_normal));
    if (length > 0.0f) {
        // Dividing the normal and d by the same length leaves the plane where it is: normal (0, 2,
        // 0) with d = -6 becomes (0, 1, 0) with -3, still y = 3.
        normal = given_normal * (1.0f / length);
        distance = d / length;
    }
}

float plane_c::signed_hit(const vec3_c& origin, const vec3_c& direction) const
{
    // Puts origin + t * direction into the plane equation and solves for t. For the plane y = 3, a
    // ray from y = 5 straight down has along = -1 and t = (3 - 5) / -1 = 2.
    const float along = dot(normal, direction);
    if (along == 0.0f)
        return 0.0f;
    return (-distance - dot(normal, origin)) / along;
}

float plane_c::intersect(const vec3_c& origin, const vec3_c& direction) const { return signed_hit(origin, direction); }

float double_plane_c::intersect(const vec3_c& origin, const vec3_c& direction) const
{
    // A plane met 3 behind the origin counts as one 3 ahead.
    return std::fabs(signed_hit(origin, direction));
}

float sphere_c::intersect(const vec3_c& origin, const vec3_c& direction) const
{
    // Solves a quadratic in t whose squared term has no factor, which holds only for a unit
    // direction. A centre 5 ahead with radius 2 gives b = -10, disc = 100 - 84 = 16 and the roots
    // 3 and 7; the answer is 3.
    const vec3_c d = center - origin;
    const float b = -2.0f * dot(d, direction);
    const float disc = b * b - 4.0f * (dot(d, d) - radius_squared);
    if (!(disc >= 0.0f))
        return 0.0f;
    const float root = std::sqrt(disc);
    return nearest_in_front((-b - root) * 0.5f, (root - b) * 0.5f);
}

vec3_c sphere_c::normal_at(const vec3_c& point) const
{
    const vec3_c d = point - center;
    const float length = std::sqrt(dot(d, d));
    return length > 0.0f ? d * (1.0f / length) : vec3_c{};
}

cylinder_c::cylinder_c(const char* file_name, const vec3_c& center_, float h_radius_, float v_radius_, int32_t axis_)
    : rt_object_c(file_name), center(center_), h_radius(h_radius_), v_radius(v_radius_), hv(h_radius_ * v_radius_),
      h_squared(h_radius_ * h_radius_), v_squared(v_radius_ * v_radius_), axis(axis_)
{
}

float cylinder_c::intersect(const vec3_c& origin, const vec3_c& direction) const
{
    const vec3_c o = origin - center;
    float p, q, dp, dq;
    switch (axis) {
    case 0: p = o.z, q = o.y, dp = direction.z, dq = direction.y; break;
    case 1: p = o.x, q = o.z, dp = direction.x, dq = direction.z; break;
    default: p = o.x, q = o.y, dp = direction.x, dq = direction.y; break;
    }
    // The ellipse equation is multiplied by h²v², so that no radius is divided by. Its
    // discriminant reduces to h²v²(a - cross²), which is why hv stands outside the root below.
    // With h = 2, v = 1 and a ray from p = -5, q = 0 along p: a = 1, cross = 0, s = 2, b = -5, and
    // the roots are 3 and 7.
    const float a = h_squared * dq * dq + v_squared * dp * dp;
    if (!(a > 0.0f))
        return 0.0f;
    const float cross = p * dq - q * dp;
    const float disc = a - cross * cross;
    if (!(disc >= 0.0f))
        return 0.0f;
    const float s = hv * std::sqrt(disc);
    const float b = h_squared * q * dq + v_squared * p * dp;
    return nearest_in_front((-s - b) / a, (s - b) / a);
}

std::unique_ptr<rt_object_c> load_rt_object(const char* file_name, renderer_c* renderer)
{
    script_c script(file_name);
    if (!script.read_header("RTOBJECT"))
        fail(script, "Unknown file format!");

    std::unique_ptr<rt_object_c> object;
    material_c material;
    mapping_s mapping = default_mapping;
    while (const char* command = script.read_command()) {
        if (equal_nocase(command, "Plane")) {
            // The first primitive in the script wins; later ones are passed over without an error
            // and their parameters are not read.
            if (!object)
                object = read_plane<plane_c>(script);
        } else if (equal_nocase(command, "DoublePlane")) {
            if (!object)
                object = read_plane<double_plane_c>(script);
        } else if (equal_nocase(command, "Sphere")) {
            if (!object)
                object = std::make_unique<sphere_c>(file_name, script.get_vec3("CENTER", "C", vec3_c{}),
                                                    script.get_float("RADIUS", "R"));
        } else if (equal_nocase(command, "Cylinder")) {
            if (!object)
                object = read_cylinder(script);
        } else if (equal_nocase(command, "ColorMap")) {
            const char* image = script.get_string(1);
            const bool high_quality = script.get_int("HIGH_QUALITY", "HQ", 0) != 0;
            const bool filtering = script.get_int("FILTERING", "FILT", 1) != 0;
            const bool mipmapping = script.get_int("MIPMAPPING", "MIP", 1) != 0;
            // Once a map is set, later ones are ignored; without a renderer the command has no
            // effect.
            if (!material.color_map && renderer)
                material.color_map = renderer->texture_from_file(image, mipmapping, filtering, high_quality);
        } else if (equal_nocase(command, "Mapping")) {
            read_mapping(script, mapping);
        } else if (equal_nocase(command, "Additive")) {
            if (script.get_int(1) != 0)
                material.flags |= material_c::additive;
            else
                material.flags &= uint8_t(~material_c::additive);
        } else if (equal_nocase(command, "Transparency")) {
            material.transparency = script.get_float(1);
        } else {
            fail(script, "Unknown command!");
        }
    }
    if (!object)
        fail(script, "No object in file!");
    object->material = material;
    object->mapping = mapping;
    return object;
}

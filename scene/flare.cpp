/*
 * Gives a lens flare its place, size and drawing state for each frame. transform puts it on its
 * parent or at its own position; prepare then turns intensity, fog and distance into one size,
 * builds billboard_matrix from it and passes the flare to clip_and_add. sort_depth and
 * draw_translucent work from that matrix and the flags, so transform has to run before prepare,
 * and prepare before both of them.
 */
#include "scene/flare.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "math/angle.h"
#include "scene/camera.h"
#include "scene/scene.h"

#include <cmath>
#include <new>

namespace {

constexpr char degree_sign = '\xB0';  // Latin-1

// How much of the flare the fog leaves at distance d: `max_amount` up to the fog's start, `min_amount`
// from its end, straight in between. Fog whose start and end are equal has no fading range and leaves
// the flare as it is, rather than dividing by zero.
float fog_factor(const fog_c& fog, float d)
{
    if (fog.max_distance == fog.min_distance)
        return 1.0f;
    if (d <= fog.min_distance)
        return fog.max_amount;
    if (d >= fog.max_distance)
        return fog.min_amount;
    // With max_amount 1, min_amount 0.2, start 10 and end 50, a flare at distance 30 keeps 1 - 0.8
    // * 20 / 40 = 0.6 of its size.
    return fog.max_amount -
           (fog.max_amount - fog.min_amount) * (d - fog.min_distance) / (fog.max_distance - fog.min_distance);
}

}  // namespace

flare_c::flare_c(const char* given_name) : sprite_c(given_name) { flags |= sprite_additive; }

void flare_c::transform(const transformation_c* given_parent)
{
    // The flare's own parent wins; the argument is only the fallback, for instance the nested
    // scene that transform_all hands down.
    const transformation_c* p = parent ? parent : given_parent;
    world_position = p ? p->world_position : position;
    world_matrix = matrix34_c::translation(world_position);
}

std::unique_ptr<object_c> flare_c::clone() const
{
    std::unique_ptr<flare_c> copy(new (std::nothrow) flare_c(name.c_str()));
    if (!copy)
        fatal(module_z3n, name.c_str(), "Out of memory!");
    copy->copy_sprite_fields(*this);
    // These fields are copied one by one, so a field added to flare_c needs a line here or clones
    // get its default.
    copy->intensity = intensity;
    copy->flare_rotation = flare_rotation;
    copy->nominal_distance = nominal_distance;
    copy->distortion = distortion;
    return copy;
}

void flare_c::prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float, uint32_t clip_flags)
{
    if (!(scene.flags & scene_lens_flares) || !(flags & object_visible) || dissolve >= 1.0f)
        return;
    float size = intensity * scene.flare_intensity;
    // Written as a negated test so that a NaN size is dropped as well.
    if (!(size > 0.0f))
        return;
    const bool in_fog = scene.fog && (flags & flare_fade_in_fog);
    const bool by_distance = (flags & flare_fade_with_distance) != 0;
    vec3_c v{};
    // A flare that fades with distance and ignores fog needs no view-space position, so it skips
    // these near and far tests. A far_clip of 0 means no far limit.
    if (in_fog || !by_distance) {
        v = transform_point(world_position, camera.view_matrix);
        if (v.z < scene.near_clip || (scene.far_clip != 0.0f && v.z > scene.far_clip))
            return;
    }
    if (in_fog) {
        // Fog goes by the straight distance to the eye, not by depth.
        size *= fog_factor(*scene.fog, std::sqrt(dot(v, v)));
        if (!(size > 0.0f))
            return;
    }
    // Without distance fading the square grows with its depth, so that its size on the screen stays.
    if (by_distance) {
        // A size of 0.5 with nominal distance 100 and zoom 2 becomes 25, whatever the depth; the
        // projection then makes it smaller farther away. Without a nominal distance the size stays
        // as it is.
        if (nominal_distance > 0.0f)
            size *= nominal_distance / camera.zoom;
    } else {
        size *= v.z / camera.zoom;
    }
    // Factors apply from left to right: the picture is turned first and stretched after, so
    // distortion stays horizontal on the screen at any rotation.
    billboard_matrix = matrix34_c::rotation_z(-flare_rotation) * matrix34_c::scaling({distortion * size, size, 1.0f});
    multiply(billboard_matrix, camera.camera_rotation);
    multiply(billboard_matrix, world_matrix);
    multiply(billboard_matrix, camera.clip_matrix);
    clip_and_add(renderer, scene, clip_flags);
}

float flare_c::sort_depth() const { return hides_behind_objects() ? billboard_matrix.t.z : 0.01f; }

void flare_c::draw_translucent(renderer_c& renderer)
{
    if (hides_behind_objects())
        flags |= sprite_depth_test;
    sprite_c::draw_translucent(renderer);
}

void flare_c::dump_info(std::ostream& out) const
{
    out << "FLARE \"" << name.c_str() << "\"\n";
    if (flags & flare_fade_with_distance)
        out << "Fade With Distance\n";
    if (flags & flare_fade_behind_objects)
        out << "Fade Behind Objects\n";
    if (flags & flare_fade_in_fog)
        out << "Fade In Fog\n";
    if (flags & flare_glow_behind_objects)
        out << "Glow Behind Objects\n";
    // The channels shown are the parent's, because the flare sits there; without a parent none are
    // printed.
    if (parent)
        dump_channels(out, *parent);
    if (dissolve != 0.0f)
        out << "Dissolve: " << double(dissolve) << "\n";
    out << "Intensity: " << double(intensity) << "\n";
    if (flare_rotation != 0.0f)
        out << "Rotation: " << radians_to_degrees(flare_rotation) << degree_sign << "\n";
    if ((flags & flare_fade_with_distance) && nominal_distance != 0.0f)
        out << "Nominal Distance: " << double(nominal_distance) << "\n";
    if (distortion != 1.0f)
        out << "Distortion Factor: " << double(distortion) << "\n";
}

/*
 * Places a textured square, turns it towards the camera and files it with the renderer when it is
 * in view. In each frame transform has to run before prepare, which builds billboard_matrix from
 * the world fields. Culling, the depth queries and the outline all read that matrix, so they hold
 * only after prepare.
 */
#include "scene/sprite.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "scene/clip_test.h"
#include "scene/scene.h"

#include <new>

sprite_c::sprite_c(const char* given_name) : object_c(given_name)
{
    flags = object_visible;
    set_box({-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
}

void sprite_c::transform(const transformation_c* given_parent)
{
    // R = rotation_z(bank)·rotation_x(pitch)·rotation_y(heading).
    const matrix34_c r = matrix34_c::rotation_z(rotation.bank) * matrix34_c::rotation_x(rotation.pitch) *
                         matrix34_c::rotation_y(rotation.heading);
    // Scale and rotation only, without the position: prepare has to put the camera's rotation
    // between the two.
    world_matrix = matrix34_c::scaling(scale) * r;
    rotation_matrix = r;
    world_position = position;
    // The sprite's own parent wins over the given one. Its world position is read here, so it must
    // already have been transformed this frame.
    if (const transformation_c* p = parent ? parent : given_parent)
        world_position = world_position + p->world_position;
}

std::unique_ptr<object_c> sprite_c::clone() const
{
    std::unique_ptr<sprite_c> copy(new (std::nothrow) sprite_c(name.c_str()));
    // The non-throwing new returns null on failure, which lets the report name the sprite being
    // copied.
    if (!copy)
        fatal(module_z3n, name.c_str(), "Out of memory!");
    copy->copy_sprite_fields(*this);
    return copy;
}

void sprite_c::copy_sprite_fields(const sprite_c& from)
{
    copy_object_fields(from);
    if (from.map)
        map = from.map->clone();
}

void sprite_c::prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float, uint32_t clip_flags)
{
    // A fully dissolved sprite is not filed at all, and billboard_matrix keeps its earlier value.
    if (!(flags & object_visible) || dissolve >= 1.0f)
        return;
    // Turned and scaled in its own frame, aligned with the camera's axes, then placed.
    billboard_matrix = world_matrix * camera.camera_rotation;
    // The translation must follow the camera's rotation; before it, the sprite's position would be
    // turned as well as its square.
    multiply(billboard_matrix, matrix34_c::translation(world_position));
    multiply(billboard_matrix, camera.clip_matrix);
    clip_and_add(renderer, scene, clip_flags);
}

void sprite_c::clip_and_add(renderer_c& renderer, const scene_c& scene, uint32_t given_flags)
{
    // What holds the sprite is already known to be wholly in view, so the corners need neither
    // transforming nor testing.
    if (given_flags == clip_inside) {
        clip_flags = clip_inside;
    } else {
        transform_corners(billboard_matrix);
        clip_flags = clip_test(view_corners(), corner_count(), given_flags, scene.near_clip, scene.far_clip);
        // No flags left means that nothing of the square is seen, and it is not filed.
        if (!clip_flags)
            return;
    }
    renderer.add_visible(this);
}

bool sprite_c::has_opaque() const
{
    return !(flags & sprite_additive) && dissolve <= 0.0f && !(map && map->has_alpha());
}

bool sprite_c::has_translucent() const
{
    // The opposite of has_opaque, term by term. Change both together, or a sprite could count for
    // both passes or for neither.
    return (flags & sprite_additive) || dissolve > 0.0f || (map && map->has_alpha());
}

void sprite_c::draw_opaque(renderer_c& renderer) { renderer.draw_sprite(this); }

void sprite_c::draw_translucent(renderer_c& renderer) { renderer.draw_sprite(this); }

void sprite_c::draw_bounds(renderer_c& renderer, const color_c& color)
{
    draw_outline(renderer, color, billboard_matrix);
}

void sprite_c::dump_info(std::ostream& out) const
{
    out << "SPRITE \"" << name.c_str() << "\"\n";
    if (flags & sprite_additive)
        out << "Additive\n";
    if (flags & object_fogged)
        out << "Affected By Fog\n";
    object_c::dump_info(out);
    if (dissolve != 0.0f)
        out << "Dissolve: " << double(dissolve) << "\n";
}

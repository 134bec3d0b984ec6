/*
 * Runs a scene's frame, both for the scene being shown and for one nested in another as an object.
 * For the shown scene, advance moves time on and places everything, then draw clears, collects the
 * visible objects and draws them between the pre- and post-processes. A nested scene uses the
 * overloads that take clip flags: they work with the outer scene and camera and leave the drawing
 * to the outer draw. Its prepare relies on the clip_flags its advance stored, so advance comes
 * first in each frame.
 */
#include "scene/scene.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "demo/demo_object.h"
#include "math/angle.h"
#include "render/renderer.h"
#include "scene/clip_test.h"

scene_c::scene_c(const char* given_name) : aggregate_c(given_name)
{
    // Clearing starts switched on; an opaque pixel_map_c that is not additive later removes the
    // colour buffer flag.
    flags |= 0x08 | scene_clear_flags | scene_lens_flares;
}

scene_c::~scene_c()
{
    // This body runs before the aggregate_c part is destroyed, so processes, cameras and
    // animations go while that part still exists.
    fog.reset();
    reflection_map.reset();
    cameras.destroy_all();
    post_processes.destroy_all();
    pre_processes.destroy_all();
    animations.destroy_all();
}

bool scene_c::render(renderer_c& renderer, camera_c* camera, float time)
{
    const bool running = advance(renderer, camera, time);
    // The frame is drawn even when advance has just returned false.
    draw(renderer, camera, time);
    return running;
}

bool scene_c::advance(renderer_c& renderer, camera_c* camera, float time)
{
    if (!camera)
        camera = cameras.first();
    if (!camera) {
        // The flag limits the warning to one per scene instead of one per frame. Animations still
        // run without a camera, so time passes and the result keeps its meaning.
        if (!warned_no_camera) {
            warned_no_camera = true;
            warning(module_z3n, name.c_str(), "Scene has no camera!");
        }
        return update_animations(time);
    }
    // Animations go before transform_all so that the matrices are built from this frame's values
    // and not the previous ones.
    const bool running = update_animations(time);
    transform_all(nullptr);
    camera->transform();
    ambient = {ambient_color.r * ambient_intensity, ambient_color.g * ambient_intensity,
               ambient_color.b * ambient_intensity};
    // Culling a nested scene needs the projection, and the projection the viewport's size.
    renderer.place_viewport(viewport_rect);
    camera->set_projection(renderer);
    for (process_c& process : pre_processes)
        process.advance(renderer, *this, *camera, time);
    // The 0 says that no enclosing volume has passed any frustum plane yet.
    advance_objects(*this, *camera, time, 0);
    for (process_c& process : post_processes)
        process.advance(renderer, *this, *camera, time);
    return running;
}

void scene_c::draw(renderer_c& renderer, camera_c* camera, float time)
{
    if (!camera)
        camera = cameras.first();
    // Without a camera not even the clear takes place; advance has already given the warning.
    if (!camera)
        return;
    // The scissor is set to background_rect for the clear, and viewport_rect follows only
    // afterwards, so the two areas can differ.
    renderer.set_scissor_rect(background_rect);
    if (flags & scene_clear_flags)
        renderer.clear(clear_color, (flags & scene_clear_color_buffer) != 0, (flags & scene_clear_depth_buffer) != 0,
                       (flags & scene_clear_stencil_buffer) != 0);
    renderer.set_viewport_rect(viewport_rect);
    renderer.begin_scene(this, camera);
    camera->set_projection(renderer);
    for (process_c& process : pre_processes)
        process.apply(renderer, *this, *camera, time);
    prepare_objects(renderer, *this, *camera, time, 0);
    // prepare_objects only hands objects to the renderer; they are drawn here, so post-processes
    // have to wait for this call.
    renderer.draw_visible();
    for (process_c& process : post_processes)
        process.apply(renderer, *this, *camera, time);
}

bool scene_c::update_animations(float time)
{
    bool all = true;
    for (animation_c& animation : animations)
        all = animation.update(time) && all;
    return all;
}

void scene_c::transform_all(const transformation_c* parent)
{
    // An object's transform reads its parent's matrices, so this order must list parents before
    // their children.
    transformation_c* const* order = update_order();
    for (int32_t i = 0; i < update_count(); ++i)
        order[i]->transform(parent);
}

void scene_c::advance_objects(scene_c& scene, camera_c& camera, float time, uint32_t clip)
{
    for (object_c& object : objects)
        object.advance(scene, camera, time, clip);
}

void scene_c::prepare_objects(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t clip)
{
    for (object_c& object : objects)
        object.prepare(renderer, scene, camera, time, clip);
}

void scene_c::advance(scene_c& scene, camera_c& camera, float time, uint32_t clip)
{
    if (!(flags & object_visible) || dissolve >= 1.0f)
        return;
    if (!update_animations(time)) {
        // Once an animation reports its end the nested scene hides itself, and the test above then
        // skips it in later frames until something sets object_visible again.
        flags &= ~object_visible;
        return;
    }
    // Passing this scene as the parent attaches members that have no parent of their own. Its own
    // world_matrix is ready, because the outer scene's transform_all ran before advance_objects.
    transform_all(this);
    transform_corners(world_matrix * camera.clip_matrix);
    clip_flags = clip_test(view_corners(), corner_count(), clip, scene.near_clip, scene.far_clip);
    // Here 0 means that the box is out of view, unlike the 0 passed in from the top, and it spares
    // advancing the members.
    if (clip_flags == 0)
        return;
    advance_objects(scene, camera, time, clip_flags);
}

void scene_c::prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t)
{
    // The clip argument is ignored in favour of the flags that advance stored. Visibility and
    // dissolve are tested again because advance returns early on them and leaves an older
    // clip_flags behind.
    if (!(flags & object_visible) || dissolve >= 1.0f || clip_flags == 0)
        return;
    prepare_objects(renderer, scene, camera, time, clip_flags);
}

float scene_c::duration() const
{
    // The longest animation decides; a scene with none lasts 0.
    float longest = 0.0f;
    for (const animation_c& animation : animations)
        if (animation.duration() > longest)
            longest = animation.duration();
    return longest;
}

void scene_c::set_repeat(bool on)
{
    for (animation_c& animation : animations)
        animation.anim_flags = on ? animation.anim_flags | animation_repeat : animation.anim_flags & ~animation_repeat;
}

size_t scene_c::memory_size() const
{
    size_t sum = aggregate_c::memory_size();
    for (const process_c& process : pre_processes)
        sum += process.memory_used();
    for (const process_c& process : post_processes)
        sum += process.memory_used();
    return sum;
}

void scene_c::dump_info(std::ostream& out) const
{
    out << "SCENE \"" << name.c_str() << "\" (" << kilobytes(memory_size()) << " kb)\n";
    object_c::dump_info(out);
    const vec3_c low = min_corner();
    const vec3_c high = max_corner();
    out << "Minimum Corner: " << double(low.x) << ", " << double(low.y) << ", " << double(low.z)
        << "\nMaximum Corner: " << double(high.x) << ", " << double(high.y) << ", " << double(high.z)
        << "\nCenter: " << double((low.x + high.x) * 0.5f) << ", " << double((low.y + high.y) * 0.5f) << ", "
        << double((low.z + high.z) * 0.5f) << "\nExtent: " << double(high.x - low.x) << "x" << double(high.y - low.y)
        << "x" << double(high.z - low.z) << "\n";
    out << "Objects: " << objects.count() << "\nPoints: " << point_count() << "\nFaces: " << face_count()
        << "\nMaterials: " << material_count() << "\nLights: " << lights.count() << "\nCameras: " << cameras.count()
        << "\n";
    if (reflection_map)
        out << "Global Reflection Map\nGlobal Reflection Map Seam Angle: " << radians_to_degrees(reflection_seam_angle)
            << '\xB0' << "\n";
    for (const process_c& process : pre_processes) {
        out << "\n";
        process.dump_info(out);
    }
    for (const process_c& process : post_processes) {
        out << "\n";
        process.dump_info(out);
    }
    // A nested scene is one of these objects, so its whole dump, lists included, appears within
    // this one.
    for (const object_c& object : objects) {
        out << "\n";
        object.dump_info(out);
    }
    for (const light_c& light : lights) {
        out << "\n";
        light.dump_info(out);
    }
    for (const camera_c& camera : cameras) {
        out << "\n";
        camera.dump_info(out);
    }
}

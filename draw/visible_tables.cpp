// The visible-object tables' frame: filing each visible object by its depths, and drawing both tables
// sorted at the end of the frame. These read the scene's records, so they live above scene/.
#include "core/error.h"
#include "core/module_tags.h"
#include "draw/gl_drawer.h"
#include "scene/object.h"
#include "scene/scene.h"

#include <limits>

namespace {

// Files the object in `table`, which must have room for it.
void file_in(zbuffer_renderer_c::visible_table_c& table, object_c* object, float key)
{
    // A count equal to the capacity means the table is already full, so the object is reported by
    // name before append is reached.
    if (table.count >= zbuffer_renderer_c::visible_capacity)
        fatal(module_z3n, object->name.c_str(), "Out of visible object table!");
    table.append(object, key);
}

}  // namespace

// Widens the frame's depth range, which draw_visible turns into the clip planes. An object with
// both opaque and translucent parts is filed in both tables under the same key.
void gl_drawer_c::add_visible(object_c* object)
{
    float& frame_depth_min = renderer.frame_depth_min;
    float& frame_depth_max = renderer.frame_depth_max;
    const float min_depth = object->min_depth();
    const float max_depth = object->max_depth();
    const float key = object->sort_depth();
    if (min_depth < frame_depth_min)
        frame_depth_min = min_depth;
    // Not an else: the first object of a frame, say from 5 to 9, has to set both limits.
    if (max_depth > frame_depth_max)
        frame_depth_max = max_depth;
    if (object->has_opaque())
        file_in(renderer.opaque, object, key);
    if (object->has_translucent())
        file_in(renderer.translucent, object, key);
}

void gl_drawer_c::draw_visible()
{
    zbuffer_renderer_c::visible_table_c& opaque = renderer.opaque;
    zbuffer_renderer_c::visible_table_c& translucent = renderer.translucent;
    scene_c* scene = renderer.scene;
    if (opaque.count == 0 && translucent.count == 0)
        return;
    // A margin of a thousandth keeps surfaces at the very ends off the planes: depths 10 to 200
    // give 9.99 to 200.2.
    float near_plane = renderer.frame_depth_min * 0.999f;
    float far_plane = renderer.frame_depth_max * 1.001f;
    if (scene) {
        // The scene's planes can only narrow the range, and a far_clip of 0 sets no limit.
        if (near_plane < scene->near_clip)
            near_plane = scene->near_clip;
        if (scene->far_clip != 0.0f && far_plane > scene->far_clip)
            far_plane = scene->far_clip;
    }
    set_camera(scene, renderer.camera, near_plane, far_plane);

    if (renderer.flags & render_config_c::show_bounds) {
        renderer.begin_bounds();
        for (int32_t i = 0; i < opaque.count; ++i)
            opaque.objects[i]->draw_bounds(renderer, {0.0f, 0.5f, 0.75f});
        for (int32_t i = 0; i < translucent.count; ++i)
            translucent.objects[i]->draw_bounds(renderer, {0.75f, 0.5f, 0.0f});
    }
    if (opaque.count != 0) {
        object_c* const* order = opaque.sort(false);
        for (int32_t i = 0; i < opaque.count; ++i)
            order[i]->draw_opaque(renderer);
        opaque.reset();
    }
    // Translucent parts come after all opaque ones, because blending needs what lies behind them
    // already drawn.
    if (translucent.count != 0) {
        object_c* const* order = translucent.sort(true);
        for (int32_t i = 0; i < translucent.count; ++i)
            order[i]->draw_translucent(renderer);
        // Reset only after the loop, which still reads the count.
        translucent.reset();
    }
    // An inverted range, so that the next frame's first object replaces both limits.
    renderer.frame_depth_min = std::numeric_limits<float>::max();
    renderer.frame_depth_max = -std::numeric_limits<float>::max();
}

// The drawer's camera: the projection of the scene's camera and the scene's fog, read from the scene's
// records, so it lives above scene/.
#include "draw/gl_drawer.h"

#include "scene/camera.h"
#include "scene/scene.h"

void gl_drawer_c::set_camera(scene_c* new_scene, camera_c* new_camera, float near_plane, float far_plane)
{
    cache.use_frustum(new_camera ? new_camera->scale_x : 1.0f, new_camera ? new_camera->scale_y : 1.0f, near_plane,
                      far_plane);
    cache.use_fog(new_scene ? new_scene->fog.get() : nullptr);
    draw_context.scene = new_scene;
    draw_context.camera = new_camera;
    draw_context.smoothing = (renderer.flags & render_config_c::smoothing) != 0;
    draw_context.specular_maps = (renderer.flags & render_config_c::specular_maps) != 0;
}

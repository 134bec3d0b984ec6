// The drawer's dots: points of their own colours under the camera, sized by distance.
#include "draw/gl_drawer.h"
#include "math/rsqrt.h"
#include "scene/camera.h"
#include "scene/dots.h"

void gl_drawer_c::draw_dots(dots_c* dots, camera_c* camera)
{
    if (!dots || dots->count <= 0)
        return;
    const bool smooth = (renderer.flags & render_config_c::smoothing) != 0;
    // Antialiased points look smaller than square ones of the same size.
    const float scale = smooth ? 1.0f : rsqrt(2.0f);
    const float far_size = float(renderer.height) * dots->size_far * scale;
    const float near_size = float(renderer.height) * dots->size_near * scale;

    cache.use_frustum(camera->scale_x, camera->scale_y, dots->clip_near, dots->clip_far);
    cache.load_modelview(camera->clip_matrix);
    cache.use_clip_hint(true);
    cache.use_depth_test(false);
    cache.use_fog_enabled(false);
    cache.use_point_smooth(smooth);
    cache.use_point_size(far_size, near_size, dots->distance_near, dots->distance_far);
    cache.use_blend(false, false, smooth, false);
    cache.use_smooth_shading(false);
    cache.use_no_texture();

    glBegin(GL_POINTS);
    for (int32_t i = 0; i < dots->count; ++i) {
        glColor3fv(&dots->dots[i].color.r);
        glVertex3fv(&dots->dots[i].position.x);
    }
    glEnd();
}

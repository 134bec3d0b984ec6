/*
 * Carries out the renderer's operations on one GL context. Work that needs scene records is passed
 * to the drawer, while clears, outlines and screen quads are issued here in immediate mode. Both
 * paths share the state cache, so state set by one operation stays until another changes it. A
 * frame ends by drawing the gathered visible objects and swapping the surface's buffers.
 */
#include "render/gl_renderer.h"

// No context exists yet at this point; the final forms create it after this constructor has run.
gl_renderer_c::gl_renderer_c(gl_window_i* window_) : window(window_) { drawer = make_gl_drawer(*this); }

gl_renderer_c::~gl_renderer_c() { release_context(); }

void gl_renderer_c::release_context()
{
    free_cache();
    delete_context();
    // Clearing the pointer keeps a second call, from the base destructor after a final form's,
    // from releasing the surface twice.
    if (surface) {
        window->release_surface(surface);
        surface = nullptr;
    }
}

void gl_renderer_c::resize_screen(int32_t new_width, int32_t new_height)
{
    // Only the cache's record of the size changes here; no viewport or scissor is set.
    cache.screen_width = new_width;
    cache.screen_height = new_height;
}

void gl_renderer_c::set_scissor(int32_t x, int32_t y, int32_t w, int32_t h) { cache.use_scissor(x, y, w, h); }

void gl_renderer_c::set_viewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // glClear obeys the scissor but ignores the viewport, so setting both to one rectangle keeps a
    // clear inside it.
    cache.use_scissor(x, y, w, h);
    cache.use_viewport(x, y, w, h);
}

int32_t gl_renderer_c::max_texture_size() const { return gl_setup_c::max_texture_size; }

void gl_renderer_c::clear(const color_c& color, bool color_buffer, bool depth_buffer, bool stencil_buffer)
{
    // glClear skips the depth buffer while depth writes are off, as the outlines leave them, so
    // the opaque state is restored first.
    cache.use_blend(false, false, false, false);
    glClearColor(color.r, color.g, color.b, 1.0f);
    GLbitfield buffers = 0;
    if (color_buffer)
        buffers |= GL_COLOR_BUFFER_BIT;
    if (depth_buffer)
        buffers |= GL_DEPTH_BUFFER_BIT;
    // A stencil clear is dropped without notice when the pixel format has no stencil bits.
    if (stencil_buffer && stencil_bits != 0)
        buffers |= GL_STENCIL_BUFFER_BIT;
    glClear(buffers);
}

void gl_renderer_c::end_frame()
{
    // Visible objects are gathered during the frame and drawn here, so this has to come before the
    // swap.
    draw_visible();
    surface->swap_buffers();
}

void gl_renderer_c::set_camera(scene_c* new_scene, camera_c* new_camera, float near_plane, float far_plane)
{
    drawer->set_camera(new_scene, new_camera, near_plane, far_plane);
}

void gl_renderer_c::begin_object(object_c* object) { drawer->begin_object(object); }

void gl_renderer_c::draw_lines(line_c* lines, int32_t count, material_c* material)
{
    drawer->draw_lines(lines, count, material);
}

void gl_renderer_c::draw_triangles(triangle_c** triangles, int32_t count, material_c* material)
{
    drawer->draw_triangles(triangles, count, material);
}

void gl_renderer_c::draw_sprite(sprite_c* sprite) { drawer->draw_sprite(sprite); }

void gl_renderer_c::draw_dots(dots_c* dots, camera_c* camera) { drawer->draw_dots(dots, camera); }

void gl_renderer_c::draw_pixel_map(pixel_map_c* map) { drawer->draw_pixel_map(map); }

void gl_renderer_c::draw_grid(grid_c* grid) { drawer->draw_grid(grid); }

// Sets the state for the two outline methods below, which set just the matrix and colour
// themselves; call it first.
void gl_renderer_c::begin_bounds()
{
    cache.use_clip_hint(true);
    cache.use_depth_test(true);
    cache.use_fog_enabled(false);
    cache.use_line_smooth(false);
    cache.use_line_width(1.0f);
    // The lines add light and write no depth.
    cache.use_blend(true, false, false, false);
    cache.use_smooth_shading(false);
    cache.use_no_texture();
}

void gl_renderer_c::draw_rectangle_outline(const vec3_c* corners, const color_c& color, const matrix34_c& matrix)
{
    cache.load_modelview(matrix);
    cache.set_color(color, 1.0f);
    glBegin(GL_LINE_LOOP);
    // Corners are numbered in rows, 0-1 and 2-3, so 3 comes before 2 to walk round the edge; 0, 1,
    // 2, 3 would cross the middle.
    for (const int i : {0, 1, 3, 2})
        glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    glEnd();
}

void gl_renderer_c::draw_box_outline(const vec3_c* corners, const color_c& color, const matrix34_c& matrix)
{
    cache.load_modelview(matrix);
    cache.set_color(color, 1.0f);
    // Corners 0 to 3 are one face and 4 to 7 the opposite one, with i and i + 4 joined by an edge:
    // two loops of 4 and 4 lines make the 12 edges.
    for (const int base : {0, 4}) {
        glBegin(GL_LINE_LOOP);
        for (const int i : {0, 1, 3, 2})
            glVertex3f(corners[base + i].x, corners[base + i].y, corners[base + i].z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const int i : {0, 1, 3, 2}) {
        glVertex3f(corners[i].x, corners[i].y, corners[i].z);
        glVertex3f(corners[i + 4].x, corners[i + 4].y, corners[i + 4].z);
    }
    glEnd();
}

void gl_renderer_c::begin_screen_quad(bool translucent, bool multiply)
{
    cache.use_flat_screen();
    cache.use_blend(false, translucent, false, multiply);
    cache.use_smooth_shading(false);
    cache.use_no_texture();
}

namespace {

// Covers the current viewport, not necessarily the whole window; the caller sets state and colour
// first.
void draw_screen_quad()
{
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glEnd();
}

}  // namespace

void gl_renderer_c::multiply_screen(const color_c& color)
{
    // Multiplying by exact white changes nothing, so the full-screen fill is saved.
    if (color.r == 1.0f && color.g == 1.0f && color.b == 1.0f)
        return;
    begin_screen_quad(false, true);
    cache.set_color(color, 1.0f);
    draw_screen_quad();
}

void gl_renderer_c::blend_screen(const color_c& color, float alpha)
{
    // Written as a negation so that a NaN alpha is turned away along with zero and negative ones.
    if (!(alpha > 0.0f))
        return;
    begin_screen_quad(true, false);
    cache.set_color(color, alpha);
    draw_screen_quad();
}

void gl_renderer_c::print_info(std::ostream& out) const
{
    print_capabilities(out);
    out << '\n';
    print_cache(out);
}

float gl_renderer_c::depth_scale() const { return cache.depth_scale; }

void gl_renderer_c::read_depth(int32_t x, int32_t y, int32_t w, int32_t h, float* out)
{
    // The caller's buffer must hold w * h floats. GL counts y from the bottom and returns the
    // lowest row first.
    glReadPixels(x, y, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, out);
    check_error();
}

void gl_renderer_c::initial_clear()
{
    cache.set_blend(false, false, false);
    cache.set_depth_writes_off(false);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GLbitfield buffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (stencil_bits != 0)
        buffers |= GL_STENCIL_BUFFER_BIT;
    glClear(buffers);
    // The swap brings the other buffer to the back, where its contents are undefined until the
    // second clear.
    surface->swap_buffers();
    glClear(buffers);
}

// The OpenGL renderer: the renderer interface drawn through one GL context on the main window, every
// state change going through the context's state cache. Its two final forms differ only in how they
// obtain and give back the display.
#pragma once

#include "render/gl_setup.h"
#include "render/gl_window.h"
#include "render/zbuffer_renderer.h"

#include <memory>

class gl_renderer_c : public zbuffer_renderer_c, public gl_setup_c {
public:
    // A texture of the renderer's context (gl_texture.h).
    class gl_texture_c;

    explicit gl_renderer_c(gl_window_i* window);
    // Gives back the context and the drawing surface when a final form could not.
    ~gl_renderer_c() override;

    // Uploads in the format the texture packing chooses (gl_texture.cpp).
    std::unique_ptr<texture_c> create_texture(const char* key, const image_c& image, bool mipmap, bool filter,
                                              bool high_quality) override;
    void resize_screen(int32_t new_width, int32_t new_height) override;
    void set_scissor(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void set_viewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
    int32_t max_texture_size() const override;
    void clear(const color_c& color, bool color_buffer, bool depth_buffer, bool stencil_buffer) override;
    void end_frame() override;
    // The camera, and the drawing of meshes and sprites, read the records of scene/ and assets/: the
    // drawer does them.
    void set_camera(scene_c* new_scene, camera_c* new_camera, float near_plane, float far_plane) override;
    void begin_object(object_c* object) override;
    void draw_lines(line_c* lines, int32_t count, material_c* material) override;
    void draw_triangles(triangle_c** triangles, int32_t count, material_c* material) override;
    void draw_sprite(sprite_c* sprite) override;
    void begin_bounds() override;
    void draw_rectangle_outline(const vec3_c* corners, const color_c& color, const matrix34_c& matrix) override;
    void draw_box_outline(const vec3_c* corners, const color_c& color, const matrix34_c& matrix) override;
    void multiply_screen(const color_c& color) override;
    void blend_screen(const color_c& color, float alpha) override;
    // The screen processes' records, too, are the drawer's to read.
    void draw_dots(dots_c* dots, camera_c* camera) override;
    void draw_pixel_map(pixel_map_c* map) override;
    void draw_grid(grid_c* grid) override;
    // The capability report, a newline, the texture cache report.
    void print_info(std::ostream& out) const override;
    float depth_scale() const override;
    void read_depth(int32_t x, int32_t y, int32_t w, int32_t h, float* out) override;

    gl_window_i* window;

protected:
    // Both buffers start black.
    void initial_clear();
    // Frees the texture cache while the context is still current, drops the context and hands the
    // drawing surface back to the window.
    void release_context();

private:
    // The state both screen operations draw their quad with, blending as given.
    void begin_screen_quad(bool translucent, bool multiply);
};

// The GL renderer's drawer, made where the records it reads are known (draw/gl_drawer.cpp).
std::unique_ptr<drawer_i> make_gl_drawer(gl_renderer_c& renderer);

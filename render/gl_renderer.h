// The OpenGL renderer: the renderer interface drawn through one GL context on the main window, every
// state change going through the context's state cache. Its two final forms differ only in how they
// obtain and give back the display.
#pragma once

#include "render/gl_setup.h"
#include "render/gl_window.h"
#include "render/zbuffer_renderer.h"

#include <vector>

class light_c;
class triangle_c;
using triangle_emitter_t = void (*)(const triangle_c& triangle, float alpha);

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
    // Reads the camera's and the scene's records: defined in draw/gl_camera.cpp.
    void set_camera(scene_c* new_scene, camera_c* new_camera, float near_plane, float far_plane) override;
    // Mesh drawing with the material passes (draw/mesh_drawing.cpp).
    void begin_object(object_c* object) override;
    void draw_lines(line_c* lines, int32_t count, material_c* material) override;
    void draw_triangles(triangle_c** triangles, int32_t count, material_c* material) override;
    // A sprite's or flare's textured square (draw/sprite_drawing.cpp).
    void draw_sprite(sprite_c* sprite) override;
    void begin_bounds() override;
    void draw_rectangle_outline(const vec3_c* corners, const color_c& color, const matrix34_c& matrix) override;
    void draw_box_outline(const vec3_c* corners, const color_c& color, const matrix34_c& matrix) override;
    void multiply_screen(const color_c& color) override;
    void blend_screen(const color_c& color, float alpha) override;
    // Points of their own colours under the camera (draw/dots_drawing.cpp).
    void draw_dots(dots_c* dots, camera_c* camera) override;
    // The tiles of a picture over the screen (draw/pixel_map_drawing.cpp).
    void draw_pixel_map(pixel_map_c* map) override;
    // The primitive's colour map over the grid's cells (draw/grid_drawing.cpp).
    void draw_grid(grid_c* grid) override;
    // The capability report, a newline, the texture cache report.
    void print_info(std::ostream& out) const override;
    float depth_scale() const override;
    void read_depth(int32_t x, int32_t y, int32_t w, int32_t h, float* out) override;

    gl_window_i* window;

    // The draw context: what the drawing of the current scene and object reads.
    struct draw_context_s {
        scene_c* scene = nullptr;
        camera_c* camera = nullptr;
        bool smoothing = false;
        bool specular_maps = false;
        object_c* object = nullptr;
        bool lit = false;
        float alpha = 1.0f;             // of the primitives of the current batch
        light_c* last_light = nullptr;  // the highlight pass's last light in this batch
    };
    draw_context_s draw_context;

protected:
    // Both buffers start black.
    void initial_clear();
    // Frees the texture cache while the context is still current, drops the context and hands the
    // drawing surface back to the window.
    void release_context();

private:
    // The passes of one batch of triangles: each picks its state and emitter and says which pass
    // comes next (0: none).
    triangle_emitter_t base_pass(const material_c& material, int& next);
    triangle_emitter_t specular_colour_pass(const material_c& material, int& next);
    triangle_emitter_t highlight_pass(const material_c& material, int& next);
    triangle_emitter_t reflection_pass(const material_c& material, int& next);
    // Whether the material reflects a map of its own or of the scene.
    bool reflects(const material_c& material) const;
    // The state both screen operations draw their quad with, blending as given.
    void begin_screen_quad(bool translucent, bool multiply);

    std::vector<float> grid_corners;  // a grid's vertex array, kept from grid to grid
};

// The GL renderer's drawer: the visible tables' frame, the scene's camera, the material passes of mesh
// batches, sprites, dots, pixel maps and grids, each read from the records of scene/ and assets/ and
// drawn through the renderer's state cache. The renderer owns it and hands it those operations.
#pragma once

#include "draw/vertex_emitters.h"
#include "render/drawer.h"
#include "render/gl_renderer.h"
#include "scene/clip_test.h"

#include <vector>

class light_c;

class gl_drawer_c final : public drawer_i {
public:
    explicit gl_drawer_c(gl_renderer_c& renderer);

    // Both read the objects' and the scene's records (visible_tables.cpp).
    void add_visible(object_c* object) override;
    void draw_visible() override;
    // The projection of the scene's camera and its fog (gl_camera.cpp).
    void set_camera(scene_c* new_scene, camera_c* new_camera, float near_plane, float far_plane) override;
    // Mesh drawing with the material passes (mesh_drawing.cpp).
    void begin_object(object_c* object) override;
    void draw_lines(line_c* lines, int32_t count, material_c* material) override;
    void draw_triangles(triangle_c** triangles, int32_t count, material_c* material) override;
    // A sprite's or flare's textured square (sprite_drawing.cpp).
    void draw_sprite(sprite_c* sprite) override;
    // Points of their own colours under the camera (dots_drawing.cpp).
    void draw_dots(dots_c* dots, camera_c* camera) override;
    // The tiles of a picture over the screen (pixel_map_drawing.cpp).
    void draw_pixel_map(pixel_map_c* map) override;
    // The primitive's colour map over the grid's cells (grid_drawing.cpp).
    void draw_grid(grid_c* grid) override;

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

private:
    // The passes of one batch of triangles: each picks its state and emitter and says which pass
    // comes next (0: none).
    triangle_emitter_t base_pass(const material_c& material, int& next);
    triangle_emitter_t specular_colour_pass(const material_c& material, int& next);
    triangle_emitter_t highlight_pass(const material_c& material, int& next);
    triangle_emitter_t reflection_pass(const material_c& material, int& next);
    // For an additive sprite magnified on the screen, the scissor box (x, y, w, h from the top left)
    // outside which its picture is black, within `in_use`: false when none is smaller.
    bool lit_scissor(const sprite_c& sprite, const texture_c& texture, const int32_t in_use[4], int32_t box[4]) const;
    // Whether the material reflects a map of its own or of the scene.
    bool reflects(const material_c& material) const;
    // Whether a volume with these clip flags needs GL's clipping: not when it lies inside every plane.
    static bool needs_clipping(uint32_t clip_flags)
    {
        constexpr uint32_t all_frustum_planes = clip_inside & ~clip_visible;
        return (clip_flags & all_frustum_planes) != all_frustum_planes;
    }

    gl_renderer_c& renderer;
    gl_state_cache_c& cache;          // the renderer's, which every state change goes through
    std::vector<float> grid_corners;  // a grid's vertex array, kept from grid to grid
};

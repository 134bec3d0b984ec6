// What draws the records of scenes, meshes and screen processes for a renderer that may not read them:
// the renderer hands each operation that reads those records to its drawer, which lives above them
// (draw/) and draws through the renderer's own state.
#pragma once

#include <cstdint>

class camera_c;
class dots_c;
class grid_c;
class line_c;
class material_c;
class object_c;
class pixel_map_c;
class scene_c;
class sprite_c;
class triangle_c;

class drawer_i {
public:
    virtual ~drawer_i() = default;

    // The visible tables' frame: filing an object by its depths, and drawing both tables sorted.
    virtual void add_visible(object_c* object) = 0;
    virtual void draw_visible() = 0;
    // The scene's camera, projection and fog for the objects that follow.
    virtual void set_camera(scene_c* scene, camera_c* camera, float near_plane, float far_plane) = 0;
    // An object's state, then its batches of lines or triangles with their material.
    virtual void begin_object(object_c* object) = 0;
    virtual void draw_lines(line_c* lines, int32_t count, material_c* material) = 0;
    virtual void draw_triangles(triangle_c** triangles, int32_t count, material_c* material) = 0;
    virtual void draw_sprite(sprite_c* sprite) = 0;
    // The screen processes: a dot cloud under the camera, a picture over the screen, a ray-cast grid.
    virtual void draw_dots(dots_c* dots, camera_c* camera) = 0;
    virtual void draw_pixel_map(pixel_map_c* pixel_map) = 0;
    virtual void draw_grid(grid_c* grid) = 0;
};

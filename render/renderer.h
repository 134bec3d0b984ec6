// The interface everything draws through, with the machinery every renderer shares: its configuration,
// the screen geometry and the texture cache.
#pragma once

#include "math/color.h"
#include "math/matrix34.h"
#include "math/vec3.h"
#include "render/render_config.h"
#include "render/texture.h"
#include "render/texture_index.h"

#include <cstdint>
#include <memory>
#include <ostream>

struct flare_def_s;
class camera_c;
class dots_c;
class grid_c;
class image_c;
class line_c;
class material_c;
class object_c;
class pixel_map_c;
class scene_c;
class sprite_c;
class static_map_c;
class triangle_c;

class renderer_c : public virtual render_config_c {
public:
    renderer_c() = default;
    renderer_c(const renderer_c&) = delete;
    renderer_c& operator=(const renderer_c&) = delete;

    // Uploads a picture in format -24 or -32 with power-of-two sides as a new texture; `key` names it
    // in reports. Mipmapping and filtering come already masked by the configuration.
    virtual std::unique_ptr<texture_c> create_texture(const char* key, const image_c& image, bool mipmap, bool filter,
                                                      bool high_quality) = 0;
    // The drawable's size changed: the platform part follows it.
    virtual void resize_screen(int32_t new_width, int32_t new_height) = 0;
    // Rectangles in pixels with the origin at the top left.
    virtual void set_scissor(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void set_viewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // Warns when the texture cache still holds textures.
    virtual ~renderer_c();
    virtual int32_t max_texture_size() const = 0;
    virtual void clear(const color_c& color, bool color_buffer, bool depth_buffer, bool stencil_buffer) = 0;
    virtual void begin_scene(scene_c* scene, camera_c* camera) = 0;
    // Files an object that is visible in this frame for drawing sorted by depth.
    virtual void add_visible(object_c* object) = 0;
    virtual void draw_visible() {}
    // Draws what is still queued and presents the frame.
    virtual void end_frame() = 0;
    virtual void set_camera(scene_c* scene, camera_c* camera, float near_plane, float far_plane) = 0;
    // Primitive drawing: the GL renderer defines these in draw/, where the records they read live.
    // Before an object's batches: its model-view, clipping, depth test and fog.
    virtual void begin_object(object_c* /*object*/) {}
    // One batch of an element: its lines, or pointers to its triangles, drawn with its material.
    virtual void draw_lines(line_c* /*lines*/, int32_t /*count*/, material_c* /*material*/) {}
    virtual void draw_triangles(triangle_c** /*triangles*/, int32_t /*count*/, material_c* /*material*/) {}
    virtual void draw_sprite(sprite_c* /*sprite*/) {}
    virtual void begin_bounds() {}
    virtual void draw_rectangle_outline(const vec3_c*, const color_c&, const matrix34_c&) {}
    virtual void draw_box_outline(const vec3_c*, const color_c&, const matrix34_c&) {}
    // Multiplies the whole picture by a colour.
    virtual void multiply_screen(const color_c&) {}
    // Lays a colour over the whole picture with an alpha.
    virtual void blend_screen(const color_c&, float) {}
    // The screen processes: a dot cloud under the camera, a picture over the screen, a ray-cast grid.
    virtual void draw_dots(dots_c* /*dots*/, camera_c* /*camera*/) {}
    virtual void draw_pixel_map(pixel_map_c* /*pixel_map*/) {}
    virtual void draw_grid(grid_c* /*grid*/) {}
    virtual float frame_min_depth() const { return 0.0f; }
    virtual float frame_max_depth() const { return 0.0f; }
    virtual float depth_from_distance(float) const { return 0.0f; }
    // Reads the depth buffer in a box of w × h pixels around where a camera-space point lands; false,
    // with nothing read, when the box would leave the viewport.
    virtual bool read_depth_at(float*, int32_t, int32_t, const vec3_c&) { return false; }
    virtual void print_info(std::ostream& out) const;
    // far / (far − near) of the current perspective projection.
    virtual float depth_scale() const = 0;
    // Reads w × h depth values at (x, y), in the graphics library's bottom-left coordinates.
    virtual void read_depth(int32_t x, int32_t y, int32_t w, int32_t h, float* out) = 0;

    // Stores the drawable's size with the aspect correction that goes with a full screen of it.
    void set_screen_size(int32_t new_width, int32_t new_height);
    // Rectangles as fractions of the screen: x, y, width, height.
    void set_scissor_rect(const float rect[4]);
    void set_viewport_rect(const float rect[4]);
    // Works out the viewport of `rect` (its place and the half sizes projections read) without
    // setting it for drawing.
    void place_viewport(const float rect[4]);

    // The texture cache: one entry per request key, each counting the references held on its
    // texture. Entries stay at zero references; they go with the renderer or a purge.
    texture_c* cache_insert(const char* key, const image_c& image, bool mipmap, bool filter, bool high_quality);
    // The first entry with the key (found through the index, not by walking the list); a hit counts one
    // more reference.
    texture_c* cache_find(const char* key);
    void add_reference(const texture_c* texture);
    void release(const texture_c* texture);
    void purge_unreferenced();
    // Destroys the entry of `texture` when no reference to it is left.
    void purge_unreferenced(const texture_c* texture);
    // Warns for every entry still referenced, then frees them all, last first.
    void free_cache();
    int32_t cache_count() const { return textures.count(); }
    size_t cache_memory() const;
    // The bytes of pixels of the flare pictures in the cache.
    size_t flare_bytes() const;
    void print_cache(std::ostream& out) const;

    // The texture makers: each returns a new map holding one reference on the texture of its request,
    // made on the first request. The caller's image is prepared for upload in place on a miss.
    std::unique_ptr<static_map_c> texture_from_image(const char* name, image_c& image, bool mipmap, bool filter,
                                                     bool high_quality);
    // A colour file; file textures carry no alpha. Keyed by the file's name as the source resolves it,
    // so the same name in two folders is two textures.
    std::unique_ptr<static_map_c> texture_from_file(const char* file_name, bool mipmap, bool filter, bool high_quality);
    // A colour file with the grey levels of a second file as its alpha, inverted on request. Files are
    // keyed by their names as the source resolves them, with the inversion.
    std::unique_ptr<static_map_c> texture_from_files(const char* color_file_name, const char* alpha_file_name,
                                                     bool invert_alpha, bool mipmap, bool filter, bool high_quality);
    // A highlight spot for the specular pass, white in the centre, black at the edges' midpoints.
    std::unique_ptr<static_map_c> specular_texture(float glossiness);
    // The picture of a lens flare definition, `size` pixels square at most. Equal definitions share
    // one picture; one more picture than the flare budget holds is a report naming `requested_by`.
    std::unique_ptr<static_map_c> flare_texture(const flare_def_s& definition, int32_t size, const char* requested_by);

    dl_list_c<texture_entry_c> textures;
    int32_t width = 0;
    int32_t height = 0;
    float aspect = 1.0f;  // height·4 / (width·3): how far the pixels are from square on a 4:3 picture
    int32_t viewport_x = 0;
    int32_t viewport_y = 0;
    int32_t viewport_width = 0;
    int32_t viewport_height = 0;
    float half_width = 0.0f;
    float half_height = 0.0f;

private:
    // Destroys `entry` when no reference to its texture is left.
    void purge_if_unreferenced(texture_entry_c* entry);

    texture_index_c texture_index;  // the entries of `textures` by key and by texture
};

// Aspect correction of a screen of the given size.
float screen_aspect(int32_t width, int32_t height);

// The LightWave object reader: a form "LWOB" of points, surfaces and polygons becomes a mesh with one
// element of lines and one of triangles per surface, each with a copy of the surface's material.
// Only what the renderer draws is accepted: triangles and two-point polygons (lines). Texture
// coordinates come from each surface's projection of the points; images come from the texture cache.
#pragma once

#include "assets/mapping.h"
#include "assets/material.h"
#include "core/dl_list.h"
#include "core/error.h"
#include "math/vec3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class mesh_c;
class renderer_c;

class import_lwo_c : public error_c {
public:
    // The file is this format when it begins with "FORM", four bytes and "LWOB".
    static bool detect(const uint8_t* data, size_t size);

    // A new mesh named `object_name` made from the file's bytes, or none when the bytes are not this
    // format. `cache` gives the surfaces' images and may be none; reports name `file_name`.
    static std::unique_ptr<mesh_c> load(const char* object_name, const char* file_name, const uint8_t* data,
                                        size_t size, renderer_c* cache);

private:
    // One per name of the surface list, in order; surface number k (from 1) is the k-th.
    struct surface_s : public virtual_dl_item_c<surface_s> {
        surface_s(const char* name, uint32_t number);

        const uint32_t number;  // position in the list, from 0
        material_c material;
        mapping_s mapping;
        uint32_t line_count_of_surface = 0;
        uint32_t triangle_count_of_surface = 0;
        float smooth_threshold;  // cosine of the largest angle between faces that are smoothed together
    };
    struct triinfo_s {
        uint32_t point[3];
        vec3_c normal;
        vec3_c corner_normal[3];
        surface_s* surface;
    };
    struct wireinfo_s {
        uint32_t point[2];
        vec3_c normal;
        vec3_c end_normal[2];
        surface_s* surface;
    };
    // A chunk or sub-chunk: its ID, its data and its length without the pad byte.
    struct chunk_s {
        char id[4];
        const uint8_t* data;
        uint32_t length;
    };
    // The state of one "SURF" chunk's texture sub-chunks.
    struct texture_state_s {
        enum context_e { none, color, transparency, bump } context = none;
        uint16_t reflection_mode = 3;
        bool pixel_blending = false;
        std::string color_image, transparency_image, reflection_image;
    };

    import_lwo_c(const char* file_name, const uint8_t* data, size_t size, renderer_c* cache);

    // Each returns false at the end: fewer bytes left than a header.
    bool read_chunk(chunk_s& chunk);
    bool read_subchunk(const uint8_t*& cursor, size_t& left, chunk_s& subchunk) const;

    void read_form(mesh_c& mesh);
    void read_points(mesh_c& mesh, const chunk_s& chunk);
    void read_surface_names(const chunk_s& chunk);
    void read_polygons(const chunk_s& chunk);
    void read_surface(const chunk_s& chunk);
    void read_surface_property(surface_s& surface, const chunk_s& sub, texture_state_s& state) const;
    void finish_surface(surface_s& surface, const texture_state_s& state) const;
    void compute_line_normals(const mesh_c& mesh);
    void compute_triangle_normals(const mesh_c& mesh);
    void build_elements(mesh_c& mesh);

    const uint8_t* const file;
    const size_t file_size;
    const uint8_t* cursor = nullptr;
    size_t remaining = 0;
    renderer_c* const cache;
    dl_list_c<surface_s> surfaces;
    std::vector<surface_s*> surface_by_number;  // surface k at k − 1
    std::vector<triinfo_s> triangles;
    std::vector<wireinfo_s> lines;
};

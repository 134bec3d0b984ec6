// What a 3D Studio file holds, as plain records in the engine's y-up coordinates: the materials of
// its material blocks, its triangle objects and its lights. The reader hands each to a sink the
// moment the file has said all about it, so that an importer builds the same things in the same
// order as the file describes them.
#pragma once

#include "math/color.h"
#include "math/vec3.h"

#include <cstdint>
#include <string>
#include <vector>

struct studio_material_s {
    std::string name;
    // The numbers of a new material are the engine's material defaults.
    color_c color{};
    float luminosity = 0.0f;
    float diffusion = 0.0f;
    float specularity = 0.0f;
    float glossiness = 0.0f;
    float reflection = 0.0f;
    float transparency = 0.0f;
    float bump_amplitude = 0.0f;
    float line_thickness = 1.0f;
    bool double_sided = false;
    bool additive = false;
    bool outline = false;
    bool smoothing = false;
    bool color_highlights = false;
    // The maps the material blocks asked for, as their last block left them; empty names none.
    std::string color_image;
    std::string alpha_image;  // only with a colour image
    std::string reflection_image;
    bool specular_map = false;  // a highlight spot of `specular_glossiness`
    float specular_glossiness = 0.0f;
    // Texture transform of every face drawn with the material.
    float u_scale = 1.0f;
    float v_scale = 1.0f;
    float u_offset = 0.0f;
    float v_offset = 0.0f;
};

struct studio_face_s {
    uint16_t point[3] = {};  // corners in the engine's winding: the file's c, b, a
    int32_t material = -1;   // index into the materials; -1 until a material group names the face
    uint32_t smoothing_groups = 0;
    bool u_wrap = false;
    bool v_wrap = false;
};

struct studio_uv_s {
    float u = 0.0f;
    float v = 0.0f;
};

// A named triangle object with points and faces. Every corner names an existing point.
struct studio_mesh_s {
    std::string name;
    std::vector<vec3_c> points;
    std::vector<studio_face_s> faces;
    std::vector<studio_uv_s> uvs;  // by point index; may be shorter than the points
};

struct studio_light_s {
    std::string name;
    vec3_c position{};
    color_c color{};
    float intensity = 1.0f;
    float flare_intensity = 1.0f;
    bool spot = false;  // else a point light
    bool off = false;
    // A spot light's turn toward its target (radians) and its cone.
    float heading = 0.0f;
    float pitch = 0.0f;
    float bank = 0.0f;
    float cone_angle = 0.0f;
    float edge_angle = 0.0f;
};

// Told of each thing as soon as the file is done with it.
class studio_sink_i {
public:
    virtual ~studio_sink_i() = default;
    // A material block has ended; `index` is the material it left current in `materials`.
    virtual void material_done(const std::vector<studio_material_s>& materials, size_t index) = 0;
    // Faces without a material have been given "Default", which may have been appended to `materials`.
    virtual void mesh_done(const studio_mesh_s& mesh, const std::vector<studio_material_s>& materials) = 0;
    virtual void light_done(const studio_light_s& light) = 0;
};

// Everything a file holds, in file order: what a recording sink gathers.
struct studio_file_s {
    std::vector<studio_material_s> materials;
    std::vector<studio_mesh_s> meshes;
    std::vector<studio_light_s> lights;
};

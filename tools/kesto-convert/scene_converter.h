// Turns a scene that the Open Asset Import Library reads into a LightWave scene and one LightWave
// object per node with meshes: the node hierarchy as parent links, node animation as motion keys, the
// camera with its field of view as a zoom factor, and the lights. Everything is moved into the
// engine's left-handed space by negating z, as the single-model conversion does.
#pragma once

#include "tools/kesto-convert/lws_writer.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct aiAnimation;
struct aiCamera;
struct aiLight;
struct aiNode;
struct aiNodeAnim;
struct aiScene;
template <typename T> class aiMatrix4x4t;
using aiMatrix4x4 = aiMatrix4x4t<float>;

struct scene_options_s {
    std::string camera;     // the camera to use, by name; the first when empty
    std::string animation;  // the animation to play, by name; the first when empty
};

struct object_file_s {
    std::string name;  // beside the scene file
    std::vector<uint8_t> bytes;
};

class scene_converter_c {
public:
    // `file_name` is the scene read and the object of reports about it. Notes on what does not come
    // across go to standard error as they are found.
    scene_converter_c(const char* file_name, scene_options_s options);

    void convert();
    const std::string& scene_text() const { return text; }
    const std::vector<object_file_s>& object_files() const { return files; }
    // "2 objects, 1 null, 1 camera, 1 light, 61 frames at 30 fps"
    std::string summary() const;

private:
    // The rotation part of a transform, column vectors, in the engine's space.
    using rotation_t = std::array<std::array<double, 3>, 3>;

    void choose_animation(const aiScene& scene);
    void choose_timing();
    void choose_camera(const aiScene& scene);
    bool find_carriers(const aiNode& node);
    void visit(const aiScene& scene, const aiNode& node, const aiMatrix4x4& world, int parent);
    int add_object(const aiScene& scene, const aiNode& node, const aiMatrix4x4& world, int parent);
    void add_light(const aiLight& light, const aiNode& node, const aiMatrix4x4& world, int parent, bool own_motion);
    void add_camera(const aiNode& node, int parent, bool own_motion);
    void add_framing_camera();
    void note_limits() const;
    lws_motion_t motion_of(const aiNode* node, const rotation_t* basis) const;
    std::string unique_name(const std::string& given, const char* suffix);

    const char* file_name;
    scene_options_s options;
    const aiAnimation* animation = nullptr;
    double ticks_per_second = 25.0;
    bool is_gltf = false;
    const aiCamera* camera = nullptr;
    std::map<std::string, const aiNodeAnim*> channels;
    std::map<std::string, const aiLight*> lights;
    std::set<const aiNode*> carriers;
    std::vector<std::string> used_names;
    std::array<double, 3> low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};  // the meshes at rest
    struct placed_light_s {
        const aiLight* light;
        std::array<double, 3> position;
    };
    std::vector<placed_light_s> placed_lights;
    bool camera_placed = false;
    uint32_t dropped = 0;
    std::string skinned, morphing;  // the nodes, quoted
    bool textured = false;
    lws_scene_s lws;
    std::string text;
    std::vector<object_file_s> files;
};

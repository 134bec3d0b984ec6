// Turns a model that the Open Asset Import Library reads into a triangulated LightWave object: the
// node transforms applied, z negated (the library's space is right-handed, LightWave's left-handed)
// with every triangle's winding reversed, points shared, larger polygons cut by our ear clipper, and
// one surface per material used.
#pragma once

#include "math/vec3.h"
#include "tools/kesto-convert/conversion_summary.h"
#include "tools/kesto-convert/ear_clipper.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;
template <typename T> class aiMatrix4x4t;
using aiMatrix4x4 = aiMatrix4x4t<float>;
template <typename T> class aiVector3t;
using aiVector3D = aiVector3t<float>;
class lwob_writer_c;

class model_converter_c {
public:
    // `file_name` is the model read and the object every report names.
    explicit model_converter_c(const char* file_name);

    std::vector<uint8_t> convert();
    // The meshes of one node of a scene already read, in the node's own space: the scene that holds
    // the object places it.
    std::vector<uint8_t> convert_node(const aiScene& scene, const aiNode& node);
    const conversion_summary_s& summary() const { return counts; }

private:
    struct polygon_s {
        uint16_t count;  // 2 for a line, 3 for a triangle
        uint16_t point[3];
        uint32_t material;
    };
    struct point_key_s {
        uint32_t bits[3];
        bool operator==(const point_key_s&) const = default;
    };
    struct point_hash_s {
        size_t operator()(const point_key_s& key) const;
    };

    void add_nodes(const aiScene& scene);
    void add_mesh(const aiMesh& mesh, const aiMatrix4x4& transform);
    void add_polygon(const uint16_t* point, uint16_t count, uint32_t material, bool reverse);
    uint16_t point_of(const aiVector3D& position);
    std::vector<uint8_t> object_bytes(const aiScene& scene);
    void write(lwob_writer_c& out, const aiScene& scene);
    static void write_surface(lwob_writer_c& out, const aiMaterial& material, const char* name);

    const char* file_name;
    std::vector<float> points;  // x, y, z of each point in LightWave's space
    std::unordered_map<point_key_s, uint16_t, point_hash_s> point_index;
    std::vector<polygon_s> polygons;
    conversion_summary_s counts;
    ear_clipper_c clipper;
    std::vector<uint16_t> corners;  // of the face being added, as point numbers
    std::vector<vec3_c> places;     // and as places
};

// A 3D Studio file of materials, triangle meshes and point lights, little-endian chunks under the
// main chunk, in the format's own z-up space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct studio_vec_s {
    float x, y, z;
};

struct studio_face_s {
    uint16_t a, b, c;
};

class studio_writer_c {
public:
    // Colours 0..1; shininess and its strength in percent.
    void add_material(const std::string& name, studio_vec_s diffuse, studio_vec_s specular, int shininess,
                      int strength);
    // Every face gets the material and smoothing group 1.
    void add_mesh(const std::string& name, const std::vector<studio_vec_s>& points,
                  const std::vector<studio_face_s>& faces, const std::string& material);
    void add_light(const std::string& name, studio_vec_s position, studio_vec_s color);

    bool write(const char* file_name) const;

private:
    std::string materials;
    std::string objects;
};

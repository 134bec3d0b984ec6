// A LightWave object as the engine reads it, gathered before it is written: points, triangles and
// lines, and surfaces with the sub-chunks the reader knows. The converter's writer lays out the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lwob_vec_s {
    float x, y, z;
};

struct lwob_surface_s {
    std::string name;
    uint8_t color[3] = {200, 200, 200};
    int diffuse = 256;     // 1/256ths
    int specular = 0;      // 1/256ths
    int glossiness = 0;    // 1/8ths
    int luminosity = 0;    // 1/256ths
    int transparency = 0;  // 1/256ths
    uint16_t flags = 0;    // 0x4 smoothing, 0x100 double-sided, 0x200 additive
    // A colour image, projected by the named map around the named axis (0 x, 1 y, 2 z).
    std::string image;
    std::string map_type = "Planar Image Map";
    int axis = 1;
    lwob_vec_s map_size{1, 1, 1};
    lwob_vec_s map_center{0, 0, 0};
    float width_wrap = 1;
    float height_wrap = 1;
};

class lwob_model_c {
public:
    int add_surface(const lwob_surface_s& surface);
    int add_point(lwob_vec_s p);
    // Wound so that (b - a) x (c - a) points out of the front face.
    void add_triangle(int a, int b, int c, int surface);
    void add_line(int a, int b, int surface);
    size_t point_count() const { return points.size(); }

    // Writes the file; false with errno set when it cannot be written.
    bool write(const char* file_name) const;

private:
    std::vector<lwob_vec_s> points;
    std::vector<uint16_t> polygons;
    std::vector<lwob_surface_s> surfaces;
};

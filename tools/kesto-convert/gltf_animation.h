// Reads a glTF 2.0 file's own animation data, which the import library does not pass on whole: how
// each channel's sampler interpolates, and for cubic splines the key times with their tangents. Takes
// JSON text or the binary container; buffers come from the binary chunk, from data URIs, or from
// files beside the glTF file. A file that lies about its data, or names a file outside its folder, is
// fatal; a curve whose data is of a kind not read here is left linear and the reason given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct gltf_curve_s {
    enum path_e { translation, rotation, scale };
    enum interpolation_e { linear, step, cubic };
    int node = 0;
    path_e path = translation;
    interpolation_e interpolation = linear;
    int width = 3;               // numbers a value: 4 for a rotation (x, y, z, w)
    std::vector<double> times;   // cubic only: seconds
    std::vector<double> values;  // cubic only: in-tangent, value and out-tangent of each key
};

struct gltf_animation_data_s {
    std::vector<std::string> node_names;                // as the file gives them; empty when unnamed
    std::vector<std::vector<gltf_curve_s>> animations;  // the curves of each animation, in file order
    std::string unread;  // why some cubic curves were left linear; empty when all were read
};

class gltf_animation_reader_c {
public:
    // The bytes of a file `relative` to the glTF file's folder, at least `length` of them; the reader
    // has checked the name stays inside the folder. Fatal when the file cannot be read or is shorter.
    using file_loader_t = std::function<std::vector<uint8_t>(const std::string& relative, uint64_t length)>;

    gltf_animation_reader_c(const char* file_name, const uint8_t* data, size_t size, file_loader_t load);
    gltf_animation_data_s read();

private:
    const char* file_name;
    const uint8_t* data;
    size_t size;
    file_loader_t load;
};

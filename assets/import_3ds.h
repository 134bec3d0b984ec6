// The 3D Studio importer: reads a file with the studio reader and builds, as the file describes
// them, materials with their texture maps, a mesh for every named triangle object and a light for
// every named light, with a lens flare for each coloured light that is on. While it reads, the file
// layer's current directory is the file's, so texture names are found beside it.
#pragma once

#include "assets/material.h"
#include "assets/studio_file.h"
#include "fshell/push_dir.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class renderer_c;
class import_target_i;

class import_3ds_c : private studio_sink_i {
public:
    // `textures` is the texture cache; without one no map and no flare is made.
    import_3ds_c(const char* file_name, renderer_c* textures, import_target_i& target);

    void read(const unsigned char* data, size_t size);

private:
    void material_done(const std::vector<studio_material_s>& materials, size_t index) override;
    void mesh_done(const studio_mesh_s& mesh, const std::vector<studio_material_s>& materials) override;
    void light_done(const studio_light_s& light) override;
    // Engine materials for the reader's materials that have none yet.
    void catch_up(const std::vector<studio_material_s>& list);

    std::string file_name;
    push_dir_c directory;
    renderer_c* textures;
    import_target_i& target;
    std::vector<std::unique_ptr<material_c>> materials;  // by the reader's material index
};

// The reader of 3D Studio files: walks the chunk tree under the first main chunk and turns the
// chunks it knows (versions, material blocks, named triangle objects and lights) into the plain
// records of studio_file.h; every other chunk is skipped by its length. Cameras, the keyframer,
// ambient light, background and fog are not read. Failures are fatal reports with module "Z3N"
// naming the file.
#pragma once

#include "assets/studio_file.h"
#include "core/error.h"

#include <cstddef>
#include <string>

class chunk_reader_c;

// At least a chunk header, starting with the main chunk's ID.
bool is_3ds_file(const unsigned char* data, size_t size);

class studio_reader_c {
public:
    studio_reader_c(const char* file_name, studio_sink_i& sink);
    studio_reader_c(const studio_reader_c&) = delete;
    studio_reader_c& operator=(const studio_reader_c&) = delete;

    // Reads the first main chunk among the top-level chunks of `data`.
    void read(const unsigned char* data, size_t size);

    const std::vector<studio_material_s>& materials() const { return material_list; }

private:
    struct block_s;

    void read_main(chunk_reader_c& main);
    void read_editor(chunk_reader_c& editor);
    void read_material_block(chunk_reader_c& block);
    void read_map(chunk_reader_c& map, block_s& block, uint16_t kind);
    void end_material_block(const block_s& block);
    void read_named_object(chunk_reader_c& object);
    bool read_triangle_object(chunk_reader_c& triangles, studio_mesh_s& mesh);
    void read_faces(chunk_reader_c& faces, studio_mesh_s& mesh);
    void read_light(chunk_reader_c& chunk, studio_light_s& light);
    void check_version(chunk_reader_c& chunk);
    int32_t find_material(const std::string& name) const;
    void give_default_material(studio_mesh_s& mesh);

    std::string file_name;
    error_c report;  // names the file
    studio_sink_i& sink;
    std::vector<studio_material_s> material_list;
};

// Reads a whole file into one record, in file order.
studio_file_s read_studio_file(const char* file_name, const unsigned char* data, size_t size);

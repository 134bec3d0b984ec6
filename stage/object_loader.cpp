#include "stage/object_loader.h"

#include "assets/import_lwo.h"
#include "assets/mesh.h"
#include "core/error.h"
#include "fshell/fsfile.h"
#include "scene/emitter.h"
#include "scene/scene.h"
#include "stage/scene_script.h"

namespace {

// A reader of one scene format: false, having read nothing, when the file is not its kind.
using scene_reader_t = bool (*)(scene_c& scene, const ifsfile_c& file, renderer_c& renderer,
                                object_loader_i& loader);

// In the order they are tried. The 3D Studio and LightWave scene readers come before the script.
const scene_reader_t scene_readers[] = {read_scene_script};

bool read_scene(scene_c& scene, const ifsfile_c& file, renderer_c& renderer, int depth)
{
    stage_loader_c loader(depth);
    for (const scene_reader_t reader : scene_readers) {
        if (reader(scene, file, renderer, loader)) {
            scene.finish_load();
            return true;
        }
    }
    return false;
}

std::unique_ptr<scene_c> load_scene_at(const char* name, const ifsfile_c& file, renderer_c& renderer, int depth)
{
    auto scene = std::make_unique<scene_c>(name);
    if (!read_scene(*scene, file, renderer, depth))
        return nullptr;
    return scene;
}

// The chain at `depth` nested loads: the loaders of what this file names are one deeper.
std::unique_ptr<object_c> load_object_at(const char* name, const char* file_name, renderer_c& renderer, int depth)
{
    const ifsfile_c file(file_name);
    if (std::unique_ptr<mesh_c> mesh = import_lwo_c::load(name, file_name, file.data,
                                                          static_cast<size_t>(file.size), &renderer))
        return mesh;
    if (std::unique_ptr<scene_c> scene = load_scene_at(name, file, renderer, depth))
        return scene;
    // Sprite and flare files are tried here, before emitters, once their readers are in the engine.
    stage_loader_c loader(depth);
    if (std::unique_ptr<emitter_c> emitter = load_emitter(name, file, renderer, loader))
        return emitter;
    fatal("Z3N", file_name, "Unknown file format!");
}

} // namespace

std::unique_ptr<object_c> stage_loader_c::load_object(const char* name, const char* file, renderer_c& renderer)
{
    if (depth >= max_depth)
        fatal("Z3N", file, "Objects nested too deeply!");
    return load_object_at(name, file, renderer, depth + 1);
}

void include(scene_c& scene, const char* file_name, renderer_c& renderer)
{
    const ifsfile_c file(file_name);
    if (!read_scene(scene, file, renderer, 0))
        fatal("Z3N", file_name, "Unknown file format!");
}

std::unique_ptr<scene_c> load_scene_object(const char* name, const ifsfile_c& file, renderer_c& renderer)
{
    return load_scene_at(name, file, renderer, 0);
}

std::unique_ptr<object_c> load_object(const char* name, const char* file_name, renderer_c& renderer)
{
    return load_object_at(name, file_name, renderer, 0);
}

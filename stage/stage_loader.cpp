/*
 * Opens a file and offers it to one reader after another until one accepts it. load_object returns
 * what was read as a new object, while include takes scene formats only and fills a scene the
 * caller already has. The loader passes itself on to readers that may load further files, so one
 * depth counter and two lists of open names cover the whole tree of nested loads. Small scope
 * objects keep the counter and the lists in step with the calls.
 */
#include "stage/stage_loader.h"

#include "assets/import_3ds.h"
#include "assets/import_lwo.h"
#include "assets/import_lws.h"
#include "assets/import_target.h"
#include "assets/mesh.h"
#include "assets/studio_reader.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/fsfile.h"
#include "render/static_map.h"
#include "scene/emitter.h"
#include "scene/flare.h"
#include "scene/scene.h"
#include "scene/sprite.h"
#include "scene/sprite_file.h"
#include "stage/scene_script.h"

namespace {

// A reader of one scene format: false, having read nothing, when the file is not its kind.
using scene_reader_t = bool (*)(scene_c& scene, const ifsfile_c& file, renderer_c& renderer, object_loader_i& loader);

// What the importers build goes straight into the scene being loaded.
class scene_target_c : public import_target_i {
public:
    explicit scene_target_c(scene_c& scene_) : scene(scene_) {}
    void add_object(std::unique_ptr<object_c> object) override { scene.objects.append(object.release()); }
    void add_light(std::unique_ptr<light_c> light) override { scene.lights.append(light.release()); }
    void add_light_flare(const char* name, light_c& light, std::unique_ptr<static_map_c> texture,
                         float intensity) override
    {
        auto flare = std::make_unique<flare_c>(name);
        // A plain pointer: the light has to live as long as the flare refers to it, and
        // remove_light clears the link when a script takes the light away.
        flare->parent = &light;
        flare->map = std::move(texture);
        flare->intensity = intensity;
        flare->flags |= uint32_t{flare_fade_with_distance} | flare_glow_behind_objects;
        scene.objects.append(flare.release());
    }
    int32_t flare_size() const override { return scene.flare_size; }

private:
    scene_c& scene;
};

bool read_3ds(scene_c& scene, const ifsfile_c& file, renderer_c& renderer, object_loader_i&)
{
    // Decided before the target is made, since a reader that returns false must leave the scene
    // untouched for the next one.
    if (!is_3ds_file(file.data, static_cast<size_t>(file.size)))
        return false;
    scene_target_c target(scene);
    import_3ds_c(file.name.c_str(), &renderer, target).read(file.data, static_cast<size_t>(file.size));
    return true;
}

bool read_lws(scene_c& scene, const ifsfile_c& file, renderer_c& renderer, object_loader_i& loader)
{
    // Files the import loads through `loader` count towards the same depth and open lists.
    return import_lws_c::read(scene, file.name.c_str(), file.data, static_cast<size_t>(file.size), loader, renderer,
                              &renderer);
}

// In the order they are tried.
const scene_reader_t scene_readers[] = {read_3ds, read_lws, read_scene_script};

// Keeps a file's name on a list of files being read while it is read.
class open_scene_c {
public:
    open_scene_c(std::vector<std::string>& list_, const std::string& name) : list(list_) { list.push_back(name); }
    // Lifetimes nest like the calls, so the last name on the list is the one this object added.
    ~open_scene_c() { list.pop_back(); }
    open_scene_c(const open_scene_c&) = delete;
    open_scene_c& operator=(const open_scene_c&) = delete;

private:
    std::vector<std::string>& list;
};

// Counts one more file being loaded inside the others while it lives.
class nested_file_c {
public:
    nested_file_c(unsigned& depth_, const char* file_name) : depth(depth_)
    {
        // Checked before counting: the 32nd file finds depth 31 and passes, the 33rd finds 32 and
        // is refused before it is read.
        if (depth == stage_loader_c::most_nested_files)
            fatal(module_z3n, fsfile_c(file_name).name.c_str(), "Files nested too deeply!");
        ++depth;
    }
    ~nested_file_c() { --depth; }
    nested_file_c(const nested_file_c&) = delete;
    nested_file_c& operator=(const nested_file_c&) = delete;

private:
    unsigned& depth;
};

}  // namespace

bool stage_loader_c::read_scene(scene_c& scene, const ifsfile_c& file, renderer_c& renderer)
{
    // Names are compared without regard to case. With A open and B open inside it, B including A
    // is caught here; A including B twice in a row is allowed, as B's name leaves the list in
    // between.
    for (const std::string& open : open_scenes)
        if (equal_nocase(open.c_str(), file.name.c_str()))
            fatal(module_z3n, file.name.c_str(), "Scene file includes itself!");
    const open_scene_c reading(open_scenes, file.name);
    for (const scene_reader_t reader : scene_readers) {
        if (reader(scene, file, renderer, *this)) {
            // Runs after each file read, so possibly several times on one scene: a script that
            // includes two plain scene files gives three calls, its own last. finish_load has to
            // bear that.
            scene.finish_load();
            return true;
        }
    }
    return false;
}

void stage_loader_c::include(scene_c& scene, const char* file_name, renderer_c& renderer)
{
    const nested_file_c nested(depth, file_name);
    const ifsfile_c file(file_name);
    if (!read_scene(scene, file, renderer))
        fatal(module_z3n, file_name, "Unknown file format!");
}

std::unique_ptr<scene_c> stage_loader_c::load_scene_object(const char* name, const ifsfile_c& file,
                                                           renderer_c& renderer)
{
    auto scene = std::make_unique<scene_c>(name);
    if (!read_scene(*scene, file, renderer))
        return nullptr;
    return scene;
}

std::unique_ptr<object_c> stage_loader_c::load_object(const char* name, const char* file_name, renderer_c& renderer)
{
    const nested_file_c nested(depth, file_name);
    const ifsfile_c file(file_name);
    if (std::unique_ptr<mesh_c> mesh =
            import_lwo_c::load(name, file_name, file.data, static_cast<size_t>(file.size), &renderer))
        return mesh;
    if (std::unique_ptr<scene_c> scene = load_scene_object(name, file, renderer))
        return scene;
    if (std::unique_ptr<sprite_c> sprite = read_sprite_file(name, file, renderer))
        return sprite;
    if (std::unique_ptr<flare_c> flare = read_flare_file(name, file, renderer))
        return flare;
    // Reached only after the other readers have declined. The name then stays listed while
    // load_emitter runs, so an emitter file that comes back through this loader is caught.
    for (const std::string& open : open_emitters)
        if (equal_nocase(open.c_str(), file.name.c_str()))
            fatal(module_z3n, file.name.c_str(), "Emitter file loads itself!");
    const open_scene_c reading(open_emitters, file.name);
    if (std::unique_ptr<emitter_c> emitter = load_emitter(name, file, renderer, *this))
        return emitter;
    fatal(module_z3n, file_name, "Unknown file format!");
}

void include(scene_c& scene, const char* file, renderer_c& renderer)
{
    // Starts with depth 0 and empty lists. Code running inside a load has to use the loader it was
    // given, since a new one would not know the files already open.
    stage_loader_c loader;
    loader.include(scene, file, renderer);
}

std::unique_ptr<object_c> load_object(const char* name, const char* file, renderer_c& renderer)
{
    stage_loader_c loader;
    return loader.load_object(name, file, renderer);
}

// The object loader chain: a file is opened once and offered to the readers in a fixed order, each
// recognising its own kind by content. Objects: LightWave object, then the scene formats (a nested
// scene), then sprite, flare and emitter files. Scenes: 3D Studio, LightWave scene, scene script.
#pragma once

#include "scene/object_loader.h"

#include <memory>
#include <string>
#include <vector>

class ifsfile_c;
class object_c;
class renderer_c;
class scene_c;

// One load and everything it reads in turn. It knows the scene and emitter files being read, so that a file
// that comes back into itself is refused instead of nesting without end, and files nested deeper
// than any show needs are refused before the stack runs out ("Files nested too deeply!").
class stage_loader_c : public object_loader_i {
public:
    static constexpr unsigned most_nested_files = 32;

    // A file no loader recognises is the fatal "Unknown file format!" naming it.
    std::unique_ptr<object_c> load_object(const char* name, const char* file, renderer_c& renderer) override;
    // A file that is no scene format is the fatal "Unknown file format!" naming it.
    void include(scene_c& scene, const char* file, renderer_c& renderer) override;
    // A new scene named `name` read from the opened file and finished; none when no scene format fits.
    std::unique_ptr<scene_c> load_scene_object(const char* name, const ifsfile_c& file, renderer_c& renderer);

private:
    bool read_scene(scene_c& scene, const ifsfile_c& file, renderer_c& renderer);

    unsigned depth = 0;                      // files being loaded, one inside the other
    std::vector<std::string> open_scenes;    // full names, outermost first
    std::vector<std::string> open_emitters;  // the same for emitter files, while their particle object loads
};

// One load from the top: a loader of its own for each.
void include(scene_c& scene, const char* file, renderer_c& renderer);
std::unique_ptr<object_c> load_object(const char* name, const char* file, renderer_c& renderer);

// The object loader chain: a file is opened once and offered to the readers in a fixed order, each
// recognising its own kind by content. Objects: LightWave object, then the scene formats (a nested
// scene), then sprite, flare and emitter files. Scenes: 3D Studio, LightWave scene, scene script.
// A format whose reader is not in the engine yet is skipped.
#pragma once

#include "scene/object_loader.h"

#include <memory>

class ifsfile_c;
class object_c;
class renderer_c;
class scene_c;

// The chain as the readers below the stage see it. It knows how deep it is nested in object files
// that load objects, so that a file that loads itself, directly or through others, ends in a report
// instead of exhausting the stack.
class stage_loader_c : public object_loader_i {
public:
    static constexpr int max_depth = 32;

    explicit stage_loader_c(int depth_ = 0) : depth(depth_) {}
    // Past `max_depth` nested loads, the fatal "Objects nested too deeply!" naming the file.
    std::unique_ptr<object_c> load_object(const char* name, const char* file, renderer_c& renderer) override;

    const int depth;
};

// Loads `file` into `scene`, then finishes the scene's load. A file that is no scene format is the
// fatal "Unknown file format!" naming it.
void include(scene_c& scene, const char* file, renderer_c& renderer);
// A new scene named `name` read from the opened file and finished; none when no scene format fits.
std::unique_ptr<scene_c> load_scene_object(const char* name, const ifsfile_c& file, renderer_c& renderer);
// A new object named `name` from `file`; a file no loader recognises is the fatal "Unknown file format!".
std::unique_ptr<object_c> load_object(const char* name, const char* file, renderer_c& renderer);

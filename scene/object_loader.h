// How code below the stage loads a whole object from a file (a mesh, a nested scene, a sprite, a
// flare, an emitter) or a scene file into a scene, without knowing the formats: the stage implements
// it and hands it down to the readers that name further files (scene scripts and importers, emitter
// files).
#pragma once

#include <memory>

class object_c;
class renderer_c;
class scene_c;

class object_loader_i {
public:
    virtual ~object_loader_i() = default;
    // A new object named `name` from `file` (relative to the file layer's current directory), whose
    // pictures come from `renderer`'s texture cache. A file no loader recognises is fatal.
    virtual std::unique_ptr<object_c> load_object(const char* name, const char* file, renderer_c& renderer) = 0;
    // Loads a scene file into `scene` and finishes its load. A file that is no scene format is fatal.
    virtual void include(scene_c& scene, const char* file, renderer_c& renderer) = 0;
};

// Where an importer puts what it builds: the scene being loaded, as the importer sees it. The scene
// appends objects and lights to its lists in the order given and owns them from then on.
#pragma once

#include <cstdint>
#include <memory>

class light_c;
class object_c;
class static_map_c;

class import_target_i {
public:
    virtual ~import_target_i() = default;

    virtual void add_object(std::unique_ptr<object_c> object) = 0;
    virtual void add_light(std::unique_ptr<light_c> light) = 0;
    // A lens flare that sits on `light` (its parent), drawn additively with `texture` at `intensity`,
    // fading with distance and glowing behind objects; appended to the objects.
    virtual void add_light_flare(const char* name, light_c& light, std::unique_ptr<static_map_c> texture,
                                 float intensity) = 0;
    // Pixel size of the flare textures made for lights.
    virtual int32_t flare_size() const = 0;
};

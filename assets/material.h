// A surface's look: colour, light coefficients and up to four texture maps. A plain value: copies
// hold maps of their own on the same textures.
#pragma once

#include "math/color.h"
#include "render/map.h"

#include <cstdint>
#include <memory>
#include <ostream>

class material_c {
public:
    enum flags_e : uint8_t {
        double_sided = 0x01,
        outline = 0x02,
        smoothing = 0x04,
        additive = 0x08,
        color_highlights = 0x10,
    };

    material_c() = default;
    // Copies every number and clones the maps, so that the copy counts its own texture references.
    material_c(const material_c& other);
    material_c& operator=(const material_c& other);
    // Gives the maps back: bump, reflection, specular, colour.
    virtual ~material_c();

    // Drawn in the translucent pass: additive, transparent, or coloured by a map with alpha.
    bool is_translucent() const;
    bool has(flags_e flag) const { return (flags & flag) != 0; }
    // The material's lines of an info dump.
    void dump_material(std::ostream& out) const;

    color_c color;
    std::unique_ptr<map_c> color_map;  // replaces `color` in the diffuse term
    float luminosity = 0.0f;
    float diffusion = 0.0f;
    float specularity = 0.0f;
    float glossiness = 0.0f;
    std::unique_ptr<map_c> specular_map;  // highlight spot: the renderer draws the specular term
    float reflection = 0.0f;
    std::unique_ptr<map_c> reflection_map;
    float seam_angle = 0.0f;  // radians
    float transparency = 0.0f;
    std::unique_ptr<map_c> bump_map;
    float bump_amplitude = 0.0f;
    float line_thickness = 1.0f;
    uint8_t flags = 0;

private:
    void destroy_maps();
};

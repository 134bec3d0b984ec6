// A scene light: distant, point or spot, placed like a transformation (without scale or pivot) and
// brought into each lit object's own space for software lighting.
#pragma once

#include "core/dl_list.h"
#include "math/color.h"
#include "scene/transformation.h"

#include <cstdint>
#include <ostream>

enum light_flags_e : uint8_t {
    light_distant = 0x01,
    light_point = 0x02,
    light_spot = 0x04,
    light_diffuse = 0x08,
    light_specular = 0x10,
    light_falloff = 0x20,
    light_shadow = 0x40,  // set by the LightWave importer for shadow-casting lights; read by nothing
    light_types = light_distant | light_point | light_spot,
};

class light_c : public transformation_c, public virtual_dl_item_c<light_c> {
public:
    explicit light_c(const char* given_name) : virtual_dl_item_c(given_name) {}

    // A distant or spot light turns (bank, then pitch, then heading, or towards its target) and moves;
    // a point light only moves; a light of no type stays where it is. Every light recomputes effective_color.
    void transform(const transformation_c* parent) override;
    ~light_c() override = default;

    // object_position := world_position·m; a distant or spot light also object_direction := direction·r.
    // A lit object passes the inverses of its world and rotation matrices.
    void to_object_space(const matrix34_c& m, const matrix34_c& r);
    // Orients the specular highlight texture for the surface point `point` seen through `m`.
    void set_highlight_matrix(const matrix34_c& m, const vec3_c& point, const matrix34_c& base);
    void dump_info(std::ostream& out) const;

    bool is_directional() const { return (light_flags & (light_distant | light_spot)) != 0; }

    color_c color{};
    float intensity = 0.0f;
    color_c effective_color{};  // color × intensity, per frame
    float range = 0.0f;         // distance at which a falloff light reaches zero
    float cone_angle = 0.0f;    // radians
    float edge_angle = 0.0f;    // radians: a spot's soft edge, from the importers; no drawing reads it
    vec3_c direction{0.0f, 0.0f, 1.0f};
    vec3_c object_position{};
    vec3_c object_direction{0.0f, 0.0f, 1.0f};
    matrix34_c highlight_matrix{};
    uint8_t light_flags = light_diffuse | light_specular;
};

// A lens flare: an additive sprite on a generated flare picture whose size on the screen follows its
// intensity. It keeps one size on the screen wherever it is, or shrinks with distance; it may fade in
// fog and vanish behind nearer objects. A flare with a parent sits exactly on it, typically a light.
#pragma once

#include "scene/sprite.h"

#include <cstdint>
#include <memory>
#include <ostream>

enum flare_flags_e : uint32_t {
    flare_fade_with_distance = 1u << 12,   // its nominal size at `nominal_distance`, smaller farther away
    flare_fade_behind_objects = 1u << 13,  // sorted by its true depth and hidden behind nearer objects
    flare_fade_in_fog = 1u << 14,          // weaker in the scene's fog
    flare_glow_behind_objects = 1u << 15,  // as fade_behind_objects
};

class flare_c : public sprite_c {
public:
    // Visible and additive, at intensity 0 (not drawn until it gets one).
    explicit flare_c(const char* given_name);

    // At the parent's position when there is one, else at its own; never turned or scaled.
    void transform(const transformation_c* parent) override;
    std::unique_ptr<object_c> clone() const override;
    void prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t clip_flags) override;
    // Flares drawn over everything sort as if nearly at the eye: last in the back-to-front order.
    float sort_depth() const override;
    // Turns the depth test on for good when the flare is to vanish behind objects.
    void draw_translucent(renderer_c& renderer) override;
    void set_intensity(float value) override { intensity = value; }
    void dump_info(std::ostream& out) const override;

    bool hides_behind_objects() const { return (flags & (flare_fade_behind_objects | flare_glow_behind_objects)) != 0; }

    float intensity = 0.0f;         // half the height of the flare on the screen, in the −1..1 range
    float flare_rotation = 0.0f;    // radians, in the screen plane
    float nominal_distance = 0.0f;  // where a flare that fades with distance has its nominal size
    float distortion = 1.0f;        // horizontal stretch
};

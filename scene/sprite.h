// A sprite: a flat textured square that always faces the camera, of a fixed size in the world. Its
// square is 2 × 2 in its own plane, scaled and turned by its channels, then turned to face the camera.
#pragma once

#include "math/matrix34.h"
#include "render/map.h"
#include "scene/bounding_volume.h"
#include "scene/object.h"

#include <cstdint>
#include <memory>
#include <ostream>

enum sprite_flags_e : uint32_t {
    sprite_depth_test = 1u << 8,  // hidden behind nearer objects
    sprite_additive = 1u << 9,    // its colour added to the picture
};

class sprite_c : public object_c, public bounding_rectangle_c {
public:
    // Visible, neither lit nor fogged, with no texture yet.
    explicit sprite_c(const char* given_name);

    // Only the parent's position is inherited, not its rotation or scale: the square stays facing the camera.
    void transform(const transformation_c* parent) override;
    // A copy with its own reference on the same texture.
    std::unique_ptr<object_c> clone() const override;
    void prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t clip_flags) override;
    // The depth of the square's centre, for both ends and for sorting.
    float min_depth() const override { return billboard_matrix.t.z; }
    float max_depth() const override { return billboard_matrix.t.z; }
    float sort_depth() const override { return billboard_matrix.t.z; }
    // Opaque only when it is neither additive nor dissolved and its texture has no alpha.
    bool has_opaque() const override;
    bool has_translucent() const override;
    void draw_opaque(renderer_c& renderer) override;
    void draw_translucent(renderer_c& renderer) override;
    void draw_bounds(renderer_c& renderer, const color_c& color) override;
    void dump_info(std::ostream& out) const override;

    std::unique_ptr<map_c> map;
    matrix34_c billboard_matrix{};  // this frame: the square to clip-normalised view space

protected:
    // What a sprite copy takes from its source: the object's fields and a new reference on the texture.
    void copy_sprite_fields(const sprite_c& from);
    // Culls the square under `billboard_matrix` and files it with the renderer when any of it is seen.
    void clip_and_add(renderer_c& renderer, const scene_c& scene, uint32_t clip_flags);
};

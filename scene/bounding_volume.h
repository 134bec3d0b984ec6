// The volumes objects carry for culling: the base one (no extent: emitters and null objects), and the
// corner meshes, a box for meshes and scenes and a flat rectangle for sprites and flares.
#pragma once

#include "math/color.h"
#include "math/matrix34.h"

#include <cstdint>

class renderer_c;

class bounding_volume_c {
public:
    bounding_volume_c() = default;
    bounding_volume_c(const bounding_volume_c&) = delete;
    bounding_volume_c& operator=(const bounding_volume_c&) = delete;
    virtual ~bounding_volume_c() = default;

    // Local corners.
    virtual vec3_c min_corner() const { return {}; }
    virtual vec3_c max_corner() const { return {}; }
    // Smallest and largest view-space z of the view corners of this frame.
    virtual float min_depth() const { return 0.0f; }
    virtual float max_depth() const { return 0.0f; }
    virtual void draw_outline(renderer_c&, const color_c&, const matrix34_c&) const {}

    // The frustum classification of the last prepare; 0: culled.
    uint32_t clip_flags = 0;
};

// N local corners followed by N view corners, in storage the derived volume holds.
class bounding_mesh_c : public virtual bounding_volume_c {
public:
    float min_depth() const override;
    float max_depth() const override;
    // view_corners[i] := local_corners[i]·matrix.
    void transform_corners(const matrix34_c& matrix);

    int32_t corner_count() const { return count; }
    vec3_c* local_corners() { return corners; }
    const vec3_c* local_corners() const { return corners; }
    vec3_c* view_corners() { return corners + count; }
    const vec3_c* view_corners() const { return corners + count; }

protected:
    bounding_mesh_c(vec3_c* storage, int32_t corner_count) : corners(storage), count(corner_count) {}

private:
    vec3_c* corners;
    int32_t count;
};

class bounding_box_c : public bounding_mesh_c {
public:
    bounding_box_c() : bounding_mesh_c(storage, 8) {}
    // Corners with x varying fastest, then y, then z.
    void set_box(const vec3_c& min, const vec3_c& max);
    vec3_c min_corner() const override { return local_corners()[0]; }
    vec3_c max_corner() const override { return local_corners()[7]; }
    void draw_outline(renderer_c& renderer, const color_c& color, const matrix34_c& matrix) const override;

private:
    vec3_c storage[16]{};
};

// A flat rectangle at the minimum's z.
class bounding_rectangle_c : public bounding_mesh_c {
public:
    bounding_rectangle_c() : bounding_mesh_c(storage, 4) {}
    void set_box(const vec3_c& min, const vec3_c& max);
    vec3_c min_corner() const override { return local_corners()[0]; }
    vec3_c max_corner() const override { return local_corners()[3]; }
    void draw_outline(renderer_c& renderer, const color_c& color, const matrix34_c& matrix) const override;

private:
    vec3_c storage[8]{};
};

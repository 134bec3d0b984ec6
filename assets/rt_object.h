// Primitive objects: analytic surfaces (a plane, a plane and its mirror image, a sphere, an elliptic
// cylinder) that are hit by rays instead of being drawn as triangles, each with a material and a
// texture projection. Read from "RTOBJECT" files.
#pragma once

#include "assets/mapping.h"
#include "assets/material.h"
#include "core/dl_list.h"
#include "math/vec3.h"

#include <cstdint>
#include <memory>

class renderer_c;

class rt_object_c : public virtual_dl_item_c<rt_object_c> {
public:
    explicit rt_object_c(const char* file_name) : virtual_dl_item_c(file_name) {}
    ~rt_object_c() override = default;

    // The distance along the ray (origin, unit direction) to the nearest hit in front of the origin;
    // 0 when there is none.
    virtual float intersect(const vec3_c& origin, const vec3_c& direction) const = 0;
    virtual vec3_c normal_at(const vec3_c& point) const = 0;

    material_c material;
    mapping_s mapping{{1.0f, 1.0f, 1.0f}, {}, 1.0f, 1.0f, mapping_s::planar | mapping_s::y_axis};
};

// The plane normal·p + distance = 0.
class plane_c : public rt_object_c {
public:
    // The plane a·x + b·y + c·z + d = 0, with `given_normal` as its direction.
    plane_c(const char* file_name, float d, const vec3_c& given_normal);
    // A ray parallel to the plane never hits it.
    float intersect(const vec3_c& origin, const vec3_c& direction) const override;
    vec3_c normal_at(const vec3_c&) const override { return normal; }

    vec3_c normal{};
    float distance = 0.0f;

protected:
    // The signed distance along the ray; 0 for a parallel ray.
    float signed_hit(const vec3_c& origin, const vec3_c& direction) const;
};

// The plane together with its mirror image through the ray's origin: every ray not parallel to it
// hits in front.
class double_plane_c : public plane_c {
public:
    using plane_c::plane_c;
    float intersect(const vec3_c& origin, const vec3_c& direction) const override;
};

class sphere_c : public rt_object_c {
public:
    sphere_c(const char* file_name, const vec3_c& center_, float radius_)
        : rt_object_c(file_name), center(center_), radius(radius_), radius_squared(radius_ * radius_)
    {
    }
    float intersect(const vec3_c& origin, const vec3_c& direction) const override;
    vec3_c normal_at(const vec3_c& point) const override;

    vec3_c center;
    float radius;
    float radius_squared;
};

// The cylinder p²/h² + q²/v² = 1 around an axis through `center`, p and q the two coordinates across
// the axis (for x: z and y; for y: x and z; for z: x and y).
class cylinder_c : public rt_object_c {
public:
    cylinder_c(const char* file_name, const vec3_c& center_, float h_radius_, float v_radius_, int32_t axis_);
    // A ray parallel to the axis never hits it.
    float intersect(const vec3_c& origin, const vec3_c& direction) const override;
    // Nothing asks for it: zero.
    vec3_c normal_at(const vec3_c&) const override { return {}; }

    vec3_c center;
    float h_radius;
    float v_radius;
    float hv;
    float h_squared;
    float v_squared;
    int32_t axis;  // 0 x, 1 y, 2 z
};

// Reads an "RTOBJECT" file; maps come from `renderer`'s texture cache (none without a renderer).
// Every fault is fatal with module "Z3N" and the file's name.
std::unique_ptr<rt_object_c> load_rt_object(const char* file_name, renderer_c* renderer);

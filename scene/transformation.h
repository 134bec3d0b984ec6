// An entity with its world placement, recomputed once a frame after the animations have run.
#pragma once

#include "math/matrix34.h"
#include "scene/entity.h"

class transformation_c : public entity_c {
public:
    transformation_c() = default;
    transformation_c(const transformation_c&) = default;
    transformation_c& operator=(const transformation_c&) = delete;

    // Recomputes the world fields. `parent` is used only when the item's own parent is none: top-level
    // items get none, the items of a scene drawn as an object get that scene.
    virtual void transform(const transformation_c* parent) = 0;
    // A transformation that must be transformed before this one, or none.
    virtual transformation_c* dependency() const { return nullptr; }
    virtual ~transformation_c() = default;

    vec3_c world_position{};
    matrix34_c world_matrix{};     // local to world: pivot, scale, rotation, position and every parent
    matrix34_c rotation_matrix{};  // the rotations of this item and of every parent, for normals and directions
};

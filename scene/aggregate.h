// An object that groups others: the objects, lights and animation clocks loaded together, with the
// order in which they are placed each frame and a box around its objects.
#pragma once

#include "core/dl_list.h"
#include "scene/animation.h"
#include "scene/bounding_volume.h"
#include "scene/light.h"
#include "scene/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class aggregate_c : public object_c, public bounding_box_c {
public:
    // Visible, lit and fogged.
    explicit aggregate_c(const char* name);
    // The animations, then the objects last first, then the lights last first.
    ~aggregate_c() override;

    // After every file loaded into the aggregate: the update order and the box around the objects'
    // own local corners (their placement does not enter it). With no objects the box stays as it was.
    void finish_load();
    size_t memory_size() const override;
    int32_t point_count() const override;
    int32_t face_count() const override;
    int32_t material_count() const override;

    // Objects then lights, each after what it depends on; `update_count` of them.
    transformation_c* const* update_order() const { return order.get(); }
    int32_t update_count() const { return order_count; }

    // Declared in the order opposite to their destruction: animations write into objects and lights,
    // objects may hang below lights.
    dl_list_c<light_c> lights;
    dl_list_c<object_c> objects;
    dl_list_c<animation_c> animations;

private:
    std::unique_ptr<transformation_c*[]> order;
    int32_t order_count = 0;
    int32_t order_capacity = 0;
};

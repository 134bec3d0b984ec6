// The common base of every scene object: placed like any transformation (about its pivot), named in
// its owner's list, with a bounding volume for culling and the operations the frame pass and the
// renderer's visible-object tables call. A plain object_c is the null object of imported scenes: it
// draws nothing and exists to be a parent.
#pragma once

#include "core/dl_list.h"
#include "math/color.h"
#include "scene/bounding_volume.h"
#include "scene/transformation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>

class camera_c;
class renderer_c;
class scene_c;

enum object_flags_e : uint32_t {
    object_visible = 0x01,  // seen by the camera
    object_lit = 0x02,      // lighting applied
    object_fogged = 0x04,   // affected by fog
    // Bits 3 to 5: the shadow options of imported objects, read by nothing. Bits 8 and up: the derived class's.
};

class object_c : public transformation_c, public virtual_dl_item_c<object_c>, public virtual bounding_volume_c {
public:
    explicit object_c(const char* given_name) : virtual_dl_item_c(given_name) {}

    // World matrix = (−pivot)·scale·bank·pitch·heading·(position)·(parent world).
    void transform(const transformation_c* parent) override;
    // The destructor does not unlink.
    ~object_c() override = default;
    // A new object_c with this one's name, channels, links, world fields, pivot, morph, dissolve and
    // flags; its list links are empty and its bounding volume a fresh default one.
    virtual std::unique_ptr<object_c> clone() const;
    virtual void set_morph_target(object_c*) {}
    // The first half of a frame, before prepare: whatever must change for time to pass (particles'
    // births and deaths, a nested scene's clocks and placements), and nothing that only serves the
    // picture. `clip_flags` as for prepare. By default nothing.
    virtual void advance(scene_c&, camera_c&, float, uint32_t) {}
    // Per frame, after advance: cull, prepare and hand to the renderer's add_visible. `clip_flags` are
    // the frustum planes an enclosing volume already passed.
    virtual void prepare(renderer_c&, scene_c&, camera_c&, float, uint32_t) {}
    // min_depth and max_depth are the bounding volume's.
    // Key of the renderer's sorted tables.
    virtual float sort_depth() const { return 0.0f; }
    virtual bool has_opaque() const { return false; }
    virtual bool has_translucent() const { return false; }
    virtual void draw_opaque(renderer_c&) {}
    virtual void draw_translucent(renderer_c&) {}
    // Draws the outline of the object's bounding volume.
    virtual void draw_bounds(renderer_c&, const color_c&) {}
    virtual void set_intensity(float) {}
    virtual size_t memory_size() const { return 0; }
    virtual int32_t point_count() const { return 0; }
    virtual int32_t face_count() const { return 0; }
    virtual int32_t material_count() const { return 0; }
    // The transformation dump, with the pivot when it is not zero.
    virtual void dump_info(std::ostream& out) const;

    vec3_c pivot{};         // the point that position places and rotation turns about
    float morph = 0.0f;     // metamorph amount 0..1
    float dissolve = 0.0f;  // 0 solid .. 1 invisible; drawing skips an object at 1 or more
    uint32_t flags = 0;     // object_flags_e

protected:
    // What clone copies, for derived classes' own clones.
    void copy_object_fields(const object_c& from);
};

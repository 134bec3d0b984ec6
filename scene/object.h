// A scene object as the renderer's visible-object tables see it: its depth range in view space, its
// sort key, which of its parts are opaque or translucent, and how it draws them.
#pragma once

#include "core/dl_list.h"
#include "math/color.h"

class renderer_c;

class object_c : public virtual_dl_item_c<object_c> {
public:
    explicit object_c(const char* given_name) : virtual_dl_item_c(given_name) {}

    // Smallest and largest view-space depth of the object's bounds in this frame.
    virtual float min_depth() const { return 0.0f; }
    virtual float max_depth() const { return 0.0f; }
    // Key of the renderer's sorted tables.
    virtual float sort_depth() const { return 0.0f; }
    virtual bool has_opaque() const { return false; }
    virtual bool has_translucent() const { return false; }
    virtual void draw_opaque(renderer_c&) {}
    virtual void draw_translucent(renderer_c&) {}
    // Draws the outline of the object's bounding volume.
    virtual void draw_bounds(renderer_c&, const color_c&) {}
};

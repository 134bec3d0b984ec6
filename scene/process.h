// A full-screen effect of a scene, drawn once a frame before its objects (a pre-process) or over the
// finished picture (a post-process), at the scene's time. Processes never end by themselves.
#pragma once

#include "core/dl_list.h"

#include <cstddef>
#include <ostream>

class camera_c;
class renderer_c;
class scene_c;

class process_c : public virtual_dl_item_c<process_c> {
public:
    explicit process_c(const char* name) : virtual_dl_item_c(name) {}
    ~process_c() override = default;

    // The first half of a frame: work whose result outlives it, such as a load that can fail; by
    // default nothing.
    virtual void advance(renderer_c&, scene_c&, camera_c&, float) {}
    // Draws the process, after advance in the same frame.
    virtual void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) = 0;
    virtual size_t memory_used() const { return 0; }
    virtual void dump_info(std::ostream& out) const { out << "PROCESS \"" << name.c_str() << "\"\n"; }
};

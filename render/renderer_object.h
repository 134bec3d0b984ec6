// The renderer as a demo object: it owns the objects that draw through the renderer (scenes, a frame
// counter) and the screen events that draw over them, and ends every frame by presenting the picture.
// Without a renderer it ignores every command and draws nothing.
#pragma once

#include "demo/event_owner.h"
#include "render/gl_window.h"
#include "render/renderer.h"

class renderer_object_c : public event_owner_c<container_object_c> {
public:
    renderer_object_c(const char* name, gl_window_i* window);

    void command(demo_c& demo, const char* command, const getcommand_c& params) override;
    // The children draw, then the events over them, then the frame is presented. True while any
    // child or event still runs.
    bool frame(float time) override;
    // The children and the events advance; nothing is drawn or presented.
    bool advance(float time) override;
    // The texture cache, the children and the events.
    size_t memory_used() const override;
    void dump(std::ostream& out) const override;

    int32_t object_count() const { return objects.count(); }
    int32_t event_count() const { return events.count(); }

    gl_window_i* const window;
    gl_surface_i* surface = nullptr;
    renderer_c* renderer = nullptr;

protected:
    // "FADE", "FADE_IN", "FADE_OUT", "BLEND" and "FLASH".
    std::unique_ptr<demo_object_c::demo_event_c> create_event(demo_c& demo, const char* name, const char* type,
                                                              const getcommand_c& params) override;
};

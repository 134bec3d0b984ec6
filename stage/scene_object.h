// The renderer object's "SCENE" child: a scene loaded from its file when the object is made, drawn
// by its "PLAY" events, each at its own scene time.
#pragma once

#include "demo/event_owner.h"
#include "render/gl_renderer_object.h"
#include "scene/scene.h"

#include <memory>

class scene_object_c : public event_owner_c<demo_object_c> {
public:
    class play_event_c;

    // A scene named after `file`, loaded from it (any scene format); its pictures come from `renderer`.
    scene_object_c(const char* name, const char* file, renderer_c& renderer);
    // The events, then the scene.
    ~scene_object_c() override;

    // The scene's bytes and the events'.
    size_t memory_used() const override;
    void dump(std::ostream& out) const override;

    int32_t event_count() const { return events.count(); }

    renderer_c& renderer;
    const std::unique_ptr<scene_c> scene;
    // Expires with the scene: objects that hold on to the scene's items from elsewhere (an audio
    // environment) check it before they read them, since "RemoveObject" can take the scene away first.
    std::weak_ptr<const void> lifetime() const { return alive; }

private:
    const std::shared_ptr<const void> alive = std::make_shared<const char>(0);

protected:
    // "PLAY" [START=s] [END=s].
    std::unique_ptr<demo_object_c::demo_event_c> create_event(demo_c& demo, const char* name, const char* type,
                                                              const getcommand_c& params) override;
};

// Draws the scene every frame at scene time = demo time − the event's creation + `relative_start`.
// Past a non-zero `relative_end` it draws that moment once more and finishes; with `relative_end` 0 it
// runs while the scene's animations do.
class scene_object_c::play_event_c : public demo_object_c::demo_event_c {
public:
    play_event_c(const char* name, float created, renderer_c& renderer, scene_c& scene, float relative_start,
                 float relative_end);

    bool update(float time) override;
    // The scene advanced to the moment update would draw.
    bool advance(float time) override;
    void dump(std::ostream& out) const override;

    renderer_c& renderer;
    scene_c& scene;
    const float relative_start;
    const float relative_end;
};

// "AddObject NAME SCENE FILE" on a renderer object: the row of a renderer's child table.
std::unique_ptr<demo_object_c> make_scene_object(gl_renderer_object_c& owner, demo_c& demo, const char* name,
                                                 const getcommand_c& params);

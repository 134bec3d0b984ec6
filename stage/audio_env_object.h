// The sound object's "AUDIO_ENV" child: an audio environment on the scene of a renderer's "SCENE"
// object, played by its "PLAY" events, each mapping demo time onto the environment's own time.
#pragma once

#include "audio/sound_sys_object.h"
#include "demo/event_owner.h"
#include "stage/audio_env.h"

#include <memory>

class sound_sys_object_c::audio_env_object_c : public event_owner_c<demo_object_c> {
public:
    class play_event_c;

    // Reads the environment `file`, whose sources come from `system` and whose listeners and sounds
    // follow the cameras and objects of `scene`.
    // `scene_lifetime` expires when the scene goes; the environment then falls silent and its events end.
    audio_env_object_c(const char* name, const char* file, audio_system_c& system, scene_c& scene,
                       std::weak_ptr<const void> scene_lifetime);
    // The events go first: destroying one stops the sounds.
    ~audio_env_object_c() override;

    void dump(std::ostream& out) const override;

    const std::unique_ptr<audio_env_c> environment;
    const std::weak_ptr<const void> scene_lifetime;

protected:
    // "PLAY" [START=s] [END=s].
    std::unique_ptr<demo_object_c::demo_event_c> create_event(demo_c& demo, const char* name, const char* type,
                                                              const getcommand_c& params) override;
};

// Runs the environment every frame at environment time = demo time − the event's creation + `start`.
// Past a non-zero `end` it runs the moment `end` once more and finishes. Its end stops every sound.
class sound_sys_object_c::audio_env_object_c::play_event_c : public demo_object_c::demo_event_c {
public:
    play_event_c(const char* name, float created, audio_env_c& environment, const std::weak_ptr<const void>& scene,
                 float start, float end);
    ~play_event_c() override;

    bool update(float time) override;
    void dump(std::ostream& out) const override;

    audio_env_c& environment;
    const std::weak_ptr<const void>& scene;
    const float start;
    const float end;
};

// "AddObject NAME AUDIO_ENV FILE SCENE=path" on a sound object, the path naming a renderer's "SCENE"
// object as the demo finds objects: the row of a sound object's child table.
std::unique_ptr<demo_object_c> make_audio_env_object(sound_sys_object_c& owner, demo_c& demo, const char* name,
                                                     const getcommand_c& params);

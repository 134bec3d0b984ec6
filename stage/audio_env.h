// The sound-effect track of one scene: listeners on its cameras, positional sounds on its objects,
// background sounds and volume fades, read from an "AUDIOENV" script and run on the environment's
// own timeline. Positions are those the scene computed when it last advanced, drawn or not; a sound
// and the listener start where their objects are.
#pragma once

#include "audio/audio_system.h"
#include "audio/sound_source.h"
#include "core/dl_list.h"
#include "core/string.h"
#include "math/vec3.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "stage/audio_process.h"

#include <limits>
#include <memory>
#include <ostream>
#include <vector>

// The first update of a listener or a positional sound has no earlier moment to measure speed from.
inline constexpr float audio_never = std::numeric_limits<float>::max();

// The system's listener, carried by a camera of the scene.
class listener_c : public virtual_dl_item_c<listener_c> {
public:
    listener_c(const char* name, audio_system_c& system, const camera_c& camera);

    // Moves the listener to the camera and commits every deferred 3D setting, when time has moved on.
    void update(float time);

    audio_system_c& system;
    const camera_c& camera;
    vec3_c last_position{};
    float last_time = audio_never;
};

// A sound that plays where an object of the scene is, from `start` to `end` (0: no end).
class audio_object_c : public virtual_dl_item_c<audio_object_c> {
public:
    audio_object_c(const char* name, std::unique_ptr<sound_source_c> source, const object_c& parent, float start,
                   float end);

    void update(float time);

    const std::unique_ptr<sound_source_c> source;
    const object_c& parent;
    const float start;
    const float end;
    vec3_c last_position{};
    float last_time = audio_never;
};

// A sound that plays straight to the speakers, from `start` to `end` (0: no end).
class background_sound_c : public virtual_dl_item_c<background_sound_c> {
public:
    background_sound_c(const char* name, std::unique_ptr<sound_source_c> source, float start, float end);

    void update(float time);

    const std::unique_ptr<sound_source_c> source;
    const float start;
    const float end;
};

class audio_env_c {
public:
    // The words of the commands an "AUDIOENV" script may give, after its header.
    static std::vector<const char*> command_words();

    // Reads the "AUDIOENV" script `file`; the waves it names are found next to it.
    audio_env_c(const char* file, audio_system_c& system, scene_c& scene);
    // The background sounds, the positional sounds, the listeners and the processes, each list last first.
    ~audio_env_c() = default;
    audio_env_c(const audio_env_c&) = delete;
    audio_env_c& operator=(const audio_env_c&) = delete;

    // The environment at `time` seconds of its own time, heard through `listener` or, when none is
    // given, through its first listener (if any).
    void update(float time, listener_c* listener = nullptr);
    // Stops every sound that plays and rewinds it.
    void stop();
    void dump(std::ostream& out) const;

    const string_c name;
    audio_system_c& system;
    scene_c& scene;
    dl_list_c<audio_process_c> processes;
    dl_list_c<listener_c> listeners;  // only the first is heard through
    dl_list_c<audio_object_c> objects;
    dl_list_c<background_sound_c> background;
};

/*
 * Makes an audio environment available to a demo as an object with play events. The factory at the
 * end finds the scene object by its path and hands over the scene together with a weak handle on
 * its lifetime. A play event converts demo time to environment time and updates the environment
 * until its end is passed or the handle has expired.
 */
#include "stage/audio_env_object.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "demo/demo.h"
#include "stage/scene_object.h"

using audio_env_object_c = sound_sys_object_c::audio_env_object_c;

// The environment reads its whole script here, so a faulty script is reported when the object is
// added and not when it is first played. The weak handle does not keep the scene alive.
audio_env_object_c::audio_env_object_c(const char* given_name, const char* file, audio_system_c& system, scene_c& scene,
                                       std::weak_ptr<const void> scene_lifetime_)
    : event_owner_c(given_name), environment(std::make_unique<audio_env_c>(file, system, scene)),
      scene_lifetime(std::move(scene_lifetime_))
{
}

// The events refer to `environment` and `scene_lifetime`, which are destroyed before the base
// class part. Left to the base, the events would call stop on an environment already gone.
audio_env_object_c::~audio_env_object_c() { events.destroy_all(); }

std::unique_ptr<demo_object_c::demo_event_c>
audio_env_object_c::create_event(demo_c& demo, const char* event_name, const char* type, const getcommand_c& params)
{
    if (!equal_nocase(type, "PLAY"))
        return nullptr;
    // The current demo time becomes the event's zero point; an END left out is 0 and means no end.
    return std::make_unique<play_event_c>(event_name, demo.now(), *environment, scene_lifetime,
                                          params.get_float("START", 0.0f), params.get_float("END", 0.0f));
}

void audio_env_object_c::dump(std::ostream& out) const
{
    out << "SOUND_SYS.AUDIO_ENV Object \"" << name.c_str() << "\"\nEvents: " << events.count() << "\n\n";
    environment->dump(out);
    events.dump_each(out);
}

audio_env_object_c::play_event_c::play_event_c(const char* event_name, float created, audio_env_c& environment_,
                                               const std::weak_ptr<const void>& scene_, float start_, float end_)
    : demo_event_c(event_name, created), environment(environment_), scene(scene_), start(start_), end(end_)
{
}

// Stopping uses the sounds' own sources and reads nothing from the scene, so it also works once
// the scene has gone.
audio_env_object_c::play_event_c::~play_event_c() { environment.stop(); }

bool audio_env_object_c::play_event_c::update(float time)
{
    // Must come before any update, because listeners and positional sounds read cameras and
    // objects through references into the scene.
    if (scene.expired())
        return false;
    // An event created at 10 s with START=2 runs the environment at 5 s when the demo is at 13 s.
    const float at = time - created + start;
    if (end != 0.0f && at > end) {
        // Frames seldom land on the end exactly. With END=6 and a frame at 6.5, running 6 lets a
        // fade that ends there reach its final volume.
        environment.update(end);
        return false;
    }
    environment.update(at);
    return true;
}

void audio_env_object_c::play_event_c::dump(std::ostream& out) const
{
    out << "SOUND_SYS.AUDIO_ENV.PLAY Event \"" << name.c_str() << "\"\nRelative Start Time: " << start << "\n";
    if (end != 0.0f)
        out << "Relative End Time: " << end << "\n";
}

std::unique_ptr<demo_object_c> make_audio_env_object(sound_sys_object_c& owner, demo_c& demo, const char* name,
                                                     const getcommand_c& params)
{
    const char* file = params.get_string(3);
    const char* path = params.get_string("SCENE");
    demo_object_c* found = demo.find_object(path);
    if (!found)
        fatal(module_demo, path, "Object not found!");
    // Tells a path that leads to another kind of object apart from one that leads nowhere, each
    // with its own message.
    auto* scene_object = dynamic_cast<scene_object_c*>(found);
    if (!scene_object)
        fatal(module_demo, path, "Object is not a scene!");
    const error_c context(module_demo, file, error_oom_context);
    return std::make_unique<audio_env_object_c>(name, file, owner.audio(), *scene_object->scene,
                                                scene_object->lifetime());
}

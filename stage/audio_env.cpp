/*
 * Fills an audio environment from its script and then runs it through time. The constructor checks
 * the header, looks up each command word in a table and calls the matching reader method, which
 * adds items to the environment's lists or takes them out again. An update runs the processes
 * first, then the background sounds, the positional sounds and last one listener, whose commit
 * thereby covers the 3D settings the sounds made in the same frame. Listeners and positional
 * sounds remember the time and position of their last update, from which the next one works out a
 * speed.
 */
#include "stage/audio_env.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "core/table_words.h"
#include "demo/script.h"
#include "fshell/push_dir.h"

namespace {

// A source playing when `time` lies in [start, end], stopped and rewound once past a non-zero end.
// True when the sound is within its span.
bool run_span(sound_source_c& source, float time, float start, float end)
{
    if (time < start)
        return false;
    // The end itself still counts as inside: with start 2 and end 5 the sound runs at 5.0 and is
    // stopped at 5.1. Later frames find the source no longer playing, which keeps the rewind to
    // one call.
    if (end != 0.0f && time > end) {
        if (source.is_playing())
            source.stop_and_rewind();
        return false;
    }
    return true;
}

// Speed from the move since the last update; only called when time has moved on.
vec3_c velocity(const vec3_c& position, const vec3_c& last_position, float time, float last_time)
{
    // A move from x = 1 to x = 4 between 2.0 s and 2.5 s gives 3 * (1 / 0.5) = 6 units per second.
    // Equal times would divide by zero.
    return (position - last_position) * (1.0f / (time - last_time));
}

// A sound's end: its length after its delay, or none when it has no length.
float end_of(float delay, float length) { return length != 0.0f ? delay + length : 0.0f; }

// A missing name ends in fatal, so callers use the result without testing it for null.
template <typename T> T* find_item(const dl_list_c<T>& list, const char* name, const char* message)
{
    T* item = list.find(name);
    if (!item)
        fatal(module_audio, name, message);
    return item;
}

// Carries out one script command per method. `params` is the script the constructor is reading, so
// the arguments are those of the command just read.
struct reader_s {
    audio_env_c& env;
    const getcommand_c& params;

    void add_process()
    {
        const char* name = params.get_string(1);
        const char* type = params.get_string(2);
        const error_c context(module_audio, name, error_oom_context);
        const bool fade = equal_nocase(type, "FADE");
        const bool fade_in = equal_nocase(type, "FADE_IN");
        if (!fade && !fade_in && !equal_nocase(type, "FADE_OUT"))
            fatal(module_audio, type, "Unknown process!");
        const float length = params.get_float("TIME", "T");
        const float delay = params.get_float("DELAY", "D", 0.0f);
        // The quiet end of a fade is -100 dB unless a FADE says otherwise. With VOL=-10 a FADE_IN
        // goes from -100 to -10 and a FADE_OUT from -10 to -100; FADE reads both ends.
        float from = -100.0f;
        float to = -100.0f;
        if (fade) {
            from = params.get_float("START_VOLUME", "STARTVOL", -100.0f);
            to = params.get_float("END_VOLUME", "ENDVOL", -100.0f);
        } else {
            (fade_in ? to : from) = params.get_float("VOLUME", "VOL", 0.0f);
        }
        // The script gives a delay and a length, the fade takes two moments: a delay of 2 and a
        // time of 3 make it run from 2 to 5.
        env.processes.append(new volume_fade_c(name, env, delay, delay + length, from, to));
    }

    // Commands run as they are read, so a removal can find only what earlier commands in the
    // script have added.
    void remove_process()
    {
        audio_process_c* process = find_item(env.processes, params.get_string(1), "Process not found!");
        // Unlinking takes the item out of the list but does not free it, hence the delete that
        // follows.
        env.processes.unlink(process);
        delete process;
    }

    void add_listener()
    {
        const char* name = params.get_string(1);
        const char* parent = params.find("PARENT");
        const error_c context(module_audio, name, error_oom_context);
        // Without PARENT the scene's first camera carries the listener.
        const camera_c* camera = parent ? env.scene.find_camera(parent) : env.scene.cameras.first();
        // Without a camera the listener would have nothing to follow; the environment's file is named
        // when no camera was asked for.
        if (!camera)
            fatal(module_audio, parent ? parent : env.name.c_str(), "Camera not found!");
        env.listeners.append(new listener_c(name, env.system, *camera));
    }

    void remove_listener()
    {
        listener_c* listener = find_item(env.listeners, params.get_string(1), "Listener not found!");
        env.listeners.unlink(listener);
        delete listener;
    }

    // Makes one item for each scene object whose name matches PARENT, ignoring case. Three objects
    // of the same name give three sounds that share the item name, and remove_sound_source takes
    // them out together.
    void add_sound_source()
    {
        const char* name = params.get_string(1);
        const char* file = params.get_string(2);
        const char* parent = params.get_string("PARENT");
        const float length = params.get_float("TIME", "T", 0.0f);
        const float delay = params.get_float("DELAY", "D", 0.0f);
        const float volume = params.get_float("VOLUME", "VOL", 0.0f);
        const float min_distance = params.get_float("DISTANCE_MIN", "DISTMIN");
        const float max_distance = params.get_float("DISTANCE_MAX", "DISTMAX");
        const bool looping = params.get_int("LOOPING", "LOOP", 1) != 0;
        const error_c context(module_audio, name, error_oom_context);
        // Volume control is requested under the same condition as the set_volume call below. A
        // volume of 0 or above requests no control and sets nothing.
        uint8_t flags = source_control_3d | source_mute_at_max_distance;
        if (volume < 0.0f)
            flags |= source_control_volume;
        if (looping)
            flags |= source_looping;
        // Only the scene's own objects carry sounds, not those inside the scenes it holds.
        bool found = false;
        for (const object_c& object : env.scene.objects) {
            if (!equal_nocase(object.name.c_str(), parent))
                continue;
            found = true;
            // The source is created inside the loop because each item owns its own and moves it
            // with its own object.
            std::unique_ptr<sound_source_c> source = env.system.create_source(file, flags);
            if (volume < 0.0f)
                source->set_volume(volume);
            source->set_min_distance(min_distance);
            source->set_max_distance(max_distance);
            // A delay of 2 with a length of 3 ends at 5. A length of 0 gives an end of 0, which
            // run_span takes as no end, whatever the delay.
            env.objects.append(new audio_object_c(name, std::move(source), object, delay, end_of(delay, length)));
        }
        if (!found)
            fatal(module_audio, parent, "Object not found!");
    }

    void remove_sound_source()
    {
        const char* name = params.get_string(1);
        bool found = false;
        // Goes through the whole list instead of stopping at the first match, since one add
        // command may have made several items of this name.
        for (audio_object_c* object = env.objects.first(); object;) {
            // Fetched before the item may be deleted; reading it afterwards would touch freed
            // memory.
            audio_object_c* next = object->next();
            if (equal_nocase(object->name.c_str(), name)) {
                env.objects.unlink(object);
                delete object;
                found = true;
            }
            object = next;
        }
        if (!found)
            fatal(module_audio, name, "Object not found!");
    }

    void add_background_sound()
    {
        const char* name = params.get_string(1);
        const char* file = params.get_string(2);
        const float length = params.get_float("TIME", "T", 0.0f);
        const float delay = params.get_float("DELAY", "D", 0.0f);
        const float volume = params.get_float("VOLUME", "VOL", 0.0f);
        const float pan = params.get_float("PANNING", "PAN", 0.0f);
        const bool looping = params.get_int("LOOPING", "LOOP", 1) != 0;
        const error_c context(module_audio, name, error_oom_context);
        // Starts without the 3D flag, so this sound has no position. Volume and pan control are
        // added just when the matching setter is called below.
        uint8_t flags = 0;
        if (volume < 0.0f)
            flags |= source_control_volume;
        if (pan != 0.0f)
            flags |= source_control_pan;
        if (looping)
            flags |= source_looping;
        std::unique_ptr<sound_source_c> source = env.system.create_source(file, flags);
        if (volume < 0.0f)
            source->set_volume(volume);
        if (pan != 0.0f)
            source->set_pan(pan);
        env.background.append(new background_sound_c(name, std::move(source), delay, end_of(delay, length)));
    }

    void remove_background_sound()
    {
        background_sound_c* sound = find_item(env.background, params.get_string(1), "Background sound not found!");
        env.background.unlink(sound);
        delete sound;
    }
};

// Ties a script word to the reader method that carries it out.
struct command_s {
    const char* word;
    void (reader_s::*run)();
};

// Both the constructor's lookup and command_words read this table, so a new command needs a method
// in reader_s and a row here.
constexpr command_s commands[] = {
    {"AddProcess", &reader_s::add_process},
    {"RemoveProcess", &reader_s::remove_process},
    {"AddListener", &reader_s::add_listener},
    {"RemoveListener", &reader_s::remove_listener},
    {"AddSoundSource", &reader_s::add_sound_source},
    {"RemoveSoundSource", &reader_s::remove_sound_source},
    {"AddBackgroundSound", &reader_s::add_background_sound},
    {"RemoveBackgroundSound", &reader_s::remove_background_sound},
};

}  // namespace

// Keeps references, so the system and the camera must outlive the listener.
listener_c::listener_c(const char* given_name, audio_system_c& system_, const camera_c& camera_)
    : virtual_dl_item_c(given_name), system(system_), camera(camera_)
{
}

void listener_c::update(float time)
{
    const vec3_c position = camera.world_position;
    // The first update places the listener, standing still.
    const bool first = last_time == audio_never;
    // When time stands still or goes back there is no usable interval for a speed, so the
    // listener's settings are left as they are and nothing is committed.
    if (first || time > last_time) {
        system.set_listener_position(position);
        system.set_listener_velocity(first ? vec3_c{} : velocity(position, last_position, time, last_time));
        // The camera's rotation turns the z axis and the y axis into the listener's two
        // directions.
        system.set_listener_orientation(transform_point({0.0f, 0.0f, 1.0f}, camera.camera_rotation),
                                        transform_point({0.0f, 1.0f, 0.0f}, camera.camera_rotation));
        system.commit();
    }
    // Recorded even when nothing was set. After a jump back from 8 s to 3 s, the next frame at 3.1
    // s measures its speed from 3 s and does not wait for time to pass 8 s again.
    last_position = position;
    last_time = time;
}

// Takes over the source but refers to the parent, which must outlive this item.
audio_object_c::audio_object_c(const char* given_name, std::unique_ptr<sound_source_c> source_, const object_c& parent_,
                               float start_, float end_)
    : virtual_dl_item_c(given_name), source(std::move(source_)), parent(parent_), start(start_), end(end_)
{
}

void audio_object_c::update(float time)
{
    const vec3_c position = parent.world_position;
    if (run_span(*source, time, start, end)) {
        // A sound starts where its object is, standing still, and moves with it from then on.
        const bool first = last_time == audio_never;
        if (first || time > last_time) {
            source->set_position(position);
            source->set_velocity(first ? vec3_c{} : velocity(position, last_position, time, last_time));
        }
        // Tested so that a source already playing is not started anew in every frame.
        if (!source->is_playing())
            source->play();
    }
    // Recorded outside the span as well, so a sound that begins at 5 s takes its speed from the
    // frame just before and not from the first update.
    last_position = position;
    last_time = time;
}

background_sound_c::background_sound_c(const char* given_name, std::unique_ptr<sound_source_c> source_, float start_,
                                       float end_)
    : virtual_dl_item_c(given_name), source(std::move(source_)), start(start_), end(end_)
{
}

void background_sound_c::update(float time)
{
    if (run_span(*source, time, start, end) && !source->is_playing())
        source->play();
}

std::vector<const char*> audio_env_c::command_words() { return table_words(commands); }

audio_env_c::audio_env_c(const char* file, audio_system_c& system_, scene_c& scene_)
    : name(file), system(system_), scene(scene_)
{
    script_c script(file);
    if (!script.read_header("AUDIOENV"))
        fatal(module_audio, file, "Unknown file format!");
    // Wave files the script names are found next to it.
    const push_dir_c here(script.name.c_str());
    reader_s reader{*this, script};
    // Runs until read_command returns null. The order of commands matters, as a later one may
    // remove what an earlier one added.
    while (const char* word = script.read_command()) {
        const command_s* found = find_word(commands, word);
        if (!found)
            fatal(module_audio, word, "Unknown command!");
        (reader.*found->run)();
    }
}

void audio_env_c::update(float time, listener_c* listener)
{
    for (audio_process_c& process : processes)
        process.update(time);
    for (background_sound_c& sound : background)
        sound.update(time);
    for (audio_object_c& object : objects)
        object.update(time);
    if (!listener)
        listener = listeners.first();
    // With no listener given and none in the list, the sounds still run but nothing commits their
    // 3D settings.
    if (listener)
        listener->update(time);
}

void audio_env_c::stop()
{
    // The items stay in their lists and keep their last time and position, so a later update
    // within a sound's span starts it again.
    for (background_sound_c& sound : background)
        if (sound.source->is_playing())
            sound.source->stop_and_rewind();
    for (audio_object_c& object : objects)
        if (object.source->is_playing())
            object.source->stop_and_rewind();
}

void audio_env_c::dump(std::ostream& out) const
{
    out << "AUDIO ENVIRONMENT \"" << name.c_str() << "\"\nProcesses: " << processes.count()
        << "\nListeners: " << listeners.count() << "\nObjects: " << objects.count()
        << "\nBackground Sounds: " << background.count() << "\n";
    for (const audio_process_c& process : processes) {
        out << "\n";
        // A virtual call, so a volume fade prints its own times and volumes.
        process.dump(out);
    }
    for (const listener_c& listener : listeners)
        out << "\nLISTENER \"" << listener.name.c_str() << "\"\n";
    for (const audio_object_c& object : objects) {
        out << "\nAUDIO OBJECT \"" << object.name.c_str() << "\"\n";
        object.source->dump(out);
    }
    for (const background_sound_c& sound : background) {
        out << "\nBACKGROUND SOUND \"" << sound.name.c_str() << "\"\n";
        sound.source->dump(out);
    }
}

// A particle emitter: a scene object that owns a fixed number of copies of one template object and
// moves them along ballistic paths from its position. A volcano reborns each dead particle at once,
// spreading births over the time between frames; an explosion emits all at once, and again once all
// are dead when asked to. It draws nothing itself: its `advance` moves the particles, its `prepare`
// prepares those that lived at the advance.
#pragma once

#include "math/vec3.h"
#include "scene/object.h"

#include <cstdint>
#include <memory>

class ifsfile_c;
class object_loader_i;

enum emitter_flags_e : uint32_t {
    emitter_explosion = 1u << 8,    // clear: volcano
    emitter_fading = 1u << 9,       // the particles' intensity falls with age
    emitter_dissolving = 1u << 10,  // the particles dissolve with age
    emitter_melting = 1u << 11,     // the particles stop at the ground level
    emitter_repeat_explosion = 1u << 12,
    emitter_restart = 1u << 31,  // the next prepare (re)initialises every particle
};

class emitter_c : public object_c {
public:
    class particle_c {
    public:
        std::unique_ptr<object_c> object;  // this particle's copy of the template
        vec3_c spawn_position{};           // world position at birth
        vec3_c velocity{};                 // world velocity at birth, units per second
        float birth = 0.0f;                // scene time of birth
        float lifetime = 0.0f;             // age at which it dies
        float inverse_lifetime = 0.0f;
        bool shown = false;      // alive at the last advance
        float shown_age = 0.0f;  // its age then
    };
    enum state_e { unborn, alive, dead };

    // Visible, lit, fogged, to restart; volcano; no particles.
    explicit emitter_c(const char* given_name);
    ~emitter_c() override;

    // Advances the particles to `time`: births, deaths, places, and each living one's object. The clip
    // flags are not used: each particle is culled by itself.
    void advance(scene_c& scene, camera_c& camera, float time, uint32_t clip_flags) override;
    // Prepares the object of every particle that lived at the advance.
    void prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t clip_flags) override;
    size_t memory_size() const override;
    void dump_info(std::ostream& out) const override;

    // `count` particles, each a clone of `object`, which goes; the emitter restarts.
    void set_particles(int32_t count, std::unique_ptr<object_c> object);

    // Birth of one particle at `origin` and time `time`: disc point, speed, tilt, spin, lifetime.
    void spawn(particle_c& particle, const vec3_c& origin, float time);
    // Where the particle is at `time`: its object moved, faded and dissolved when alive.
    state_e advance(particle_c& particle, float time);

    std::unique_ptr<particle_c[]> particles;
    int32_t particle_count = 0;
    float velocity_min = 0.0f;
    float velocity_max = 0.0f;
    float angle_min = 0.0f;  // full opening angle of the cone, radians
    float angle_max = 0.0f;
    float spawn_radius = 0.0f;
    float lifetime_min = 0.0f;
    float lifetime_max = 0.0f;
    float half_gravity = 4.905f;
    float ground_level = 0.0f;
    float last_time = 0.0f;
    vec3_c previous_position{};

private:
    void explosion_step(scene_c& scene, camera_c& camera, float time);
    void volcano_step(scene_c& scene, camera_c& camera, float time);
    void stagger(particle_c& particle, float time);
    // Places a living particle's object and advances it at its age; `time` is the particle's moment.
    void show(particle_c& particle, scene_c& scene, camera_c& camera, float time);
};

// Reads an "EMITTER" file into a new emitter named `name`, its particle object through `loader`;
// none, having read nothing more, when the file does not start with that word. Faults are fatal
// with module "Z3N" and the file's name.
std::unique_ptr<emitter_c> load_emitter(const char* name, const ifsfile_c& file, renderer_c& renderer,
                                        object_loader_i& loader);

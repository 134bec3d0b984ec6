/*
 * Simulates particles as clones of one object and loads such emitters from script files.
 * load_emitter gathers the settings and the template, and set_particles makes the clones. Each
 * frame the emitter's own world position and rotation must be up to date before advance runs, as
 * births start from them; prepare comes last and uses the shown marks that advance left. The
 * restart flag, last_time and previous_position carry state from one frame to the next. Paths are
 * computed from birth data and age, not added up frame by frame, so a particle's place does not
 * depend on the frame rate while it is in flight.
 */
#include "scene/emitter.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "core/string.h"
#include "demo/script.h"
#include "math/angle.h"
#include "math/matrix34.h"
#include "math/random.h"
#include "scene/object_loader.h"
#include "scene/scene_limits.h"

#include <cstring>
#include <memory>
#include <ostream>

namespace {

// A value between a and b, either order, from one draw of the generator every emitter shares.
float random_between(float a, float b) { return random_generator(random_use_e::emitters).between(a, b); }

constexpr float two_pi = 6.2831855f;
// The size of a particle record as the memory count has it.
constexpr size_t particle_record_size = 40;

}  // namespace

emitter_c::emitter_c(const char* given_name) : object_c(given_name)
{
    // Restart is set from the beginning, so the first advance that has particles initialises them
    // before their birth data matters.
    flags = object_visible | object_lit | object_fogged | emitter_restart;
}

emitter_c::~emitter_c() = default;

// Needs a count that is not negative and an object that is not null; load_emitter checks both
// before it calls. The old array goes and the count drops to 0 before the allocation, so the count
// does not describe an array that is gone.
void emitter_c::set_particles(int32_t count, std::unique_ptr<object_c> object)
{
    particles.reset();
    particle_count = 0;
    if (count > point_count_limit)
        fatal(module_z3n, name.c_str(), "Out of memory!");
    {
        const error_c context(module_z3n, name.c_str(), error_oom_context);
        particles = std::make_unique<particle_c[]>(size_t(count));
    }
    particle_count = count;
    for (int32_t i = 0; i < count; ++i)
        particles[i].object = object->clone();
    object.reset();
    flags |= emitter_restart;
}

void emitter_c::advance(scene_c& scene, camera_c& camera, float time, uint32_t)
{
    // Written as a negated comparison so that a dissolve that is no number also stops here.
    // last_time stays as it was while the emitter is hidden, so a volcano's next interval covers
    // the whole gap.
    if (!particles || !(flags & object_visible) || !(dissolve < 1.0f))
        return;
    // Births recorded at later times would leave particles unborn after a jump back, so everything
    // starts afresh. The clamp keeps last_time, which starts at 0, from going below it.
    if (time < last_time) {
        flags |= emitter_restart;
        if (time < 0.0f)
            time = 0.0f;
    }
    if (flags & emitter_explosion)
        explosion_step(scene, camera, time);
    else
        volcano_step(scene, camera, time);
    last_time = time;
}

void emitter_c::prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float, uint32_t)
{
    if (!particles || !(flags & object_visible) || !(dissolve < 1.0f))
        return;
    // The ages come from the last advance and not from this call's time, because a volcano's
    // particles each have a moment of their own.
    for (int32_t i = 0; i < particle_count; ++i)
        if (particles[i].shown)
            particles[i].object->prepare(renderer, scene, camera, particles[i].shown_age, 0);
}

void emitter_c::explosion_step(scene_c& scene, camera_c& camera, float time)
{
    if (flags & emitter_restart) {
        for (int32_t i = 0; i < particle_count; ++i)
            spawn(particles[i], world_position, time);
        flags &= ~uint32_t(emitter_restart);
    }
    int32_t not_alive = 0;
    for (int32_t i = 0; i < particle_count; ++i) {
        particles[i].shown = false;
        if (advance(particles[i], time) == alive)
            show(particles[i], scene, camera, time);
        else
            ++not_alive;
    }
    // The restart only takes effect at the next advance, so at least one frame passes with no
    // particle shown between two explosions.
    if ((flags & emitter_repeat_explosion) && not_alive == particle_count)
        flags |= emitter_restart;
}

// Splits the time since the last frame into one slot per particle and handles each particle at the
// middle of its slot, so births do not come in bursts at frame times. From 1.0 to 1.4 with four
// particles the step is 0.1 and the moments are 1.05, 1.15, 1.25 and 1.35.
void emitter_c::volcano_step(scene_c& scene, camera_c& camera, float time)
{
    if (flags & emitter_restart) {
        for (int32_t i = 0; i < particle_count; ++i)
            stagger(particles[i], time);
        previous_position = world_position;
        flags &= ~uint32_t(emitter_restart);
        // A restart has no interval behind it: after a jump back in time the old interval would lie
        // ahead of the new births and give every particle a birth in the future.
        last_time = time;
    }
    const vec3_c p = previous_position, c = world_position;
    const float share = 1.0f / float(particle_count);
    const float step = (time - last_time) * share;
    float at = last_time + 0.5f * step;
    float fraction = 0.5f * share;
    for (int32_t i = 0; i < particle_count; ++i, at += step, fraction += share) {
        particle_c& particle = particles[i];
        particle.shown = false;
        state_e state = advance(particle, at);
        if (state == dead) {
            const float d = fraction * fraction;
            spawn(particle, p * d + c * (1.0f - d), at);
            // The second call places the newborn's object and sets its fade and dissolve; without
            // it the object would show the state of its former life.
            state = advance(particle, at);
        }
        if (state == alive)
            show(particle, scene, camera, at);
    }
    previous_position = c;
}

// Makes a placeholder life that spreads the first births after a restart. With a lifetime of 0 the
// particle is unborn until its random birth time and dead just after it, and then volcano_step
// spawns it properly. With lifetimes from 1 to 3 and a restart at 10, these times fall between 10
// and 12.
void emitter_c::stagger(particle_c& particle, float time)
{
    particle.spawn_position = {};
    particle.velocity = {};
    particle.birth = random_between(time, time + (lifetime_max - lifetime_min));
    particle.lifetime = 0.0f;
    particle.inverse_lifetime = 0.0f;
}

// The draws come from a generator shared by all emitters, so changing their number or order
// changes what every later draw gives.
void emitter_c::spawn(particle_c& particle, const vec3_c& origin, float time)
{
    uint32_t radius_bits;
    std::memcpy(&radius_bits, &spawn_radius, sizeof radius_bits);
    // Masking the sign bit makes 0 and -0 both mean no radius, and then the two draws for the disc
    // point are skipped.
    if (radius_bits & 0x7fffffffu) {
        // The distance is drawn evenly along the radius, so points gather towards the centre of
        // the disc. The disc lies across the emitter's z axis.
        vec3_c p{random_between(0.0f, spawn_radius), 0.0f, 0.0f};
        p = transform_direction(p, matrix34_c::rotation_z(random_between(0.0f, two_pi)));
        particle.spawn_position = origin + transform_direction(p, rotation_matrix);
    } else {
        particle.spawn_position = origin;
    }
    vec3_c v{0.0f, 0.0f, random_between(velocity_min, velocity_max)};
    // The angles are full openings, so half is the tilt away from the z axis: 60 degrees tilts by
    // at most 30. The spin about z then turns the tilt into a cone.
    v = transform_direction(v, matrix34_c::rotation_x(random_between(0.5f * angle_min, 0.5f * angle_max)));
    v = transform_direction(v, matrix34_c::rotation_z(random_between(0.0f, two_pi)));
    particle.velocity = transform_direction(v, rotation_matrix);
    particle.birth = time;
    particle.lifetime = random_between(lifetime_min, lifetime_max);
    // A lifetime of 0 drawn from a range that starts there lives for its moment of birth only.
    particle.inverse_lifetime = particle.lifetime != 0.0f ? 1.0f / particle.lifetime : 0.0f;
}

emitter_c::state_e emitter_c::advance(particle_c& particle, float time)
{
    const float age = time - particle.birth;
    if (age < 0.0f)
        return unborn;
    // Also dead: a particle whose lifetime is no number at all.
    if (!(age <= particle.lifetime))
        return dead;
    object_c& object = *particle.object;
    if (flags & emitter_fading)
        object.set_intensity(1.0f - age * particle.inverse_lifetime);
    // Runs from the emitter's own dissolve up to 1 over the lifetime: a dissolve of 0.2 at half
    // the lifetime gives 0.2 + 0.5 * 0.8 = 0.6.
    object.dissolve =
        (flags & emitter_dissolving) ? dissolve + age * particle.inverse_lifetime * (1.0f - dissolve) : dissolve;
    // Height under constant gravity: a speed of 10 upwards with half_gravity 4.905 is 5.095 above
    // the spawn point at age 1.
    const float y = age * (particle.velocity.y - half_gravity * age) + particle.spawn_position.y;
    // The object keeps its last position, so it rests where it was before crossing the ground.
    // Each call below ground shortens the lifetime by 1%, and the inverse grows by about 1 / 0.99
    // to match, so fading and dissolving speed up.
    if ((flags & emitter_melting) && y < ground_level) {
        particle.lifetime *= 0.99f;
        particle.inverse_lifetime *= 1.0101009607315063f;
        return alive;
    }
    object.position = {age * particle.velocity.x + particle.spawn_position.x, y,
                       age * particle.velocity.z + particle.spawn_position.z};
    return alive;
}

void emitter_c::show(particle_c& particle, scene_c& scene, camera_c& camera, float time)
{
    particle.shown = true;
    particle.shown_age = time - particle.birth;
    // The object has to be placed before it advances, since an emitter used as a particle spawns
    // from its own world position. It gets the particle's age as its time, so a rebirth looks to
    // it like a jump back and makes such an emitter restart.
    particle.object->transform(nullptr);
    particle.object->advance(scene, camera, particle.shown_age, 0);
}

size_t emitter_c::memory_size() const
{
    // Counts particle_record_size and not sizeof(particle_c), so the sum need not equal the memory
    // really held.
    size_t bytes = size_t(particle_count) * particle_record_size;
    for (int32_t i = 0; i < particle_count; ++i)
        if (particles[i].object)
            bytes += particles[i].object->memory_size();
    return bytes;
}

void emitter_c::dump_info(std::ostream& out) const
{
    out << "PARTICLE EMITTER \"" << name.c_str() << "\" (" << memory_size() / 1024
        << " kb)\nParticles: " << particle_count << '\n';
}

std::unique_ptr<emitter_c> load_emitter(const char* name, const ifsfile_c& file, renderer_c& renderer,
                                        object_loader_i& loader)
{
    // On the heap: the particle object may be an emitter or a scene itself, nested many levels deep.
    const auto owned = std::make_unique<script_c>(file);
    script_c& script = *owned;
    if (!script.read_header("EMITTER"))
        return nullptr;
    const char* file_name = script.name.c_str();
    auto emitter = std::make_unique<emitter_c>(name);
    std::unique_ptr<object_c> templ;
    const auto set_flag = [&](uint32_t flag) {
        if (script.get_int(1) != 0)
            emitter->flags |= flag;
        else
            emitter->flags &= ~flag;
    };
    while (const char* command = script.read_command()) {
        if (equal_nocase(command, "Volcano")) {
            emitter->flags &= ~uint32_t(emitter_explosion);
        } else if (equal_nocase(command, "Explosion")) {
            emitter->flags |= emitter_explosion;
        } else if (equal_nocase(command, "ParticleObject")) {
            const string_c object_file(script.get_string(1));
            templ = loader.load_object(name, object_file.c_str(), renderer);
        } else if (equal_nocase(command, "Particles")) {
            // Only parks the number until the whole script is read; the array is made at the end,
            // so commands may come in any order.
            emitter->particle_count = script.get_int(1);
        } else if (equal_nocase(command, "Fading")) {
            set_flag(emitter_fading);
        } else if (equal_nocase(command, "Dissolving")) {
            set_flag(emitter_dissolving);
        } else if (equal_nocase(command, "Melting")) {
            set_flag(emitter_melting);
        } else if (equal_nocase(command, "Repeat")) {
            set_flag(emitter_repeat_explosion);
        } else if (equal_nocase(command, "Velocity")) {
            emitter->velocity_min = script.get_float("MINIMUM", "MIN", 0.0f);
            emitter->velocity_max = script.get_float("MAXIMUM", "MAX", 0.0f);
        } else if (equal_nocase(command, "Angle")) {
            emitter->angle_min = degrees_to_radians(script.get_float("MINIMUM", "MIN", 0.0f));
            emitter->angle_max = degrees_to_radians(script.get_float("MAXIMUM", "MAX", 0.0f));
        } else if (equal_nocase(command, "Radius")) {
            emitter->spawn_radius = script.get_float(1);
        } else if (equal_nocase(command, "LifeTime")) {
            emitter->lifetime_min = script.get_float("MINIMUM", "MIN", 0.0f);
            emitter->lifetime_max = script.get_float("MAXIMUM", "MAX", 0.0f);
        } else if (equal_nocase(command, "Gravity")) {
            // Halved once here because the path formula needs half the acceleration: 9.81 gives
            // 4.905, the default.
            emitter->half_gravity = script.get_float(1) * 0.5f;
        } else if (equal_nocase(command, "GroundLevel")) {
            emitter->ground_level = script.get_float(1);
        } else {
            fatal(module_z3n, file_name, "Unknown command!");
        }
    }
    const int32_t count = emitter->particle_count;
    // Catches a missing Particles command as well as an explicit 0, since the count starts at 0.
    if (count == 0)
        fatal(module_z3n, file_name, "Number of particles is not defined!");
    if (count < 0)
        fatal(module_z3n, file_name, "Invalid particle count!");
    if (!templ)
        fatal(module_z3n, file_name, "Particle object is not defined!");
    // A lifetime range of nothing would make every particle die at its birth, with an infinite inverse.
    if (emitter->lifetime_min == 0.0f && emitter->lifetime_max == 0.0f) {
        warning(module_z3n, file_name, "Particles without lifetime!");
        // The count must go back to 0 because memory_size loops over it, and there is no array to
        // read. With no array, advance and prepare return at once.
        emitter->particle_count = 0;
        emitter->particles.reset();
        return emitter;
    }
    emitter->set_particles(count, std::move(templ));
    return emitter;
}

// Particle emitters read from "EMITTER" files through the object loader chain: the reports, and the
// particles' births, paths and deaths over fixed steps of scene time.
#include "fshell/source.h"
#include "scene/camera.h"
#include "scene/emitter.h"
#include "scene/scene.h"
#include "stage/stage_loader.h"
#include "tests/assets/recording_renderer.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Each test gets its own scratch folder, renderer, scene and camera. A test loads one emitter and
// steps it with frame, then reads the particles' fields directly.
class emitter : public ::testing::Test {
protected:
    // Written before any emitter is loaded, because load puts "ParticleObject cube.lwo" into the
    // files it makes.
    emitter() { scratch.write("cube.lwo", red_cube_lwo()); }

    // Puts the header and the particle object in front of the given commands, so a test states
    // just what it varies. The reference points into the object member: a second load destroys the
    // emitter that the first one returned.
    emitter_c& load(const std::string& commands)
    {
        scratch.write("sparks.emt", "EMITTER\nParticleObject cube.lwo\n" + commands);
        object = load_object("Sparks", "sparks.emt", renderer);
        auto* e = dynamic_cast<emitter_c*>(object.get());
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // Plays one frame at an absolute scene time in seconds, not a time step. The order is
    // transform, advance, prepare; tests set position and rotation before calling it and read the
    // particles' objects afterwards.
    void frame(emitter_c& e, float time)
    {
        e.transform(nullptr);
        e.advance(scene, camera, time, 0);
        e.prepare(renderer, scene, camera, time, 0);
    }
    // Counts particles whose age lies between 0 and their lifetime, both ends included. A birth
    // still in the future gives a negative age and does not count, so particles waiting for their
    // first birth are left out.
    static int living(const emitter_c& e, float time)
    {
        int n = 0;
        for (int i = 0; i < e.particle_count; ++i) {
            const float age = time - e.particles[i].birth;
            n += age >= 0.0f && age <= e.particles[i].lifetime;
        }
        return n;
    }

    scratch_dir_c scratch;
    source_c source{scratch.path().c_str()};
    recording_renderer_c renderer;
    scene_c scene{"Scene"};
    camera_c camera{"Cam"};
    // Declared last and so destroyed first, while the renderer it was loaded with still exists.
    std::unique_ptr<object_c> object;
};

}  // namespace

TEST_F(emitter, reads_its_file_into_clones_of_the_template)
{
    emitter_c& e = load("Explosion\nParticles 5\nFading 1\nDissolving 1\nMelting 1\nRepeat 1\nRepeat 0\n"
                        "Velocity MIN=1 MAX=2\nAngle MIN=90 MAX=180\nRadius 0.5\nLifeTime MIN=3 MAX=1\n"
                        "Gravity 2\nGroundLevel -1\n");
    // Compares the whole word, so a flag outside this list fails too. "Repeat 1" followed by
    // "Repeat 0" adds nothing to it, and emitter_restart is already on before the first frame.
    EXPECT_EQ(e.flags, uint32_t(object_visible | object_lit | object_fogged | emitter_restart | emitter_explosion |
                                emitter_fading | emitter_dissolving | emitter_melting));
    EXPECT_EQ(e.particle_count, 5);
    EXPECT_EQ(e.velocity_max, 2.0f);
    // Angles are degrees in the file and radians in the fields: 90 becomes 1.5707964 and 180
    // becomes 3.1415927.
    EXPECT_NEAR(e.angle_min, 1.5707964f, 1e-6f);
    EXPECT_NEAR(e.angle_max, 3.1415927f, 1e-6f);
    EXPECT_EQ(e.spawn_radius, 0.5f);
    EXPECT_EQ(e.lifetime_min, 3.0f);  // kept as written
    EXPECT_EQ(e.lifetime_max, 1.0f);
    // The field holds half of the file's value, ready for the fall of g/2 times the age squared:
    // "Gravity 2" is stored as 1.
    EXPECT_EQ(e.half_gravity, 1.0f);
    EXPECT_EQ(e.ground_level, -1.0f);
    for (int i = 0; i < 5; ++i) {
        // A particle needs an object of its own to have its own position and dissolve. The clones
        // carry the emitter's name, not that of cube.lwo.
        ASSERT_NE(e.particles[i].object, nullptr);
        EXPECT_STREQ(e.particles[i].object->name.c_str(), "Sparks");
    }
    std::ostringstream dump;
    e.dump_info(dump);
    EXPECT_EQ(dump.str(), "PARTICLE EMITTER \"Sparks\" (0 kb)\nParticles: 5\n");
    // 200 bytes is less than one kilobyte, which is why the dump above says 0 kb.
    EXPECT_EQ(e.memory_size(), 200u);
}

TEST_F(emitter, reports_name_the_file)
{
    // The order of the checks shows here. A file with neither count nor object reports the count;
    // a count of 0 reads as missing while a negative one has its own message; and an unknown
    // command is reported before the absent particle object.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"EMITTER\n", "Number of particles is not defined!"},
        {"EMITTER\nParticles 0\nParticleObject cube.lwo\n", "Number of particles is not defined!"},
        {"EMITTER\nParticles -3\nParticleObject cube.lwo\n", "Invalid particle count!"},
        {"EMITTER\nParticles 3\n", "Particle object is not defined!"},
        {"EMITTER\nParticles 3\nSparkle 1\n", "Unknown command!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scratch.write("bad.emt", c.text);
        EXPECT_FATAL(load_object("Bad", "bad.emt", renderer), "Z3N", "bad.emt", c.message);
    }
    // The header word is compared with its case, so "Emitter" is not accepted.
    scratch.write("bad.emt", "Emitter\nParticles 3\n");
    EXPECT_FATAL(load_object("Bad", "bad.emt", renderer), "Z3N", "bad.emt", "Unknown file format!");
    // A file that names itself as its particle object gets a report instead of loading itself
    // without end.
    scratch.write("bad.emt", "EMITTER\nParticles 3\nParticleObject bad.emt\n");
    EXPECT_FATAL(load_object("Bad", "bad.emt", renderer), "Z3N", "bad.emt", "Emitter file loads itself!");
}

TEST_F(emitter, lifetimes_of_nothing_make_no_particles_and_a_warning)
{
    std::string warnings;
    // Collects warnings in the local string. The output is put back right after the load, before
    // the string can go out of scope.
    set_warning_output(&warnings, nullptr, nullptr);
    emitter_c& e = load("Particles 20\nVelocity MIN=1 MAX=1\n");
    set_warning_output(nullptr, nullptr, nullptr);
    EXPECT_EQ(warnings, format_report_line(false, "Z3N", "sparks.emt", "Particles without lifetime!"));
    // The count drops from 20 to 0, and the two frames below must run with no particles at all.
    EXPECT_EQ(e.particle_count, 0);
    frame(e, 0.5f);
    frame(e, 1.0f);
}

TEST_F(emitter, a_particle_launched_straight_up_peaks_after_a_second)
{
    // No angle is given, so the three particles share one path. With the default gravity the
    // height is 9.81 t - 4.905 t²: at 0.5 s that is 4.905 - 1.22625 = 3.67875, and at 2 s it is
    // back to 0.
    emitter_c& e = load("Explosion\nParticles 3\nVelocity MIN=9.81 MAX=9.81\nLifeTime MIN=3 MAX=3\n");
    e.position = {1, 2, 3};
    e.rotation.pitch = -1.5707964f;  // local +z along world +y
    for (const auto& [time, height] : {std::pair{0.0f, 0.0f}, {0.5f, 3.67875f}, {1.0f, 4.905f}, {2.0f, 0.0f}}) {
        frame(e, time);
        for (int i = 0; i < 3; ++i) {
            const vec3_c at = e.particles[i].object->position;
            EXPECT_NEAR(at.x, 1.0f, 1e-4f) << time;
            EXPECT_NEAR(at.y, 2.0f + height, 1e-4f) << time;
            EXPECT_NEAR(at.z, 3.0f, 1e-4f) << time;
        }
    }
    EXPECT_EQ(living(e, 2.0f), 3);
    // The age of 3.5 s is past the lifetime of 3 s.
    frame(e, 3.5f);
    EXPECT_EQ(living(e, 3.5f), 0);
    // Without repeat the dead stay dead.
    frame(e, 4.0f);
    EXPECT_EQ(living(e, 4.0f), 0);
}

TEST_F(emitter, explosion_emits_all_at_once_and_again_on_repeat)
{
    emitter_c& e =
        load("Explosion\nRepeat 1\nParticles 10\nVelocity MIN=1 MAX=2\nAngle MAX=90\nLifeTime MIN=1 MAX=2\n");
    frame(e, 0.0f);
    EXPECT_EQ(living(e, 0.0f), 10);
    float longest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        const emitter_c::particle_c& p = e.particles[i];
        EXPECT_EQ(p.birth, 0.0f);
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LT(p.lifetime, 2.0f);
        longest = std::fmax(longest, p.lifetime);
        // Inside the cone of half-angle 45° around +z, at a speed of 1 to 2.
        const float speed = std::sqrt(dot(p.velocity, p.velocity));
        EXPECT_GE(speed, 1.0f - 1e-5f);
        EXPECT_LT(speed, 2.0f);
        EXPECT_GE(p.velocity.z, speed * std::sqrt(0.5f) - 1e-5f);
    }
    // Lifetimes are drawn between 1 and 2 s, so at 1.5 s some particles must remain; by 2 s none
    // can, as the upper limit is not reached.
    frame(e, 1.5f);
    EXPECT_GT(living(e, 1.5f), 0);
    frame(e, 2.0f);
    EXPECT_EQ(living(e, 2.0f), 0);
    // The frame that finds no particle alive sets the flag without emitting. The next frame does
    // the emitting, so the new births carry its time, 2.1, and not 2.0.
    EXPECT_TRUE(e.flags & emitter_restart);
    frame(e, 2.1f);
    EXPECT_EQ(living(e, 2.1f), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(e.particles[i].birth, 2.1f);
    EXPECT_LE(longest, 2.0f);
}

TEST_F(emitter, volcano_spreads_first_births_then_reborns_each_dead_particle_at_once)
{
    // No velocity and no gravity keep the particles at the emitter. Lifetimes of 2 to 3 s spread
    // the first births over 3 - 2 = 1 s, and none can die before 2 s, so all 100 are alive at 1.1
    // s.
    emitter_c& e = load("Particles 100\nGravity 0\nLifeTime MIN=2 MAX=3\n");
    e.position = {0, 5, 0};
    frame(e, 0.0f);
    EXPECT_LE(living(e, 0.0f), 1);
    for (int step = 1; step <= 11; ++step)
        frame(e, float(step) * 0.1f);
    // Every first birth lies within the difference of the two lifetimes (and the frame that saw it
    // come), at the emitter.
    for (int i = 0; i < 100; ++i) {
        EXPECT_LT(e.particles[i].birth, 1.1f);
        const vec3_c at = e.particles[i].object->position;
        EXPECT_NEAR(at.x, 0.0f, 1e-5f);
        EXPECT_NEAR(at.y, 5.0f, 1e-5f);
        EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    }
    EXPECT_EQ(living(e, 1.1f), 100);
    for (int step = 11; step <= 60; ++step)
        frame(e, float(step) * 0.1f);
    // By 6 s every particle has died once and been reborn, and each lives at its own sub-time of the
    // last frame: the dead are reborn in the frame they die.
    for (int i = 0; i < 100; ++i) {
        const emitter_c::particle_c& p = e.particles[i];
        // First births come before 1.1 s and lives last 2 to 3 s, so first deaths fall between 2
        // and about 4.1 s, well before the last frame.
        EXPECT_GT(p.birth, 2.0f);
        // The last frame runs from 5.9 to 6.0 s and is split into 100 parts of 0.001 s, with
        // particle i at the middle of part i: 5.9005 for particle 0 and 5.9995 for particle 99.
        const float at = 5.9f + (float(i) + 0.5f) * 0.001f;
        EXPECT_LE(p.birth, at + 1e-4f) << i;
        EXPECT_LE(at - p.birth, p.lifetime + 1e-4f) << i;
    }

    // Played again from an earlier time: a restart, with a negative time taken as 0, and births
    // spread from there again.
    frame(e, -1.0f);
    EXPECT_EQ(e.last_time, 0.0f);
    EXPECT_LE(living(e, 0.0f), 1);
    for (int step = 1; step <= 11; ++step)
        frame(e, float(step) * 0.1f);
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(e.particles[i].birth, 1.1f);
    EXPECT_EQ(living(e, 1.1f), 100);
}

TEST_F(emitter, melting_particles_stop_above_the_ground_and_age_faster)
{
    emitter_c& e = load("Explosion\nParticles 1\nMelting 1\nLifeTime MIN=10 MAX=10\nDissolving 1\n");
    e.position = {0, 1, 0};
    e.dissolve = 0.5f;
    frame(e, 0.2f);
    EXPECT_EQ(e.particles[0].birth, 0.2f);
    frame(e, 0.4f);
    // The particle is 0.2 s old at this frame: 1 - 4.905 × 0.04 = 0.8038.
    const float above = 1.0f - 4.905f * 0.04f;
    EXPECT_NEAR(e.particles[0].object->position.y, above, 1e-5f);
    // The particle has used 0.2 / 10 = 0.02 of its life, and that share of the remaining 0.5 is
    // added to the emitter's dissolve, giving 0.51.
    EXPECT_NEAR(e.particles[0].object->dissolve, 0.5f + 0.02f * 0.5f, 1e-5f);
    frame(e, 0.9f);
    // At an age of 0.7 s the free fall would be at about -1.4, below the ground, so the particle
    // keeps its last height above it.
    EXPECT_NEAR(e.particles[0].object->position.y, above, 1e-5f);
    // A stopped particle loses one hundredth of its lifetime per frame, whatever the length of the
    // frame: 10 becomes 9.9 after a step of 0.5 s, then 9.9 × 0.99 = 9.801 after one of 0.1 s.
    EXPECT_NEAR(e.particles[0].lifetime, 9.9f, 1e-5f);
    frame(e, 1.0f);
    EXPECT_NEAR(e.particles[0].lifetime, 9.801f, 1e-4f);
}

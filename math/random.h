// The engine's random draws: two linear congruential sequences modulo 2^32, each draw the low 16 bits
// of their product. Its whole state is the two words, so it can be saved and set back to repeat the
// same draws. The engine keeps one generator for each of its uses, process-wide; every run of a demo
// starts all of them from their first state, so that a demo shows the same stars, particles and flare
// streaks however many times it has been run before in the same process.
#pragma once

#include <cstdint>

class random_c {
public:
    // One step of each sequence: x ← x·multiplier + increment.
    struct recipe_s {
        uint32_t multiplier_a, increment_a;
        uint32_t multiplier_b, increment_b;
    };
    struct state_s {
        uint32_t a = 0;
        uint32_t b = 0;
        bool operator==(const state_s&) const = default;
    };

    constexpr random_c(const recipe_s& recipe_, state_s first_) : recipe(recipe_), first(first_), current(first_) {}

    // 0 ≤ draw < 65536.
    uint32_t next()
    {
        current.a = current.a * recipe.multiplier_a + recipe.increment_a;
        current.b = current.b * recipe.multiplier_b + recipe.increment_b;
        return (current.a * current.b) & 0xffffu;
    }
    // A draw as a fraction 0 ≤ u < 1.
    float fraction() { return static_cast<float>(next()) / 65536.0f; }
    // A value between a and b, either order, from one draw.
    float between(float a, float b) { return a + fraction() * (b - a); }

    state_s state() const { return current; }
    void set_state(state_s state) { current = state; }
    void restart() { current = first; }

private:
    recipe_s recipe;
    state_s first;
    state_s current;
};

enum class random_use_e {
    emitters,       // particles' births, shared by every emitter
    stars,          // star balls' stars
    flare_streaks,  // the directions of lens flare pictures' streaks
};

// The generator of one use.
random_c& random_generator(random_use_e use);
// Every generator back to its first state: a demo run starts here.
void restart_random_generators();

// The show's time line in one place: its tempo and its sections in bars. The music generator composes
// to it and the script generator turns bars and beats into the seconds the demo script waits for, so
// the picture's flashes and cuts fall on the music's beats.
#pragma once

#include <cmath>

namespace show_beats {

constexpr double bpm = 120.0;
constexpr int beats_per_bar = 4;
constexpr double beat_seconds = 60.0 / bpm;
constexpr double bar_seconds = beat_seconds * beats_per_bar;

struct section_s {
    const char* name;
    int first_bar;
    int bars;
};

// Each section is one picture of the show; the music changes with it.
constexpr section_s sections[] = {
    {"night", 0, 6},     // the sky, the crystal waking
    {"knot", 6, 12},     // the golden knot under two coloured lights
    {"valley", 18, 12},  // flight low over the valley, in fog
    {"tunnel", 30, 12},  // through the rings
    {"fleet", 42, 12},   // the ships around the crystal
    {"storm", 54, 10},   // everything at once, strobing
    {"finale", 64, 8},   // the knot and the crystal, slow
    {"end", 72, 3},      // down to black
};

constexpr int total_bars = 75;
constexpr double seconds = total_bars * bar_seconds;

constexpr double bar_time(double bar) { return bar * bar_seconds; }
constexpr double beat_time(double beat) { return beat * beat_seconds; }

// The valley's ground height at (x, z): the asset generator builds its mesh from it and the script
// generator flies the camera and the ship just above it. The floor runs along z. Float or double, the
// sums run in the same order, so the float mesh is the one the generator has always made.
template <typename T> T valley_height(T x, T z)
{
    const T ridge =
        T(0.9) * std::sin(T(0.35) * x) * std::cos(T(0.27) * z) + T(0.35) * std::sin(T(1.1) * x + T(0.7) * z);
    return ridge + T(0.06) * x * x;
}

}  // namespace show_beats

// The show's time line in one place: its tempo and its sections in bars. The music generator composes
// to it and the script generator turns bars and beats into the seconds the demo script waits for, so
// the picture's flashes and cuts fall on the music's beats.
#pragma once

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
    {"night", 0, 6},      // the sky, the crystal waking
    {"knot", 6, 12},      // the golden knot under two coloured lights
    {"valley", 18, 12},   // flight low over the valley, in fog
    {"tunnel", 30, 12},   // through the rings
    {"fleet", 42, 12},    // the ships around the crystal
    {"storm", 54, 10},    // everything at once, strobing
    {"finale", 64, 8},    // the knot and the crystal, slow
    {"end", 72, 3},       // down to black
};

constexpr int total_bars = 75;
constexpr double seconds = total_bars * bar_seconds;

constexpr double bar_time(double bar) { return bar * bar_seconds; }
constexpr double beat_time(double beat) { return beat * beat_seconds; }

} // namespace show_beats

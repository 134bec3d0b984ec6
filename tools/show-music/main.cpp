// show-music: composes the show's music and writes it as a 16-bit stereo WAV at 44.1 kHz. The build
// encodes it to MP3 for the archive. The piece follows the show's sections and tempo (show_beats.h),
// so the flashes and cuts fall on its beats; it is made the same, sample for sample, on every run.
//
// Usage: show-music OUTPUT.wav
#include "tools/show-beats/show_beats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr double seconds = show_beats::seconds;
constexpr double pi = 3.14159265358979323846;

struct stereo_s {
    std::vector<float> left;
    std::vector<float> right;
};

double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A soft pad: detuned sines under a slow attack and release, placed in the stereo field.
void pad(stereo_s& out, double start, double length, int midi, double level, double pan)
{
    const double hz = note_hz(midi);
    const size_t first = static_cast<size_t>(start * rate);
    const size_t count = static_cast<size_t>(length * rate);
    const double attack = std::min(1.5, length / 3), release = std::min(2.0, length / 2);
    for (size_t i = 0; i < count && first + i < out.left.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::min({1.0, t / attack, (length - t) / release});
        const double wave = std::sin(2 * pi * hz * t) + 0.5 * std::sin(2 * pi * hz * 1.003 * t) +
                            0.25 * std::sin(2 * pi * hz * 2.001 * t);
        const double v = level * envelope * wave / 1.75;
        out.left[first + i] += static_cast<float>(v * (1 - pan) / 2 * 2);
        out.right[first + i] += static_cast<float>(v * (1 + pan) / 2 * 2);
    }
}

// A bell: a sine with a touch of its octave, struck and dying away.
void bell(stereo_s& out, double start, int midi, double level, double pan, double decay = 3.0)
{
    const double hz = note_hz(midi);
    const size_t first = static_cast<size_t>(start * rate);
    const size_t count = static_cast<size_t>(rate * 6.0 / decay);
    for (size_t i = 0; i < count && first + i < out.left.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::exp(-decay * t) * std::min(1.0, t * 400);
        const double v = level * envelope * (std::sin(2 * pi * hz * t) + 0.3 * std::sin(4 * pi * hz * t));
        out.left[first + i] += static_cast<float>(v * (1 - pan));
        out.right[first + i] += static_cast<float>(v * (1 + pan));
    }
}

// A kick: a sine whose pitch falls fast, like a heartbeat through a wall.
void kick(stereo_s& out, double start, double level)
{
    const size_t first = static_cast<size_t>(start * rate);
    double phase = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.4 * rate) && first + i < out.left.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2 * pi * (45 + 120 * std::exp(-30 * t)) / rate;
        const double v = level * std::exp(-9 * t) * std::sin(phase);
        out.left[first + i] += static_cast<float>(v);
        out.right[first + i] += static_cast<float>(v);
    }
}

// A hat: a short burst of noise, brightened by differencing.
void hat(stereo_s& out, double start, double level, double pan, uint32_t& seed)
{
    const size_t first = static_cast<size_t>(start * rate);
    double previous = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.08 * rate) && first + i < out.left.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1 << 24) * 2 - 1;
        const double v = level * std::exp(-60.0 * i / rate) * (noise - previous) / 2;
        previous = noise;
        out.left[first + i] += static_cast<float>(v * (1 - pan));
        out.right[first + i] += static_cast<float>(v * (1 + pan));
    }
}

// One chord a bar from the section's progression, as MIDI notes of its root, third and fifth.
struct section_music_s {
    const char* section;
    int chords[4][3];
    double pad, bass, arpeggio, kick, hat;  // levels; 0 leaves the part out
    int kick_every;                         // beats between kicks
};

const section_music_s music[] = {
    {"night", {{45, 52, 60}, {45, 52, 60}, {41, 48, 57}, {43, 50, 59}}, 0.10, 0.0, 0.05, 0.0, 0.0, 4},
    {"knot", {{45, 52, 60}, {41, 48, 57}, {48, 55, 64}, {43, 50, 59}}, 0.08, 0.10, 0.05, 0.45, 0.0, 4},
    {"valley", {{38, 45, 53}, {41, 48, 57}, {36, 43, 52}, {43, 50, 55}}, 0.08, 0.10, 0.04, 0.40, 0.08, 2},
    {"tunnel", {{40, 47, 55}, {40, 47, 55}, {36, 43, 52}, {38, 45, 54}}, 0.05, 0.12, 0.05, 0.50, 0.14, 1},
    {"fleet", {{48, 55, 64}, {43, 50, 59}, {45, 52, 60}, {41, 48, 57}}, 0.08, 0.10, 0.06, 0.40, 0.10, 2},
    {"storm", {{45, 52, 60}, {45, 52, 60}, {46, 53, 62}, {44, 51, 59}}, 0.05, 0.13, 0.05, 0.55, 0.18, 1},
    {"finale", {{41, 48, 57}, {43, 50, 59}, {45, 52, 60}, {45, 52, 61}}, 0.11, 0.06, 0.05, 0.0, 0.0, 4},
    {"end", {{45, 52, 61}, {45, 52, 61}, {45, 52, 61}, {45, 52, 61}}, 0.10, 0.0, 0.03, 0.0, 0.0, 4},
};

void compose(stereo_s& out)
{
    using namespace show_beats;
    uint32_t seed = 20261214;
    for (const section_s& section : sections) {
        const section_music_s* m = nullptr;
        for (const section_music_s& candidate : music)
            if (std::string_view(candidate.section) == section.name)
                m = &candidate;
        if (!m)
            continue;
        for (int bar = 0; bar < section.bars; ++bar) {
            const double t = bar_time(section.first_bar + bar);
            const int* chord = m->chords[bar % 4];
            if (m->pad > 0)
                for (int n = 0; n < 3; ++n)
                    pad(out, t, bar_seconds + 0.4, chord[n] + 12, m->pad, n - 1.0);
            for (int beat = 0; beat < beats_per_bar; ++beat) {
                const double b = t + beat_time(beat);
                if (m->bass > 0)
                    bell(out, b, chord[0] - 12 + (beat == 2 ? 7 : 0), m->bass, 0.0, 5.0);
                if (m->kick > 0 && beat % m->kick_every == 0)
                    kick(out, b, m->kick);
                if (m->hat > 0) {
                    hat(out, b + beat_seconds / 2, m->hat, (beat % 2) ? 0.4 : -0.4, seed);
                    if (m->kick_every == 1)
                        hat(out, b + beat_seconds / 4, m->hat * 0.5, 0.0, seed);
                }
                // The arpeggio climbs the chord in eighths, an octave up on every other bar.
                if (m->arpeggio > 0)
                    for (int half = 0; half < 2; ++half) {
                        const int step = beat * 2 + half;
                        const int note = chord[step % 3] + 24 + 12 * ((bar % 2) && step >= 4);
                        bell(out, b + half * beat_seconds / 2, note, m->arpeggio, (step % 2) ? 0.5 : -0.5, 4.0);
                    }
            }
        }
        // A bright bell marks where each section begins.
        bell(out, bar_time(section.first_bar), 81, 0.10, 0.0, 1.2);
    }
}

void write_le(std::FILE* f, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xff), f);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: show-music OUTPUT.wav\n", stderr);
        return 2;
    }
    const size_t frames = static_cast<size_t>(seconds * rate);
    stereo_s mix{std::vector<float>(frames), std::vector<float>(frames)};
    compose(mix);

    // The last bars go down to silence with the picture.
    const double fade_seconds = 3 * show_beats::bar_seconds;
    for (size_t i = static_cast<size_t>((seconds - fade_seconds) * rate); i < frames; ++i) {
        const float fade = static_cast<float>(frames - i) / static_cast<float>(fade_seconds * rate);
        mix.left[i] *= fade;
        mix.right[i] *= fade;
    }

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const uint32_t data_bytes = static_cast<uint32_t>(frames * 4);
    std::fputs("RIFF", f);
    write_le(f, 36 + data_bytes, 4);
    std::fputs("WAVEfmt ", f);
    write_le(f, 16, 4);
    write_le(f, 1, 2);
    write_le(f, 2, 2);
    write_le(f, rate, 4);
    write_le(f, rate * 4, 4);
    write_le(f, 4, 2);
    write_le(f, 16, 2);
    std::fputs("data", f);
    write_le(f, data_bytes, 4);
    for (size_t i = 0; i < frames; ++i)
        for (float sample : {mix.left[i], mix.right[i]}) {
            const float clipped = std::clamp(sample, -1.0f, 1.0f);
            write_le(f, static_cast<uint32_t>(static_cast<int16_t>(std::lround(clipped * 32767.0f))), 2);
        }
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

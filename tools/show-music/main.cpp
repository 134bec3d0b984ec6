// show-music: composes the show's music and writes it as a 16-bit stereo WAV at 44.1 kHz. The build
// encodes it to MP3 for the archive. The piece follows the show's sections second by second, so the
// flashes fall on its beats; it is made the same, sample for sample, on every run.
//
// Usage: show-music OUTPUT.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr double seconds = 48.0;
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

void compose(stereo_s& out)
{
    uint32_t seed = 20261214;
    // Night and first light: A minor, far away.
    pad(out, 0.0, 8.0, 45, 0.10, -0.3);
    pad(out, 0.0, 8.0, 52, 0.07, 0.3);
    bell(out, 1.5, 76, 0.10, 0.4);
    bell(out, 2.6, 79, 0.07, -0.4);

    // Aurora: A minor to F, an arpeggio breathing with the light.
    pad(out, 4.0, 4.5, 57, 0.08, -0.2);
    pad(out, 8.0, 4.5, 53, 0.08, 0.2);
    const int aurora[] = {69, 72, 76, 81, 76, 72, 65, 69, 72, 77, 72, 69};
    for (int i = 0; i < 16; ++i)
        bell(out, 4.0 + i * 0.5, aurora[i % 12], 0.06, (i % 2) ? 0.5 : -0.5, 4.0);

    // Heartbeat: double beats, then slower, under a dark D minor.
    pad(out, 12.0, 8.5, 38, 0.12, 0.0);
    pad(out, 12.0, 8.5, 50, 0.05, 0.0);
    const double beats[] = {0.5, 0.8, 1.5, 1.8, 2.5, 2.8, 3.6, 3.95, 4.8, 5.2, 6.4};
    for (size_t i = 0; i < sizeof beats / sizeof beats[0]; ++i)
        kick(out, 12.0 + beats[i], i % 2 ? 0.35 : 0.55);

    // Sunrise: C, G, A minor, F, climbing, the bells quickening into the sun.
    const int chords[4][3] = {{48, 55, 64}, {43, 55, 62}, {45, 52, 60}, {41, 53, 60}};
    for (int c = 0; c < 4; ++c)
        for (int n = 0; n < 3; ++n)
            pad(out, 20.0 + c * 2.0, 2.4, chords[c][n] + 12 * (n == 2), 0.07 + 0.01 * c, n - 1.0);
    for (int i = 0; i < 32; ++i)
        bell(out, 20.0 + i * 0.25, chords[i / 8][i % 3] + 24, 0.025 + 0.001 * i, (i % 3 - 1) * 0.6, 6.0);
    bell(out, 28.0, 84, 0.12, 0.0, 1.5);

    // Strobe: four to a second, bass pulses and bright hats.
    for (int i = 0; i < 30; ++i) {
        const double t = 28.5 + i * 0.25;
        hat(out, t, 0.18, (i % 2) ? 0.4 : -0.4, seed);
        if (i % 2 == 0)
            kick(out, t, 0.45);
        bell(out, t, (i % 4 == 3) ? 69 : 57, 0.05, 0.0, 8.0);
    }
    bell(out, 35.0, 81, 0.12, 0.0, 1.0);

    // Calm: one long chord, and the last star.
    pad(out, 36.0, 12.0, 45, 0.10, -0.3);
    pad(out, 36.0, 12.0, 52, 0.07, 0.3);
    pad(out, 36.0, 12.0, 60, 0.05, 0.0);
    bell(out, 42.5, 88, 0.08, 0.2, 1.2);
}

void write_le(std::FILE* f, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xff), f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: show-music OUTPUT.wav\n", stderr);
        return 2;
    }
    const size_t frames = static_cast<size_t>(seconds * rate);
    stereo_s mix{std::vector<float>(frames), std::vector<float>(frames)};
    compose(mix);

    // The last four seconds go down to silence with the picture.
    for (size_t i = static_cast<size_t>(44.0 * rate); i < frames; ++i) {
        const float fade = static_cast<float>(frames - i) / static_cast<float>(4 * rate);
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

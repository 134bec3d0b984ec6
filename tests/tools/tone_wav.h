// A 16-bit mono WAV at 22050 Hz of a sine at half scale, for the tools' sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

inline std::string mono_tone_wav(double hertz, int sample_count)
{
    const auto bytes = [](uint32_t v, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += static_cast<char>(v >> (8 * i) & 0xff);
        return out;
    };
    std::string samples;
    for (int i = 0; i < sample_count; ++i)
        samples +=
            bytes(static_cast<uint16_t>(static_cast<int16_t>(16384 * std::sin(2 * M_PI * hertz * i / 22050))), 2);
    const std::string format =
        bytes(1, 2) + bytes(1, 2) + bytes(22050, 4) + bytes(44100, 4) + bytes(2, 2) + bytes(16, 2);
    const std::string chunks = "fmt " + bytes(16, 4) + format + "data" + bytes(uint32_t(samples.size()), 4) + samples;
    return "RIFF" + bytes(uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks;
}

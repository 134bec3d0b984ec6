/*
 * Computes each sample from its frame number: at 8000 Hz, frame 2 is a quarter turn, giving 16384.
 */
#include "tests/stage/sine_wav.h"

#include "tests/audio/wav_bytes.h"

#include <cmath>

std::string sine_wav(uint32_t rate, uint32_t frames)
{
    std::string samples;
    for (uint32_t i = 0; i < frames; ++i)
        samples += le16(static_cast<uint16_t>(static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000.0 * i / rate))));
    return pcm_wav(1, rate, 16, samples);
}

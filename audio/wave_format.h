// The format record of a PCM sample: the first 18 bytes of a RIFF "fmt " chunk, little-endian on
// file. It goes to the sound device unchanged and two records are equal when all their fields are.
#pragma once

#include <cstdint>

struct wave_format_s {
    static constexpr uint16_t pcm = 1;
    static constexpr unsigned record_size = 18;

    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t samples_per_second = 0;
    uint32_t bytes_per_second = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
    uint16_t extra_size = 0;

    bool operator==(const wave_format_s&) const = default;

    // PCM with the given layout: block alignment and bytes per second follow from it.
    static wave_format_s make_pcm(uint16_t channels, uint32_t rate, uint16_t bits);
    // Reads the record from its 18 file bytes.
    static wave_format_s from_bytes(const unsigned char* bytes);
};

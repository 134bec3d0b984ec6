// The reference the music stream is held to: the whole MP3 file through the decoder at once, without
// the ring.
#pragma once

#include "platform/mpg123_decoder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct decoded_s {
    std::vector<int16_t> samples;  // interleaved
    int channels = 0;
    uint32_t rate = 0;
};

inline decoded_s decode(const std::string& file)
{
    size_t size = file.size();
    if (size >= 128 && file.compare(size - 128, 3, "TAG") == 0)
        size -= 128;
    mpg123_decoder_c decoder;
    decoded_s out;
    if (!decoder.open(reinterpret_cast<const unsigned char*>(file.data()), size))
        return out;
    out.channels = decoder.stereo() ? 2 : 1;
    out.rate = decoder.rate();
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    while (size_t n = decoder.read(chunk, sizeof chunk))
        bytes.insert(bytes.end(), chunk, chunk + n);
    out.samples.resize(bytes.size() / 2);
    std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * 2);
    return out;
}

// An MPEG audio decoder (layers I to III) reading a stream held in memory, giving interleaved 16-bit
// little-endian PCM. The platform layer implements it.
#pragma once

#include <cstddef>
#include <cstdint>

class mp3_decoder_i {
public:
    virtual ~mp3_decoder_i() = default;
    // Opens the stream in `data`, which must outlive the decoder. On success stereo() and rate() say
    // what read() gives.
    virtual bool open(const unsigned char* data, size_t size) = 0;
    virtual bool stereo() const = 0;
    virtual uint32_t rate() const = 0;
    // Writes at most `count` bytes of samples; fewer, down to 0, once the stream has ended.
    virtual size_t read(void* destination, size_t count) = 0;
};

// The MPEG audio decoder on libmpg123, reading a stream already in memory.
#pragma once

#include "audio/mp3_decoder.h"

struct mpg123_handle_struct;

class mpg123_decoder_c : public mp3_decoder_i {
public:
    mpg123_decoder_c();
    ~mpg123_decoder_c() override;

    bool open(const unsigned char* data, size_t size) override;
    bool stereo() const override { return channels == 2; }
    uint32_t rate() const override { return sample_rate; }
    size_t read(void* destination, size_t count) override;

    // The reader the library calls back: a cursor over the bytes.
    struct memory_s {
        const unsigned char* data = nullptr;
        size_t size = 0;
        size_t at = 0;
    };

private:
    mpg123_handle_struct* handle = nullptr;
    memory_s memory;
    int channels = 0;
    uint32_t sample_rate = 0;
    bool ended = false;
};

// A PCM sample from a RIFF WAVE file: its format, its size, and its bytes on request. One kind keeps
// the bytes in memory; the other keeps only the format and reads the file again for every copy.
#pragma once

#include "audio/wave_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

class wave_c {
public:
    wave_c() = default;
    virtual ~wave_c() = default;
    wave_c(const wave_c&) = delete;
    wave_c& operator=(const wave_c&) = delete;

    virtual const wave_format_s& format() const = 0;
    // Copies the sample bytes to `destination`, which has room for size() bytes; returns the count.
    virtual uint32_t read(void* destination) = 0;
    virtual uint32_t size() const = 0;
    // Bytes of sample data held in memory.
    virtual size_t memory_used() const = 0;
};

class wave_in_memory_c : public wave_c {
public:
    // Loads and checks the file; every failure is a fatal report naming the file.
    explicit wave_in_memory_c(const char* name);
    ~wave_in_memory_c() override;

    const wave_format_s& format() const override { return wave_format; }
    uint32_t read(void* destination) override;
    uint32_t size() const override { return data_size; }
    size_t memory_used() const override { return data_size; }

private:
    wave_format_s wave_format;
    unsigned char* data = nullptr;
    uint32_t data_size = 0;
};

class wave_on_disk_c : public wave_c {
public:
    // Loads and checks the file, keeping only its format and sample size.
    explicit wave_on_disk_c(const char* name);

    const wave_format_s& format() const override { return wave_format; }
    // Loads the file again: nothing is copied when it is no longer a RIFF WAVE file, and never more
    // than size() bytes, whatever the file says now.
    uint32_t read(void* destination) override;
    uint32_t size() const override { return data_size; }
    size_t memory_used() const override { return 0; }

private:
    std::string name;
    wave_format_s wave_format;
    uint32_t data_size = 0;
};

// A WAV file of 16-bit PCM written as the samples come; the sizes in its header are set when it is
// finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class wav_writer_c {
public:
    // Creates the file; ok() says whether that worked.
    wav_writer_c(const std::string& path, uint16_t channels, uint32_t frequency);
    // Finishes the file when finish() was not called.
    ~wav_writer_c();
    wav_writer_c(const wav_writer_c&) = delete;
    wav_writer_c& operator=(const wav_writer_c&) = delete;

    bool ok() const { return file != nullptr && !failed; }
    // `frames` frames of interleaved samples.
    void write(const int16_t* samples, uint32_t frames);
    void write_silence(uint32_t frames);
    // Writes the sizes and closes the file: false when any write failed.
    bool finish();

    const uint16_t channels;
    const uint32_t frequency;

private:
    std::FILE* file = nullptr;
    uint64_t data_bytes = 0;
    bool failed = false;
};

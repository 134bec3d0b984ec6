/*
 * Streams interleaved 16-bit samples into a WAV file whose length is not known until the end. The
 * constructor writes a header with a sample size of zero to reserve its 44 bytes, write appends
 * samples and counts their bytes, and finish returns to the start to write the header again with
 * the real size. A failure sticks in one flag, so the result of finish speaks for the whole file.
 */
#include "tools/kesto-capture/wav_writer.h"

#include <vector>

namespace {

void put16(unsigned char*& at, uint16_t value)
{
    *at++ = static_cast<unsigned char>(value);
    *at++ = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char*& at, uint32_t value)
{
    put16(at, static_cast<uint16_t>(value));
    put16(at, static_cast<uint16_t>(value >> 16));
}

// The 44-byte header of a PCM file with `data_bytes` of samples.
void header(unsigned char (&bytes)[44], uint16_t channels, uint32_t frequency, uint32_t data_bytes)
{
    unsigned char* at = bytes;
    for (const char c : {'R', 'I', 'F', 'F'})
        *at++ = static_cast<unsigned char>(c);
    // The RIFF size counts what follows its own field: 36 more header bytes and the samples, so
    // 1,000 bytes of samples give 1,036.
    put32(at, 36 + data_bytes);
    for (const char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        *at++ = static_cast<unsigned char>(c);
    put32(at, 16);
    put16(at, 1);  // PCM
    put16(at, channels);
    put32(at, frequency);
    put32(at, frequency * channels * 2);
    put16(at, static_cast<uint16_t>(channels * 2));
    put16(at, 16);
    for (const char c : {'d', 'a', 't', 'a'})
        *at++ = static_cast<unsigned char>(c);
    put32(at, data_bytes);
}

}  // namespace

wav_writer_c::wav_writer_c(const std::string& path, uint16_t channels_, uint32_t frequency_)
    : channels(channels_), frequency(frequency_), file(std::fopen(path.c_str(), "wb"))
{
    unsigned char bytes[44];
    header(bytes, channels, frequency, 0);
    failed = !file || std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes;
}

wav_writer_c::~wav_writer_c() { finish(); }

void wav_writer_c::write(const int16_t* samples, uint32_t frames)
{
    if (!file)
        return;
    const size_t count = static_cast<size_t>(frames) * channels;
    // WAV samples are little-endian, as this machine's are.
    std::vector<unsigned char> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(samples[i]);
        bytes[2 * i + 1] = static_cast<unsigned char>(static_cast<uint16_t>(samples[i]) >> 8);
    }
    failed = failed || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size();
    data_bytes += bytes.size();
}

void wav_writer_c::write_silence(uint32_t frames)
{
    const std::vector<int16_t> silence(static_cast<size_t>(frames) * channels, 0);
    write(silence.data(), frames);
}

bool wav_writer_c::finish()
{
    // The destructor's call after an explicit finish ends here, as the pointer is null by then.
    if (!file)
        return false;
    // A data chunk holds at most 4 GB; a longer capture keeps its samples with the size cut there.
    const uint32_t size = data_bytes > 0xFFFFFFDBu ? 0xFFFFFFDBu : static_cast<uint32_t>(data_bytes);
    unsigned char bytes[44];
    // 0xFFFFFFDB is the largest size to which the header can add 36 without wrapping 32 bits.
    header(bytes, channels, frequency, size);
    failed = failed || std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes;
    // fclose comes first in the expression so that the file is closed even after an earlier
    // failure.
    failed = std::fclose(file) != 0 || failed;
    file = nullptr;
    return !failed;
}

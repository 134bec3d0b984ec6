// Builds RIFF WAVE files byte by byte, so that each test shows the layout it checks.
#pragma once

#include <cstdint>
#include <string>

inline std::string le16(uint32_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }

// A chunk with its declared size and its pad byte when the body is odd.
inline std::string chunk(const char* id, const std::string& body)
{
    std::string bytes = std::string(id, 4) + le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

// The 16 bytes of a PCM "fmt " body (no extra size field).
inline std::string pcm_format(uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return le16(1) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// "RIFF", its size (the bytes after the size field, plus `extra` to lie about it), "WAVE", chunks.
inline std::string riff(const std::string& chunks, int64_t extra = 0)
{
    return "RIFF" + le32(static_cast<uint32_t>(static_cast<int64_t>(chunks.size()) + 4 + extra)) + "WAVE" + chunks;
}

inline std::string pcm_wav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples)
{
    return riff(chunk("fmt ", pcm_format(channels, rate, bits)) + chunk("data", samples));
}

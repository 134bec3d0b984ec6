#include "audio/wave_format.h"

namespace {

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }

} // namespace

wave_format_s wave_format_s::make_pcm(uint16_t channels, uint32_t rate, uint16_t bits)
{
    wave_format_s format;
    format.format_tag = pcm;
    format.channels = channels;
    format.samples_per_second = rate;
    format.block_align = static_cast<uint16_t>(channels * bits / 8);
    format.bytes_per_second = rate * format.block_align;
    format.bits_per_sample = bits;
    return format;
}

wave_format_s wave_format_s::from_bytes(const unsigned char* bytes)
{
    wave_format_s format;
    format.format_tag = le16(bytes);
    format.channels = le16(bytes + 2);
    format.samples_per_second = le32(bytes + 4);
    format.bytes_per_second = le32(bytes + 8);
    format.block_align = le16(bytes + 12);
    format.bits_per_sample = le16(bytes + 14);
    format.extra_size = le16(bytes + 16);
    return format;
}

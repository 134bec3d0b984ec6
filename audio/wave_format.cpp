/*
 * Builds format records either from a wanted layout, deriving the block and byte rates, or from 18
 * little-endian file bytes read at fixed offsets.
 */
#include "audio/wave_format.h"

#include "core/byte_order.h"

wave_format_s wave_format_s::make_pcm(uint16_t channels, uint32_t rate, uint16_t bits)
{
    wave_format_s format;
    format.format_tag = pcm;
    format.channels = channels;
    format.samples_per_second = rate;
    // Sixteen-bit stereo gives 2 * 16 / 8 = 4 bytes a block; at 22050 samples that makes 88200
    // bytes per second.
    format.block_align = static_cast<uint16_t>(channels * bits / 8);
    format.bytes_per_second = rate * format.block_align;
    format.bits_per_sample = bits;
    return format;
}

wave_format_s wave_format_s::from_bytes(const unsigned char* bytes)
{
    wave_format_s format;
    format.format_tag = read_le16(bytes);
    format.channels = read_le16(bytes + 2);
    format.samples_per_second = read_le32(bytes + 4);
    format.bytes_per_second = read_le32(bytes + 8);
    format.block_align = read_le16(bytes + 12);
    format.bits_per_sample = read_le16(bytes + 14);
    format.extra_size = read_le16(bytes + 16);
    return format;
}

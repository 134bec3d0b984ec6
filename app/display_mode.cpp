/*
 * Packs a mode's three numbers into one 32-bit word and takes them apart again; packable tells
 * beforehand whether they survive the trip.
 */
#include "app/display_mode.h"

bool packable(const display_mode_s& mode)
{
    return mode.width >= 0 && mode.width <= packed_mode_limit && mode.height >= 0 && mode.height <= packed_mode_limit &&
           mode.bits >= 0 && mode.bits <= 255;
}

uint32_t pack_display_mode(const display_mode_s& mode)
{
    // The masks keep a field from spilling into its neighbour, so a width of 4096 would come back
    // as 0. 640x480x16 becomes 0x101E0280.
    return static_cast<uint32_t>(mode.width & 0xfff) | static_cast<uint32_t>(mode.height & 0xfff) << 12 |
           static_cast<uint32_t>(mode.bits & 0xff) << 24;
}

display_mode_s unpack_display_mode(uint32_t packed)
{
    return {static_cast<int32_t>(packed & 0xfff), static_cast<int32_t>(packed >> 12 & 0xfff),
            static_cast<int32_t>(packed >> 24)};
}

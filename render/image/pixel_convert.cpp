/*
 * Converts one row of pixels at a time between formats, with channel positions fixed at compile
 * time from the signed depth, so one template serves both byte orders. The lookup at the end maps
 * a pair of depths to a routine, which image_c::convert_from runs once per row with the width as
 * count, so spare pixels are never touched.
 */
#include "render/image/pixel_convert.h"

#include <cstring>

namespace {

// Where red and blue sit in a 3- or 4-byte pixel: positive formats are blue-green-red.
template <int Depth> constexpr int red_at = Depth > 0 ? 2 : 0;
template <int Depth> constexpr int blue_at = Depth > 0 ? 0 : 2;
template <int Depth> constexpr int bytes_of = (Depth < 0 ? -Depth : Depth) / 8;

// Luminance weights in 16.16 fixed point; they add up to exactly 65536, so white stays 255.
template <int Source> void grey_from_colour(unsigned char* d, const unsigned char* s, int32_t count)
{
    // The largest sum, 65536 * 255, fits in 32 bits. The shift truncates: pure red gives 19661 *
    // 255 = 5013555, which becomes 76.
    for (int32_t i = 0; i < count; ++i, s += bytes_of<Source>)
        d[i] =
            static_cast<unsigned char>((19661u * s[red_at<Source>] + 38666u * s[1] + 7209u * s[blue_at<Source>]) >> 16);
}

void store_565(unsigned char* d, unsigned red, unsigned green, unsigned blue)
{
    // Low bits are dropped, not rounded: (255, 128, 64) becomes 31, 32 and 8, the word 0xFC08,
    // matching what image_c::fill packs.
    const uint16_t word = static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    // Copying bytes puts no alignment demand on the destination.
    std::memcpy(d, &word, 2);
}

void rgb565_from_grey(unsigned char* d, const unsigned char* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, d += 2)
        store_565(d, s[i], s[i], s[i]);
}

template <int Source> void rgb565_from_colour(unsigned char* d, const unsigned char* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, d += 2, s += bytes_of<Source>)
        store_565(d, s[red_at<Source>], s[1], s[blue_at<Source>]);
}

// Between 3 and 4 bytes per pixel: alpha dropped or set to 0, red and blue swapped when the
// signs differ.
template <int Destination, int Source> void colour_from_colour(unsigned char* d, const unsigned char* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, d += bytes_of<Destination>, s += bytes_of<Source>) {
        d[red_at<Destination>] = s[red_at<Source>];
        d[1] = s[1];
        d[blue_at<Destination>] = s[blue_at<Source>];
        // For a 3-byte destination d[3] would be the next pixel's first byte, or lie past the row
        // after the last pixel.
        if constexpr (bytes_of<Destination> == 4)
            d[3] = 0;
    }
}

}  // namespace

pixel_converter_t find_pixel_converter(int32_t destination_depth, int32_t source_depth)
{
    // A pair without a case, such as 8 from 32 or two equal depths, leaves its inner switch, meets
    // the break and reaches the null return, which the callers in image_c turn into a fatal
    // report.
    switch (destination_depth) {
    case 8:
        switch (source_depth) {
        case 24: return grey_from_colour<24>;
        case -24: return grey_from_colour<-24>;
        }
        break;
    case 16:
        switch (source_depth) {
        case 8: return rgb565_from_grey;
        case 24: return rgb565_from_colour<24>;
        case -24: return rgb565_from_colour<-24>;
        case 32: return rgb565_from_colour<32>;
        case -32: return rgb565_from_colour<-32>;
        }
        break;
    case 24:
        switch (source_depth) {
        case 32: return colour_from_colour<24, 32>;
        case -32: return colour_from_colour<24, -32>;
        }
        break;
    case -24:
        switch (source_depth) {
        case 32: return colour_from_colour<-24, 32>;
        case -32: return colour_from_colour<-24, -32>;
        }
        break;
    case 32:
        switch (source_depth) {
        case 24: return colour_from_colour<32, 24>;
        case -24: return colour_from_colour<32, -24>;
        }
        break;
    case -32:
        switch (source_depth) {
        case 24: return colour_from_colour<-32, 24>;
        case -24: return colour_from_colour<-32, -24>;
        }
        break;
    }
    return nullptr;
}

// The pixel conversions between formats: one row at a time, integer arithmetic only.
#pragma once

#include <cstdint>

using pixel_converter_t = void (*)(unsigned char* destination, const unsigned char* source, int32_t count);

// The converter from `source_depth` to `destination_depth`; none for a pair that has no rule.
// Only these exist: 8 from 24 and -24; 16 from 8, 24, -24, 32 and -32; 24 and -24 from 32 and -32;
// 32 and -32 from 24 and -24.
pixel_converter_t find_pixel_converter(int32_t destination_depth, int32_t source_depth);

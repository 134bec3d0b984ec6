#include "render/image/bicubic.h"

#include "render/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The four source positions one destination position reads, and their weights.
struct taps_s {
    int32_t at[4];
    float weight[4];
};

// Destination position i samples the source at (i + 0.5) * step - 0.5: the coordinate starts at
// 0.5 + 0.5 * step and grows by the step; its integer part k picks taps k - 2 .. k + 1, clamped to
// the picture.
std::vector<taps_s> make_taps(int32_t source_size, int32_t destination_size, float a)
{
    std::vector<taps_s> taps(static_cast<size_t>(destination_size));
    const float step = static_cast<float>(source_size) / static_cast<float>(destination_size);
    float u = 0.5f + 0.5f * step;
    for (taps_s& t : taps) {
        const int64_t k = static_cast<int64_t>(u);  // wider than the sizes: k + 1 cannot overflow
        const float d = u - static_cast<float>(k);
        const float d2 = d * d;
        const float d3 = d2 * d;
        t.weight[0] = a * d3 - 2.0f * a * d2 + a * d;
        t.weight[1] = (a + 2.0f) * d3 - (a + 3.0f) * d2 + 1.0f;
        t.weight[2] = (2.0f * a + 3.0f) * d2 - (a + 2.0f) * d3 - a * d;
        t.weight[3] = a * d2 - a * d3;
        for (int n = 0; n < 4; ++n)
            t.at[n] = static_cast<int32_t>(std::clamp<int64_t>(k - 2 + n, 0, source_size - 1));
        u += step;
    }
    return taps;
}

// The weighted sum is truncated toward zero. Its float rounding can leave an exact whole number a
// hair below itself (a flat picture would darken by one level), so the truncation forgives 1/1000.
unsigned char to_byte(float sum)
{
    float level = sum + 0.001f;
    level = level > 0.0f ? level : 0.0f;  // NaN, from a NaN filter parameter, counts as 0
    level = level < 255.0f ? level : 255.0f;
    return static_cast<unsigned char>(static_cast<int>(level));  // the conversion truncates
}

// Every byte channel is filtered alike; scaling channels to 0..1 and back would change nothing
// but rounding, so the bytes are filtered as they are. The 4 x 4 sum is taken row by row: each
// source row's four column taps are summed first (and kept, since the next destination rows read
// the same source rows), then the four rows' sums are weighted.
template <int Channels>
void resample(image_c& destination, const image_c& source, const std::vector<taps_s>& columns,
              const std::vector<taps_s>& rows)
{
    const size_t row_floats = static_cast<size_t>(destination.width) * Channels;
    // The taps of one destination row are consecutive source rows (clamping only repeats the
    // first or last), so a source row's number modulo 4 is its slot.
    std::vector<float> across(4 * row_floats);
    int32_t cached[4] = {-1, -1, -1, -1};
    std::vector<float> sum(row_floats);
    for (int32_t j = 0; j < destination.height; ++j) {
        const taps_s& ty = rows[static_cast<size_t>(j)];
        const float* slot[4];
        for (int r = 0; r < 4; ++r) {
            const int32_t y = ty.at[r];
            float* filtered = &across[static_cast<size_t>(y & 3) * row_floats];
            slot[r] = filtered;
            if (cached[y & 3] == y)
                continue;
            cached[y & 3] = y;
            const unsigned char* line = source.row(y);
            for (const taps_s& tx : columns) {
                float value[Channels] = {};
                for (int c = 0; c < 4; ++c) {
                    const unsigned char* s = line + static_cast<ptrdiff_t>(tx.at[c]) * Channels;
                    for (int ch = 0; ch < Channels; ++ch)
                        value[ch] += tx.weight[c] * static_cast<float>(s[ch]);
                }
                for (int ch = 0; ch < Channels; ++ch)
                    *filtered++ = value[ch];
            }
        }
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int r = 0; r < 4; ++r)
            for (size_t n = 0; n < row_floats; ++n)
                sum[n] += ty.weight[r] * slot[r][n];
        unsigned char* out = destination.row(j);
        for (size_t n = 0; n < row_floats; ++n)
            out[n] = to_byte(sum[n]);
    }
}

}  // namespace

void bicubic_resample(image_c& destination, const image_c& source, float filter)
{
    if (destination.width <= 0 || destination.height <= 0)
        return;
    // An empty source has nothing to sample: the result is black.
    if (source.width <= 0 || source.height <= 0) {
        const size_t row_bytes = static_cast<size_t>(destination.width) * destination.bytes_per_pixel();
        for (int32_t y = 0; y < destination.height; ++y)
            std::memset(destination.row(y), 0, row_bytes);
        return;
    }
    const float a = std::max(-std::fabs(filter), -1.0f);
    const std::vector<taps_s> columns = make_taps(source.width, destination.width, a);
    const std::vector<taps_s> rows = make_taps(source.height, destination.height, a);
    switch (destination.bytes_per_pixel()) {
    case 1: resample<1>(destination, source, columns, rows); break;
    case 3: resample<3>(destination, source, columns, rows); break;
    default: resample<4>(destination, source, columns, rows); break;
    }
}

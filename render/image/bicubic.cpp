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
        const int32_t k = static_cast<int32_t>(u);
        const float d = u - static_cast<float>(k);
        const float d2 = d * d;
        const float d3 = d2 * d;
        t.weight[0] = a * d3 - 2.0f * a * d2 + a * d;
        t.weight[1] = (a + 2.0f) * d3 - (a + 3.0f) * d2 + 1.0f;
        t.weight[2] = (2.0f * a + 3.0f) * d2 - (a + 2.0f) * d3 - a * d;
        t.weight[3] = a * d2 - a * d3;
        for (int n = 0; n < 4; ++n)
            t.at[n] = std::clamp(k - 2 + n, 0, source_size - 1);
        u += step;
    }
    return taps;
}

// The weighted sum is truncated toward zero. Its float rounding can leave an exact whole number a
// hair below itself (a flat picture would darken by one level), so the truncation forgives 1/1000.
unsigned char to_byte(float sum)
{
    const float level = std::trunc(sum + 0.001f);
    if (!(level > 0.0f))  // NaN from a NaN filter parameter counts as 0
        return 0;
    return level >= 255.0f ? 255 : static_cast<unsigned char>(level);
}

// Every byte channel is filtered alike; scaling channels to 0..1 and back would change nothing
// but rounding, so the bytes are filtered as they are.
template <int Channels>
void resample(image_c& destination, const image_c& source, const std::vector<taps_s>& columns,
              const std::vector<taps_s>& rows)
{
    for (int32_t j = 0; j < destination.height; ++j) {
        const taps_s& ty = rows[static_cast<size_t>(j)];
        const unsigned char* line[4];
        for (int n = 0; n < 4; ++n)
            line[n] = source.row(ty.at[n]);
        unsigned char* out = destination.row(j);
        for (int32_t i = 0; i < destination.width; ++i, out += Channels) {
            const taps_s& tx = columns[static_cast<size_t>(i)];
            float sum[Channels] = {};
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    const float w = ty.weight[r] * tx.weight[c];
                    const unsigned char* s = line[r] + static_cast<ptrdiff_t>(tx.at[c]) * Channels;
                    for (int ch = 0; ch < Channels; ++ch)
                        sum[ch] += w * static_cast<float>(s[ch]);
                }
            }
            for (int ch = 0; ch < Channels; ++ch)
                out[ch] = to_byte(sum[ch]);
        }
    }
}

} // namespace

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
    case 1:
        resample<1>(destination, source, columns, rows);
        break;
    case 3:
        resample<3>(destination, source, columns, rows);
        break;
    default:
        resample<4>(destination, source, columns, rows);
        break;
    }
}

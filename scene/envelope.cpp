#include "scene/envelope.h"

#include "core/error.h"

#include <cmath>
#include <new>

envelope_c::envelope_c(int32_t key_count_, float* output_, int32_t channel_count_)
    : key_count(key_count_ > 0 ? key_count_ : 0), output(output_), channel_count(channel_count_ > 0 ? channel_count_ : 0)
{
    const int64_t value_count = int64_t(key_count) * channel_count;
    value_buffer.reset(new (std::nothrow) float[value_count > 0 ? value_count : 1]());
    keys.reset(new (std::nothrow) key_c[key_count > 0 ? key_count : 1]());
    if (!value_buffer || !keys)
        fatal("Z3N", "Out of memory!");
    for (int32_t i = 0; i < key_count; ++i)
        keys[i].values = value_buffer.get() + int64_t(i) * channel_count;
}

void envelope_c::apply_first_key()
{
    if (key_count > 0)
        for (int32_t j = 0; j < channel_count; ++j)
            output[j] = keys[0].values[j];
}

void envelope_c::evaluate(float x)
{
    const int32_t n = key_count;
    const int32_t c = channel_count;
    if (n == 0)
        return;
    if (n == 1) {
        apply_first_key();
        return;
    }
    const key_c& last = keys[n - 1];
    const int32_t end = last.frame;
    if (x > float(end)) {
        // A curve that ends on frame 0 has no length to repeat: it holds instead.
        if ((end_flags & envelope_repeat) && end != 0) {
            x = std::fmod(x, float(end));
        } else {
            for (int32_t j = 0; j < c; ++j)
                output[j] = (end_flags & envelope_reset) ? 0.0f : last.values[j];
            return;
        }
    }
    // The segment ending at the first key at or after x; times before key 1 extend the first segment.
    int32_t k = 0;
    while (k < n - 2 && !(float(keys[k + 1].frame) >= x))
        ++k;
    const key_c& k0 = keys[k];
    const key_c& k1 = keys[k + 1];
    const float* p0 = k0.values;
    const float* p1 = k1.values;
    const float delta = float(int64_t(k1.frame) - k0.frame);
    const float s = (x - float(k0.frame)) / delta;
    if (k1.linear) {
        for (int32_t j = 0; j < c; ++j)
            output[j] = s * (p1[j] - p0[j]) + p0[j];
        return;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h2 = float(3.0 * s2 - 2.0f * s3);
    const float h1 = 1.0f - h2;
    const float h3 = s3 - 2.0f * s2 + s;
    const float h4 = s3 - s2;
    // Outgoing tangent at k0, incoming at k1: Kochanek–Bartels, scaled for uneven key spacing.
    const float a = (1.0f - k0.tension) * (1.0f + k0.continuity) * (1.0f + k0.bias);
    const float b = (1.0f - k0.tension) * (1.0f - k0.continuity) * (1.0f - k0.bias);
    const float cc = (1.0f - k1.tension) * (1.0f - k1.continuity) * (1.0f + k1.bias);
    const float d = (1.0f - k1.tension) * (1.0f + k1.continuity) * (1.0f - k1.bias);
    const bool has_before = k > 0;
    const bool has_after = k1.frame != end;
    const float g0 = has_before ? delta / float(int64_t(k1.frame) - keys[k - 1].frame) : 0.0f;
    const float g1 = has_after ? delta / float(int64_t(keys[k + 2].frame) - k0.frame) : 0.0f;
    for (int32_t j = 0; j < c; ++j) {
        const float chord = p1[j] - p0[j];
        const float d0 = has_before ? g0 * (a * (p0[j] - keys[k - 1].values[j]) + b * chord)
                                    : float((a + b) * 0.5 * chord);
        const float d1 = has_after ? g1 * (cc * chord + d * (keys[k + 2].values[j] - p1[j]))
                                   : float((cc + d) * 0.5 * chord);
        output[j] = h1 * p0[j] + h2 * p1[j] + h3 * d0 + h4 * d1;
    }
}

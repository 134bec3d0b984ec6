#include "scene/envelope.h"

#include "core/error.h"
#include "core/module_tags.h"

#include <cmath>
#include <cstdint>
#include <new>

std::unique_ptr<envelope_c> envelope_c::create(int32_t key_count, float* output, int32_t channel_count)
{
    key_count = key_count > 0 ? key_count : 0;
    channel_count = channel_count > 0 ? channel_count : 0;
    constexpr uint64_t head = (sizeof(envelope_c) + alignof(key_c) - 1) / alignof(key_c) * alignof(key_c);
    const uint64_t value_bytes = uint64_t(key_count) * uint64_t(channel_count) * sizeof(float);
    const uint64_t key_bytes = uint64_t(key_count) * sizeof(key_c);
    // A size no allocation can hold is reported as one that failed.
    void* block = nullptr;
    if (value_bytes <= uint64_t(PTRDIFF_MAX) - head - key_bytes)
        block = ::operator new(size_t(head + key_bytes + value_bytes), std::nothrow);
    if (!block)
        fatal(module_z3n, "Out of memory!");
    return std::unique_ptr<envelope_c>(
        new (block) envelope_c(key_count, output, channel_count, static_cast<unsigned char*>(block) + head));
}

void envelope_c::operator delete(void* block) { ::operator delete(block); }

envelope_c::envelope_c(int32_t key_count_, float* output_, int32_t channel_count_, unsigned char* storage)
    : key_count(key_count_), channel_count(channel_count_), output(output_), keys(reinterpret_cast<key_c*>(storage)),
      value_buffer(reinterpret_cast<float*>(storage + size_t(key_count_) * sizeof(key_c)))
{
    for (int32_t i = 0; i < key_count; ++i) {
        new (&keys[i]) key_c{};
        keys[i].values = value_buffer + int64_t(i) * channel_count;
    }
    for (int64_t i = 0; i < int64_t(key_count) * channel_count; ++i)
        value_buffer[i] = 0.0f;
}

void envelope_c::apply_first_key()
{
    if (key_count > 0)
        for (int32_t j = 0; j < channel_count; ++j)
            output[j] = keys[0].values[j];
}

int32_t envelope_c::find_segment(float x) const
{
    int32_t k = 0;
    while (k < key_count - 2 && !(float(keys[k + 1].frame) >= x))
        ++k;
    return k;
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
    // The segment ending at the first key at or after x; times before key 1 extend the first segment.
    // Only a scan that reaches the last segment needs the last key: x may lie past it.
    int32_t k = find_segment(x);
    if (k == n - 2) {
        const key_c& last = keys[n - 1];
        if (x > float(last.frame)) {
            // A curve that ends on frame 0 has no length to repeat: it holds instead.
            if ((end_flags & envelope_repeat) && last.frame != 0) {
                x = std::fmod(x, float(last.frame));
                k = find_segment(x);
            } else {
                for (int32_t j = 0; j < c; ++j)
                    output[j] = (end_flags & envelope_reset) ? 0.0f : last.values[j];
                return;
            }
        }
    }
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
    // K1 has a successor unless it lies on the last key's frame; with keys in order, only a tie with the
    // next key makes that worth a look at the last one.
    const bool has_after = k + 2 < n && (k1.frame != keys[k + 2].frame || k1.frame != keys[n - 1].frame);
    const float g0 = has_before ? delta / float(int64_t(k1.frame) - keys[k - 1].frame) : 0.0f;
    const float g1 = has_after ? delta / float(int64_t(keys[k + 2].frame) - k0.frame) : 0.0f;
    for (int32_t j = 0; j < c; ++j) {
        const float chord = p1[j] - p0[j];
        const float d0 =
            has_before ? g0 * (a * (p0[j] - keys[k - 1].values[j]) + b * chord) : float((a + b) * 0.5 * chord);
        const float d1 =
            has_after ? g1 * (cc * chord + d * (keys[k + 2].values[j] - p1[j])) : float((cc + d) * 0.5 * chord);
        output[j] = h1 * p0[j] + h2 * p1[j] + h3 * d0 + h4 * d1;
    }
}

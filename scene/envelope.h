// Keyed curves over a few consecutive floats of another item (a motion's channels, an intensity, a
// dissolve): straight segments or tension/continuity/bias splines, with hold, reset or repeat past the
// last key. The envelope writes straight into the floats; it must not outlive their owner.
#pragma once

#include "scene/time_function.h"

#include <cstdint>
#include <memory>

// One key: its frame and values, and the shape of the curve at it.
struct key_c {
    int32_t frame = 0;
    float* values = nullptr;  // channel_count floats in the envelope's value buffer
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    bool linear = false;  // the segment that ends at this key is a straight line
};

enum envelope_end_e : uint32_t {
    envelope_hold = 0,
    envelope_reset = 0x01,   // zero past the last key
    envelope_repeat = 0x02,  // wrap past the last key
};

class envelope_c : public time_function_c {
public:
    // A new envelope of `key_count` keys of `channel_count` values each, all zero, each key's values
    // pointing at its own slice of the buffer. The envelope, its keys and its values are one block, so
    // that a frame's evaluation touches little memory. Fatal "Out of memory!" when it cannot be allocated.
    static std::unique_ptr<envelope_c> create(int32_t key_count, float* output, int32_t channel_count);
    static void operator delete(void* block);

    // Writes the curve's values at `frame` to the output; keys must be in increasing frame order.
    void evaluate(float frame) override;
    // Copies the first key's values to the output, so the item shows its first state before any update.
    void apply_first_key();

    uint32_t end_flags = envelope_hold;
    const int32_t key_count;
    const int32_t channel_count;
    float* const output;
    key_c* const keys;
    float* const value_buffer;  // key_count × channel_count

private:
    envelope_c(int32_t key_count, float* output, int32_t channel_count, unsigned char* storage);
    // The first k with keys[k + 1].frame ≥ x, at most key_count − 2.
    int32_t find_segment(float x) const;
};

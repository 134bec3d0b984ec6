// One clock for the time functions loaded together (one per imported scene): turns scene time into a
// frame number and evaluates its functions when that number changes.
#pragma once

#include "core/dl_list.h"
#include "scene/time_function.h"

#include <cstdint>

enum animation_flags_e : uint32_t {
    animation_reset = 0x01,   // back to the first frame once past the last
    animation_repeat = 0x02,  // wrap around past the last frame
};

class animation_c : public virtual_dl_item_c<animation_c> {
public:
    explicit animation_c(const char* given_name) : virtual_dl_item_c(given_name) {}

    // Sets the frame for `seconds` and evaluates the time functions if it changed. True while the clock
    // runs or repeats; false once past the last frame without repeat.
    bool update(float seconds);
    float duration() const { return (float(last_frame) - float(first_frame)) / frames_per_second; }
    float current_time() const { return (current_frame - float(first_frame)) / frames_per_second; }

    dl_list_c<time_function_c> time_functions;
    int32_t first_frame = 0;
    int32_t last_frame = 0;
    float current_frame = -1.0f;  // the frame last evaluated
    float frames_per_second = 30.0f;
    uint32_t anim_flags = animation_repeat;
};

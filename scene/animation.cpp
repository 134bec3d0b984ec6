#include "scene/animation.h"

#include <cmath>

bool animation_c::update(float seconds)
{
    float f = seconds * frames_per_second + float(first_frame);
    bool running = true;
    if (float(last_frame) >= f) {
        if (f < float(first_frame))
            f = float(first_frame);
    } else if (anim_flags & animation_repeat) {
        // A clock with no length to wrap stays on its first frame rather than evaluating at NaN.
        const float length = float(last_frame) - float(first_frame);
        f = length != 0.0f ? std::fmod(f - float(first_frame), length) + float(first_frame) : float(first_frame);
    } else {
        f = (anim_flags & animation_reset) ? float(first_frame) : float(last_frame);
        running = false;
    }
    if (f != current_frame) {
        for (time_function_c& function : time_functions)
            function.evaluate(f);
        current_frame = f;
    }
    return running;
}

// The animated channels of every placed item: nine consecutive floats, position, rotation and scale,
// which a motion envelope writes all at once through a pointer to the first.
#pragma once

#include "math/vec3.h"

#include <cstddef>
#include <ostream>

// Radians: heading turns about the Y axis, pitch about X, bank about Z.
struct rotation_s {
    float heading = 0.0f;
    float pitch = 0.0f;
    float bank = 0.0f;
};

class track_c {
public:
    vec3_c position{};
    rotation_s rotation{};
    vec3_c scale{1.0f, 1.0f, 1.0f};

    // The nine channels from position x to scale z; a light's motion uses the first six.
    float* channels() { return &position.x; }
};

static_assert(offsetof(track_c, rotation) == 3 * sizeof(float) && offsetof(track_c, scale) == 6 * sizeof(float) &&
                  sizeof(track_c) == 9 * sizeof(float),
              "the channels must lie one after the other");

// The transformation dump of the channels: position, direction in degrees, and scale when it is not 1.
void dump_channels(std::ostream& out, const track_c& track);

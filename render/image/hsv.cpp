/*
 * Converts single colours both ways in float arithmetic with no shared state; the hue -1 that the
 * first function stores for a grey is what the second tests for, so greys survive the round trip.
 */
#include "render/image/hsv.h"

#include <algorithm>

void rgb_to_hsv(float r, float g, float b, float& h, float& s, float& v)
{
    v = std::max({r, g, b});
    const float delta = v - std::min({r, g, b});
    s = v == 0.0f ? 0.0f : delta / v;
    if (s == 0.0f) {
        h = -1.0f;
        return;
    }
    // Red wins a tie for the maximum. For (1, 0, 0.5) delta is 1 and the hue -0.5, which becomes
    // -30 degrees and wraps to 330.
    if (r == v)
        h = (g - b) / delta;
    else if (g == v)
        h = 2.0f + (b - r) / delta;
    else
        h = 4.0f + (r - g) / delta;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
}

void hsv_to_rgb(float h, float s, float v, float& r, float& g, float& b)
{
    if (s == 0.0f || h < 0.0f) {
        r = g = b = v;
        return;
    }
    if (h == 360.0f)
        h = 0.0f;
    h /= 60.0f;
    const int sector = h < 6.0f ? static_cast<int>(h) : 6;  // NaN or beyond 360: no sector
    const float f = h - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;  // beyond 360: nothing is written
    }
}

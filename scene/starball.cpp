/*
 * Fills the dots of its base class with random positions and colours, once, in the constructor.
 * Each star takes four fractions in a fixed order: radius, two angles, colour. Adding, dropping or
 * swapping one changes the stars that follow.
 */
#include "scene/starball.h"

#include "math/random.h"

#include <cmath>

namespace {

float star_fraction() { return random_generator(random_use_e::stars).fraction(); }

}  // namespace

starball_c::starball_c(const char* name, int32_t stars, const vec3_c& center, float radius_min, float radius_max,
                       const color_c& color_min, const color_c& color_max, float dot_size_min, float dot_size_max)
    : dots_c(name, stars, 1.0f, radius_min + radius_max, dot_size_min, dot_size_max, radius_min, radius_max)
{
    const float two_pi = 6.2831855f;
    const float pi = 3.1415927f;
    for (int32_t i = 0; i < count; ++i) {
        vec3_c p{0.0f, 0.0f, radius_min + star_fraction() * (radius_max - radius_min)};
        const float a = two_pi * star_fraction();
        // The new vector is complete before p is assigned, so each component uses the old values.
        // A quarter turn takes 0, 0, r to r, 0, 0.
        p = {p.x * std::cos(a) + p.z * std::sin(a), p.y, p.z * std::cos(a) - p.x * std::sin(a)};
        const float b = pi * star_fraction();
        p = {p.x, p.y * std::cos(b) - p.z * std::sin(b), p.z * std::cos(b) + p.y * std::sin(b)};
        dots[i].position = p + center;
        // One fraction serves all three channels, which keeps the colour on the line between the
        // two given ones.
        const float u = star_fraction();
        dots[i].color = {color_min.r + u * (color_max.r - color_min.r), color_min.g + u * (color_max.g - color_min.g),
                         color_min.b + u * (color_max.b - color_min.b)};
    }
}

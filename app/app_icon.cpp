/*
 * Computes the picture mathematically, point by point, with no image data. For a given point,
 * sample layers a background, a letter and a flare, joining the layers with over, and returns one
 * colour whose alpha is not premultiplied. make_app_icon calls it sixteen times per pixel and
 * averages the results into bytes. Nothing is kept between calls, so the result is the same every
 * time.
 */
#include "app/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

struct rgba_s {
    float r, g, b, a;
};

// Distance from p to the segment a-b.
float segment_distance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    // t is where p projects onto the segment, 0 at a and 1 at b; the clamp makes the nearer end
    // count for points beyond it. The two ends must differ, or this divides by zero.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Distance outside a rounded square covering the whole icon (negative inside).
float tile_distance(float x, float y)
{
    constexpr float half = app_icon_size * 0.5f;
    constexpr float radius = 7.0f;
    // Both values are measured from where the rounding starts, 9 units from the centre. The middle
    // of the left edge (0, 16) gives 7 and -9, so the distance is 7 - 7 = 0; the corner (0, 0)
    // gives 7 and 7, so it is about 9.9 - 7 = 2.9, outside.
    const float qx = std::fabs(x - half) - (half - radius);
    const float qy = std::fabs(y - half) - (half - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

rgba_s over(const rgba_s& top, const rgba_s& bottom)
{
    // The bottom shows through by what the top leaves uncovered. Colours are weighted by their
    // alphas and then divided by the total, because the result is not premultiplied: a top of
    // alpha 0.5 on an opaque bottom gives an even mix with alpha 1.
    const float a = top.a + bottom.a * (1.0f - top.a);
    // With both layers fully transparent, mix would divide by zero.
    if (a <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

// The colour at one point of the picture.
rgba_s sample(float x, float y)
{
    if (tile_distance(x, y) > 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};

    // Night blue, lighter towards the flare.
    const float glow = std::exp(-std::hypot(x - 23.0f, y - 9.0f) / 9.0f);
    // The base is opaque, and over keeps an opaque bottom opaque, so a sample's alpha is either 0
    // or 1. Soft tile edges come from the averaging in make_app_icon.
    rgba_s colour{0.03f + 0.35f * glow, 0.05f + 0.25f * glow, 0.18f + 0.30f * glow, 1.0f};

    // The letter: a stem and two arms, with a soft warm halo.
    const float letter =
        std::min({segment_distance(x, y, 10.0f, 7.0f, 10.0f, 25.0f), segment_distance(x, y, 11.0f, 17.0f, 21.0f, 7.5f),
                  segment_distance(x, y, 13.5f, 15.0f, 21.5f, 24.5f)});
    // Within 1.6 of the strokes the halo stays at its full 0.55; 1.5 further out it has fallen to
    // about 0.2.
    const float halo = std::exp(-std::max(letter - 1.6f, 0.0f) / 1.5f) * 0.55f;
    colour = over({1.0f, 0.55f, 0.15f, halo}, colour);
    if (letter < 1.6f)
        colour = over({1.0f, 0.96f, 0.85f, 1.0f}, colour);

    // The flare: a bright core with four thin rays.
    const float fx = x - 23.0f;
    const float fy = y - 9.0f;
    const float core = std::exp(-(fx * fx + fy * fy) / 3.0f);
    const float rays = std::exp(-std::fabs(fx) * 2.2f) * std::exp(-std::fabs(fy) / 5.0f) +
                       std::exp(-std::fabs(fy) * 2.2f) * std::exp(-std::fabs(fx) / 5.0f);
    // At the flare's centre the sum is 1 + 0.7 × 2 = 2.4; without the cap the layer below would
    // get a negative weight.
    colour = over({1.0f, 1.0f, 0.9f, std::min(1.0f, core + 0.7f * rays)}, colour);
    return colour;
}

}  // namespace

std::vector<uint8_t> make_app_icon()
{
    // Each pixel is the average of 4 × 4 samples, so edges come out smooth.
    constexpr int grid = 4;
    std::vector<uint8_t> pixels(app_icon_size * app_icon_size * 4);
    for (int y = 0; y < app_icon_size; ++y) {
        for (int x = 0; x < app_icon_size; ++x) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in both
                    // directions, evenly around its centre.
                    const rgba_s s = sample(x + (sx + 0.5f) / grid, y + (sy + 0.5f) / grid);
                    // Weighting by alpha keeps the black of transparent samples from darkening the
                    // tile's edge.
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            uint8_t* out = &pixels[(y * app_icon_size + x) * 4];
            const auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            // Colour is divided by the alpha sum, coverage by the sample count: with 4 of 16
            // samples inside the tile, the colour is the mean of those 4 and alpha is 0.25, stored
            // as 64.
            out[0] = a > 0.0f ? byte(r / a) : 0;
            out[1] = a > 0.0f ? byte(g / a) : 0;
            out[2] = a > 0.0f ? byte(b / a) : 0;
            out[3] = byte(a / (grid * grid));
        }
    }
    return pixels;
}

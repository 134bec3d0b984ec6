#include "render/image/flare_image.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "math/random.h"
#include "render/image/hsv.h"
#include "render/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

struct color_s {
    float blue, green, red;
};

color_s unpack(uint32_t packed)
{
    return {static_cast<float>(packed & 0xff), static_cast<float>((packed >> 8) & 0xff),
            static_cast<float>((packed >> 16) & 0xff)};
}

// Truncation toward zero into a byte; what lies past either end (NaN included) stops at that end.
unsigned char to_byte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<unsigned char>(value);
}

// A ray colour: each channel times the intensity, truncated. A channel pushed past 255 stays
// white rather than keeping its low bits, which would turn a bright ray dark.
color_s scaled(uint32_t packed, float intensity)
{
    const color_s c = unpack(packed);
    return {static_cast<float>(to_byte(c.blue * intensity)), static_cast<float>(to_byte(c.green * intensity)),
            static_cast<float>(to_byte(c.red * intensity))};
}

void add(unsigned char* pixel, const color_s& color, float factor)
{
    pixel[0] = static_cast<unsigned char>(std::min(255, pixel[0] + to_byte(factor * color.blue)));
    pixel[1] = static_cast<unsigned char>(std::min(255, pixel[1] + to_byte(factor * color.green)));
    pixel[2] = static_cast<unsigned char>(std::min(255, pixel[2] + to_byte(factor * color.red)));
    pixel[3] = 0;
}

// Every stage walks the picture's real rows and columns, so odd sizes are covered to the last pixel.
struct frame_s {
    explicit frame_s(const image_c& image)
        : width(image.width), height(image.height), half_width(image.width / 2), half_height(image.height / 2),
          reference_radius(static_cast<float>(std::min(half_width, half_height) - 1)),
          half_diagonal(std::sqrt(
              static_cast<float>(static_cast<int64_t>(width) * width / 4 + static_cast<int64_t>(height) * height / 4)))
    {
    }

    int32_t width, height;
    int32_t half_width, half_height;
    float reference_radius;  // of the ring, the rays and the streaks
    float half_diagonal;     // the glow's
};

float distance(float x, float y) { return std::sqrt(x * x + y * y); }

// The glow's colour at a distance from the centre, packed blue, green, red, alpha 0 in memory order.
struct glow_s {
    float hue_center, hue_rim, t, power;

    uint32_t at(float radius) const
    {
        // The centre of a one-pixel glow would be 0 × infinity.
        const float base = radius > 0.0f ? 1.0f - radius * t : 1.0f;
        // Past the radius the base turns negative, and an even power would light the corners again.
        const float v = base > 0.0f ? std::pow(base, power) : 0.0f;
        float red = 0.0f, green = 0.0f, blue = 0.0f;
        hsv_to_rgb(hue_rim + v * (hue_center - hue_rim), 1.0f - v, v, red, green, blue);
        const unsigned char bytes[4] = {to_byte(255.0f * blue), to_byte(255.0f * green), to_byte(255.0f * red), 0};
        uint32_t packed;
        std::memcpy(&packed, bytes, 4);
        return packed;
    }
};

// Squared distances below this are exact in single precision, so pixels at equal squared distances
// get equal colours and each colour is worked out once.
constexpr int64_t exact_squares = int64_t{1} << 24;

// White in the centre, through fully saturated colours whose hue runs from the rim colour's to the
// main colour's, to black at the glow's radius and beyond it.
void draw_glow(image_c& image, const frame_s& frame, const flare_def_s& definition)
{
    const uint32_t rim = definition.glow_color ? definition.glow_color : definition.color;
    glow_s glow{};
    float saturation, value;
    const color_s c = unpack(definition.color), r = unpack(rim);
    constexpr float to_unit = 1.0f / 255.0f;
    rgb_to_hsv(c.red * to_unit, c.green * to_unit, c.blue * to_unit, glow.hue_center, saturation, value);
    rgb_to_hsv(r.red * to_unit, r.green * to_unit, r.blue * to_unit, glow.hue_rim, saturation, value);
    glow.t = 1.0f / (definition.glow_size * definition.size * frame.half_diagonal);
    glow.power = definition.glow_power;

    const int64_t reach_x = std::max(frame.half_width, frame.width - 1 - frame.half_width);
    const int64_t reach_y = std::max(frame.half_height, frame.height - 1 - frame.half_height);
    const int64_t largest = reach_x * reach_x + reach_y * reach_y;
    constexpr uint32_t unset = 0xFFFFFFFFu;  // alpha is always 0 in a glow colour
    std::vector<uint32_t> by_square;
    if (largest < exact_squares && largest <= 4 * static_cast<int64_t>(frame.width) * frame.height)
        by_square.assign(static_cast<size_t>(largest) + 1, unset);
    for (int32_t row = 0; row < frame.height; ++row) {
        unsigned char* pixel = image.row(row);
        const int64_t y = row - frame.half_height;
        for (int32_t column = 0; column < frame.width; ++column, pixel += 4) {
            const int64_t x = column - frame.half_width;
            uint32_t color;
            if (by_square.empty()) {
                color = glow.at(distance(static_cast<float>(x), static_cast<float>(y)));
            } else {
                uint32_t& known = by_square[static_cast<size_t>(x * x + y * y)];
                if (known == unset)
                    known = glow.at(distance(static_cast<float>(x), static_cast<float>(y)));
                color = known;
            }
            std::memcpy(pixel, &color, 4);
        }
    }
}

// A tent-shaped band around the circle of radius ρ, brightest on the circle.
void draw_ring(image_c& image, const frame_s& frame, const flare_def_s& definition)
{
    const color_s color = unpack(definition.ring_color);
    const float rho = definition.ring_size * definition.size * frame.reference_radius;
    const float k = 2.0f / (definition.ring_thickness * frame.reference_radius);
    for (int32_t row = 0; row < frame.height; ++row) {
        unsigned char* pixel = image.row(row);
        const float y = static_cast<float>(row - frame.half_height);
        for (int32_t column = 0; column < frame.width; ++column, pixel += 4) {
            const float a = 1.0f - std::fabs(distance(static_cast<float>(column - frame.half_width), y) - rho) * k;
            if (a > 0.0f)
                add(pixel, color, a);
        }
    }
}

// Bounds of the columns a ray can touch in one row, widened by a margin so that rounding never
// leaves out a pixel the exact test below would draw.
struct span_s {
    int32_t first, last;  // inclusive; first > last when the row is untouched
};

constexpr double span_margin = 2.0;

// One ray: a one-sided spike from the centre, fading linearly to nothing at L × R pixels along
// its direction and at T × R / 2 pixels either side of its axis.
void draw_ray(image_c& image, const frame_s& frame, float angle, float thickness, float length, const color_s& color)
{
    const float a = 1.0f / (length * frame.reference_radius);
    const float k = 2.0f / (thickness * frame.reference_radius);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Only pixels within the ray's length and its band are drawn; where both are finite and
    // positive, each row is cut to the columns near them instead of visiting them all.
    const bool bounded = a > 0.0f && k > 0.0f && std::isfinite(a) && std::isfinite(k);
    const double reach = bounded ? 1.0 / a + span_margin : 0.0;
    const double half_band = bounded ? 1.0 / k : 0.0;
    for (int32_t row = 0; row < frame.height; ++row) {
        const float y = static_cast<float>(frame.half_height - 1 - row);
        span_s span{0, frame.width - 1};
        if (bounded) {
            const double yd = y;
            if (yd * yd >= reach * reach)
                continue;
            const double half_chord = std::sqrt(reach * reach - yd * yd);
            double low = -half_chord, high = half_chord;
            // The band |y·c − x·s| < T·R/2 in x; a nearly horizontal axis leaves the whole chord.
            if (std::fabs(s) > 0.01f) {
                const double ends[2] = {(yd * c - half_band) / s, (yd * c + half_band) / s};
                low = std::max(low, std::min(ends[0], ends[1]) - span_margin);
                high = std::min(high, std::max(ends[0], ends[1]) + span_margin);
            }
            if (low > high)
                continue;
            const double columns = frame.width;
            span.first = static_cast<int32_t>(std::clamp(std::floor(low) + frame.half_width, 0.0, columns));
            span.last = static_cast<int32_t>(std::clamp(std::ceil(high) + frame.half_width, -1.0, columns - 1.0));
            if (span.first > span.last)
                continue;
        }
        unsigned char* pixel = image.row(row) + static_cast<ptrdiff_t>(span.first) * 4;
        for (int32_t column = span.first; column <= span.last; ++column, pixel += 4) {
            const float x = static_cast<float>(column - frame.half_width);
            const float along = 1.0f - distance(x, y) * a;
            if (!(along > 0.0f) || x * c < -y * s)
                continue;
            const float across = 1.0f - std::fabs(y * c - x * s) * k;
            if (across > 0.0f)
                add(pixel, color, along * across);
        }
    }
}

struct ray_set_s {
    uint32_t count;
    float size, thickness, intensity;

    bool drawn() const { return count != 0 && size != 0.0f && thickness != 0.0f && intensity != 0.0f; }
};

// `count` rays evenly spaced from `first_angle`; the step is worked out in double precision and
// the angle carried in single precision.
void draw_ray_set(image_c& image, const frame_s& frame, const flare_def_s& definition, const ray_set_s& set,
                  float first_angle)
{
    const color_s color = scaled(definition.color, set.intensity);
    const float length = set.size * definition.size;
    const double step = 2.0 * std::numbers::pi / static_cast<double>(set.count);
    float angle = first_angle;
    for (uint32_t i = 0; i < set.count; ++i) {
        draw_ray(image, frame, angle, set.thickness, length, color);
        angle = static_cast<float>(angle + step);
    }
}

void draw_streaks(image_c& image, const frame_s& frame, const flare_def_s& definition, const ray_set_s& set)
{
    const color_s color = scaled(definition.color, set.intensity);
    const float length = set.size * definition.size;
    random_c& streaks = random_generator(random_use_e::flare_streaks);
    for (uint32_t i = 0; i < set.count; ++i) {
        const uint32_t streak = streaks.next();
        const float angle = static_cast<float>(streak * 2.0 * std::numbers::pi / 65536.0);
        draw_ray(image, frame, angle, set.thickness, length, color);
    }
}

void draw_flare_32(image_c& image, const flare_def_s& d)
{
    if (d.size == 0.0f) {
        image.fill(0);
        return;
    }
    const frame_s frame(image);
    if (d.color != 0 && d.glow_size != 0.0f)
        draw_glow(image, frame, d);
    else
        image.fill(0);
    if (d.ring_color != 0 && d.ring_size != 0.0f && d.ring_thickness != 0.0f)
        draw_ring(image, frame, d);
    if (d.color == 0)
        return;
    const ray_set_s primary{d.primary_count, d.primary_size, d.primary_thickness, d.primary_intensity};
    if (primary.drawn())
        draw_ray_set(image, frame, d, primary, d.rotation_angle);
    const ray_set_s secondary{d.secondary_count, d.secondary_size, d.secondary_thickness, d.secondary_intensity};
    if (secondary.drawn())
        draw_ray_set(image, frame, d, secondary,
                     static_cast<float>(d.rotation_angle + std::numbers::pi / static_cast<double>(d.secondary_count)));
    const ray_set_s streaks{d.streak_count, d.streak_size, d.streak_thickness, d.streak_intensity};
    if (streaks.drawn())
        draw_streaks(image, frame, d, streaks);
}

}  // namespace

void draw_flare(image_c& image, const flare_def_s& definition)
{
    if (image.modulo != 0)
        fatal(module_image, "Modulo must be 0!");
    if (image.depth == 32) {
        draw_flare_32(image, definition);
        return;
    }
    image_c drawn(image.width, image.height, 32);
    draw_flare_32(drawn, definition);
    image.convert_from(drawn);
}

#include "render/renderer.h"

#include "core/error.h"
#include "core/module_tags.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels from a fraction of a screen side. A script may give any number, infinity among them, so
// the result is held within ±2^24 pixels, where sums of two still fit an int; no number at all is 0.
int32_t pixels_of(int32_t side, float fraction)
{
    constexpr float limit = 16777216.0f;
    const float pixels = static_cast<float>(side) * fraction;
    if (std::isnan(pixels))
        return 0;
    return static_cast<int32_t>(std::clamp(pixels, -limit, limit));
}

}  // namespace

float screen_aspect(int32_t width, int32_t height)
{
    return static_cast<float>(height) * 4.0f / (static_cast<float>(width) * 3.0f);
}

renderer_c::~renderer_c()
{
    if (textures.count() != 0)
        warning(module_z3n, "Texture cache is not empty!");
}

void renderer_c::set_screen_size(int32_t new_width, int32_t new_height)
{
    width = new_width;
    height = new_height;
    aspect = screen_aspect(new_width, new_height);
    resize_screen(new_width, new_height);
}

void renderer_c::set_scissor_rect(const float rect[4])
{
    set_scissor(pixels_of(width, rect[0]), pixels_of(height, rect[1]), pixels_of(width, rect[2]),
                pixels_of(height, rect[3]));
}

void renderer_c::set_viewport_rect(const float rect[4])
{
    place_viewport(rect);
    set_viewport(viewport_x, viewport_y, viewport_width, viewport_height);
}

void renderer_c::place_viewport(const float rect[4])
{
    viewport_x = pixels_of(width, rect[0]);
    viewport_y = pixels_of(height, rect[1]);
    viewport_width = pixels_of(width, rect[2]);
    viewport_height = pixels_of(height, rect[3]);
    half_width = 0.5f * static_cast<float>(viewport_width);
    half_height = 0.5f * static_cast<float>(viewport_height);
}

void renderer_c::print_info(std::ostream& out) const { print_cache(out); }

#include "render/renderer.h"

#include "core/error.h"

float screen_aspect(int32_t width, int32_t height)
{
    return static_cast<float>(height) * 4.0f / (static_cast<float>(width) * 3.0f);
}

renderer_c::~renderer_c()
{
    if (textures.count() != 0)
        warning("Z3N", "Texture cache is not empty!");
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
    set_scissor(static_cast<int32_t>(static_cast<float>(width) * rect[0]),
                static_cast<int32_t>(static_cast<float>(height) * rect[1]),
                static_cast<int32_t>(static_cast<float>(width) * rect[2]),
                static_cast<int32_t>(static_cast<float>(height) * rect[3]));
}

void renderer_c::set_viewport_rect(const float rect[4])
{
    place_viewport(rect);
    set_viewport(viewport_x, viewport_y, viewport_width, viewport_height);
}

void renderer_c::place_viewport(const float rect[4])
{
    viewport_x = static_cast<int32_t>(static_cast<float>(width) * rect[0]);
    viewport_y = static_cast<int32_t>(static_cast<float>(height) * rect[1]);
    viewport_width = static_cast<int32_t>(static_cast<float>(width) * rect[2]);
    viewport_height = static_cast<int32_t>(static_cast<float>(height) * rect[3]);
    half_width = 0.5f * static_cast<float>(viewport_width);
    half_height = 0.5f * static_cast<float>(viewport_height);
}

void renderer_c::print_info(std::ostream& out) const
{
    print_cache(out);
}

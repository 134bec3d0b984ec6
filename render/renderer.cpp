#include "render/renderer.h"

float screen_aspect(int32_t width, int32_t height)
{
    return static_cast<float>(height) * 4.0f / (static_cast<float>(width) * 3.0f);
}

void renderer_c::set_screen_size(int32_t new_width, int32_t new_height)
{
    width = new_width;
    height = new_height;
    aspect = screen_aspect(new_width, new_height);
    resize_screen(new_width, new_height);
}

// A picture laid over the whole screen as tiles of textures, each tile a rectangle of screen corners,
// drawn with the picture's transparency, optionally added to what is there.
#pragma once

#include "core/string.h"
#include "render/static_map.h"

#include <cstdint>
#include <memory>

class pixel_map_c {
public:
    // A screen position, −1..1 from left to right and from bottom to top.
    struct corner_s {
        float x = 0.0f;
        float y = 0.0f;
    };
    // One tile: its texture and its corners top left, top right, bottom right, bottom left.
    class rectangle_c {
    public:
        std::unique_ptr<static_map_c> texture;
        const corner_s* corner[4] = {};
    };

    pixel_map_c(const char* image_name, bool additive_, float transparency_)
        : image(image_name), transparency(transparency_), additive(additive_ ? 1 : 0)
    {
    }

    const string_c image;  // the picture's file name
    int32_t screen_width = 0;   // the screen size the tiles were made for
    int32_t screen_height = 0;
    std::unique_ptr<corner_s[]> corners;
    std::unique_ptr<rectangle_c[]> tiles;
    int32_t tile_count = 0;
    float transparency = 0.0f;
    int32_t additive = 0;
};

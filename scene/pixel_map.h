// A picture laid over the whole screen as tiles of textures, each tile a rectangle of screen corners,
// drawn with the picture's transparency, optionally added to what is there. The tiles are made for
// one screen size and remade when it changes.
#pragma once

#include "core/string.h"
#include "render/static_map.h"
#include "scene/process.h"

#include <cstdint>
#include <memory>
#include <string>

class pixel_map_c : public process_c {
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

    // The name of a picture named in a file being read, as the file layer resolves it there (the
    // file's folder included), so that it is found when the first frame reads it. A picture that does
    // not exist is reported now, where it is named.
    static std::string picture_name(const char* given);

    // No tiles yet; `image_name` is a picture_name. An opaque picture that is not added covers the
    // whole screen, so `scene` stops
    // clearing its colour buffer.
    pixel_map_c(const char* name, scene_c& scene, const char* image_name, bool additive_, float transparency_);

    // Remakes the tiles, loading the picture, when the renderer's screen size is not the one they
    // were made for.
    void advance(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    // Draws the tiles.
    void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    void dump_info(std::ostream& out) const override;

    const string_c image;      // the picture's file name
    int32_t screen_width = 0;  // the screen size the tiles were made for
    int32_t screen_height = 0;
    std::unique_ptr<corner_s[]> corners;
    std::unique_ptr<rectangle_c[]> tiles;
    int32_t tile_count = 0;
    float transparency = 0.0f;
    int32_t additive = 0;

private:
    void rebuild(renderer_c& renderer);
};

// What the sprite and flare targets share: a renderer without a graphics library whose textures only
// know their size and alpha, and a few frames of preparation under different cameras, scenes and fog.
#pragma once

#include "render/image/image.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "tests/support/null_renderer.h"

#include <memory>
#include <sstream>

class fuzz_texture_c : public texture_c {
public:
    explicit fuzz_texture_c(const image_c& image) : alpha(image.depth == -32), w(image.width), h(image.height) {}
    void bind() const override {}
    bool has_alpha() const override { return alpha; }
    int32_t width() const override { return w; }
    int32_t height() const override { return h; }
    int32_t bits() const override { return alpha ? 32 : 24; }
    size_t memory_size() const override { return 0; }

private:
    bool alpha;
    int32_t w, h;
};

// Takes the visible objects and asks each what the tables would. Small pictures: a flare's picture
// costs a pass over every pixel per ray.
class fuzz_renderer_c : public null_renderer_c {
public:
    fuzz_renderer_c() : null_renderer_c({.max_texture_size = 32}) { set_screen_size(320, 240); }
    std::unique_ptr<texture_c> create_texture(const char*, const image_c& image, bool, bool, bool) override
    {
        return std::make_unique<fuzz_texture_c>(image);
    }
    void add_visible(object_c* object) override
    {
        (void)object->min_depth();
        (void)object->sort_depth();
        if (object->has_opaque())
            object->draw_opaque(*this);
        if (object->has_translucent())
            object->draw_translucent(*this);
        object->draw_bounds(*this, color_c{});
    }
};

// The object prepared in front of, beside and behind a camera, with and without fog (whose two
// distances are equal once), then dumped and copied.
inline void exercise(object_c& object, fuzz_renderer_c& renderer)
{
    scene_c scene("fuzz");
    camera_c camera("camera");
    const vec3_c places[] = {{0, 0, 10}, {3, 1, 40}, {0, 0, -5}, {0, 0, 0.2f}};
    for (int fog = 0; fog < 3; ++fog) {
        if (fog > 0) {
            scene.fog = std::make_unique<fog_c>();
            scene.fog->min_distance = 5.0f;
            scene.fog->max_distance = fog == 1 ? 30.0f : 5.0f;
            scene.fog->max_amount = 1.0f;
        }
        for (const vec3_c& place : places) {
            object.position = place;
            camera.transform();
            camera.set_projection(renderer);
            object.transform(nullptr);
            object.prepare(renderer, scene, camera, 0.0f, 0);
        }
    }
    std::ostringstream dump;
    object.dump_info(dump);
    (void)object.clone();
}

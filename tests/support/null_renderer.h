// A renderer without a graphics library: every slot does nothing. Its users differ only in the largest
// texture it claims, its depth scale, and whether an upload makes a 1 × 1 stand-in or no texture.
#pragma once

#include "render/renderer.h"
#include "render/texture.h"

#include <cstdint>
#include <memory>

// What an upload makes when the texture cache is to work: a texture with no pixels behind it.
class stand_in_texture_c : public texture_c {
public:
    void bind() const override {}
    bool has_alpha() const override { return false; }
    int32_t width() const override { return 1; }
    int32_t height() const override { return 1; }
    int32_t bits() const override { return 24; }
    size_t memory_size() const override { return 3; }
};

struct null_renderer_options_s {
    int32_t max_texture_size = 256;
    float depth_scale = 1.0f;
    bool stand_in_textures = false;  // uploads make a stand_in_texture_c; otherwise no texture at all
};

class null_renderer_c : public renderer_c {
public:
    explicit null_renderer_c(const null_renderer_options_s& options_ = {}) : options(options_) {}
    // The cache goes with the renderer, as a real one's does, so that no test warns of what it left there.
    ~null_renderer_c() override { free_cache(); }

    std::unique_ptr<texture_c> create_texture(const char*, const image_c&, bool, bool, bool) override
    {
        if (!options.stand_in_textures)
            return nullptr;
        return std::make_unique<stand_in_texture_c>();
    }
    void resize_screen(int32_t, int32_t) override {}
    void set_scissor(int32_t, int32_t, int32_t, int32_t) override {}
    void set_viewport(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t max_texture_size() const override { return options.max_texture_size; }
    void clear(const color_c&, bool, bool, bool) override {}
    void begin_scene(scene_c*, camera_c*) override {}
    void add_visible(object_c*) override {}
    void end_frame() override {}
    void set_camera(scene_c*, camera_c*, float, float) override {}
    float depth_scale() const override { return options.depth_scale; }
    void read_depth(int32_t, int32_t, int32_t, int32_t, float*) override {}

    const null_renderer_options_s options;
};

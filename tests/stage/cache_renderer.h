// A renderer without a graphics library whose texture cache works: every upload is a 1 × 1 stand-in,
// so loaders that ask for pictures and flares can be followed through their cache keys.
#pragma once

#include "render/texture.h"
#include "tests/assets/recording_renderer.h"

#include <memory>

class texture_stub_c : public texture_c {
public:
    void bind() const override {}
    bool has_alpha() const override { return false; }
    int32_t width() const override { return 1; }
    int32_t height() const override { return 1; }
    int32_t bits() const override { return 24; }
    size_t memory_size() const override { return 3; }
};

class cache_renderer_c : public recording_renderer_c {
public:
    std::unique_ptr<texture_c> create_texture(const char*, const image_c&, bool, bool, bool) override
    {
        return std::make_unique<texture_stub_c>();
    }
};

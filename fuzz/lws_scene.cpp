// LightWave scenes ("LWSC") through their reader, with an object loader that makes plain objects and
// flare pictures from a texture cache of small stub textures; then a few frames of the scene pass
// through a renderer without a graphics library, and the scene's dump.
#include "assets/import_lws.h"
#include "fshell/fsfile.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"
#include "render/renderer.h"
#include "scene/object_loader.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

namespace {

class stub_texture_c : public texture_c {
public:
    void bind() const override {}
    bool has_alpha() const override { return false; }
    int32_t width() const override { return 1; }
    int32_t height() const override { return 1; }
    int32_t bits() const override { return 24; }
    size_t memory_size() const override { return 3; }
};

// Draws nothing. Its textures are at most 16 pixels, so that flare pictures are quick to make.
class stub_renderer_c : public renderer_c {
public:
    stub_renderer_c() { set_screen_size(320, 240); }
    ~stub_renderer_c() override { free_cache(); }
    std::unique_ptr<texture_c> create_texture(const char*, const image_c&, bool, bool, bool) override
    {
        return std::make_unique<stub_texture_c>();
    }
    void resize_screen(int32_t, int32_t) override {}
    void set_scissor(int32_t, int32_t, int32_t, int32_t) override {}
    void set_viewport(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t max_texture_size() const override { return 16; }
    void clear(const color_c&, bool, bool, bool) override {}
    void begin_scene(scene_c*, camera_c*) override {}
    void add_visible(object_c*) override {}
    void end_frame() override {}
    void set_camera(scene_c*, camera_c*, float, float) override {}
    float depth_scale() const override { return 1.0f; }
    void read_depth(int32_t, int32_t, int32_t, int32_t, float*) override {}
};

class plain_loader_c : public object_loader_i {
public:
    std::unique_ptr<object_c> load_object(const char* name, const char*, renderer_c&) override
    {
        return std::make_unique<object_c>(name);
    }
    void include(scene_c&, const char*, renderer_c&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const memory_access_c access(data, size);
    stub_renderer_c renderer;
    run_fuzz_case([&renderer, data, size] {
        scene_c scene("fuzz.lws");
        plain_loader_c loader;
        if (!import_lws_c::read(scene, "fuzz.lws", data, size, loader, renderer, &renderer))
            return;
        scene.finish_load();
        for (int frame = 0; frame < 4; ++frame)
            scene.render(renderer, nullptr, 0.5f * frame);
        std::ostringstream dump;
        scene.dump_info(dump);
    });
    return 0;
}

// kesto-inspect object SOURCE FILE: loads FILE from SOURCE through the object loader chain, as a scene
// script's "LoadObject" does, with the pictures in the texture cache of a renderer on an offscreen
// surface, and prints the info dump of what it made.
#include "scene/object.h"
#include "core/printable.h"
#include "fshell/source.h"
#include "render/windowed_gl_renderer.h"
#include "stage/stage_loader.h"
#include "tools/kesto-inspect/inspect_command.h"
#include "tools/kesto-inspect/offscreen_surface.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr const char* usage_text = "SOURCE FILE";

int run(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kesto-inspect object %s\n", usage_text);
        return 2;
    }
    const std::unique_ptr<offscreen_window_c> window = make_offscreen_surface();
    if (!window) {
        std::fprintf(stderr, "kesto-inspect: SDL's offscreen video driver cannot start\n");
        return 1;
    }
    const source_c source(argv[0]);
    windowed_gl_renderer_c renderer(window.get(), render_config_c{}, 0, 24, 0);
    // The object goes before the renderer, which frees the textures it holds.
    const std::unique_ptr<object_c> object = load_object(argv[1], argv[1], renderer);
    // Names in the dump come from files: their control characters never reach the terminal.
    printable_stream_c out(std::cout);
    object->dump_info(out);
    return 0;
}

const inspect_command_c command("object", usage_text, run);

}  // namespace

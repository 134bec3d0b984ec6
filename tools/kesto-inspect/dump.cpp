// kesto-inspect dump SOURCE SCRIPT: runs a demo script's loading phase headless (an offscreen surface
// for the renderer, nothing drawn or played) and prints the demo's diagnostic dump.
#include "core/printable.h"
#include "demo/demo.h"
#include "fshell/source.h"
#include "platform/installed_loopback.h"
#include "platform/sdl_clock.h"
#include "stage/demo_object_types.h"
#include "tools/kesto-inspect/inspect_command.h"
#include "tools/kesto-inspect/offscreen_surface.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr const char* usage_text = "SOURCE SCRIPT";

int run(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kesto-inspect dump %s\n", usage_text);
        return 2;
    }
    // The script and every file it names are read from the source by the names they have inside it.
    const source_c source(argv[0]);
    // Sound objects open a mixer that plays nowhere, so no sound card is needed.
    const installed_loopback_c audio;
    // The renderer is made on an offscreen surface, so that its report and its textures are in the
    // dump; where none can be had, renderer objects are made without one and dump nothing.
    const std::unique_ptr<offscreen_window_c> window = make_offscreen_surface();
    sdl_clock_c clock;
    // Renderers without a size of their own draw at the surface's own size.
    const auto types = demo_object_types();
    const demo_c demo(window.get(), argv[1], clock, types);
    // Names in the dump come from files: their control characters never reach the terminal.
    printable_stream_c out(std::cout);
    demo.dump(out);
    return 0;
}

const inspect_command_c command("dump", usage_text, run);

}  // namespace

// kesto-inspect dump SOURCE SCRIPT: runs a demo script's loading phase headless (an offscreen surface
// for the renderer, nothing drawn or played) and prints the demo's diagnostic dump.
#include "demo/demo.h"
#include "fshell/source.h"
#include "platform/offscreen_window.h"
#include "platform/openal_platform.h"
#include "platform/sdl_clock.h"
#include "platform/sdl_video.h"
#include "stage/demo_object_types.h"
#include "tools/kesto-inspect/inspect_command.h"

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
    openal_loopback_c audio;
    set_audio_platform(&audio);
    // The renderer is made on an offscreen surface, so that its report and its textures are in the
    // dump; where none can be had, renderer objects are made without one and dump nothing.
    // SDL's video stays up until the process ends, as the GL driver's own allocations need.
    static const sdl_video_c* const video = new sdl_video_c("offscreen");
    std::unique_ptr<offscreen_window_c> window;
    if (video->ok())
        window = std::make_unique<offscreen_window_c>(640, 480);
    sdl_clock_c clock;
    // Renderers without a size of their own draw at the surface's own size.
    const auto types = demo_object_types();
    const demo_c demo(window.get(), argv[1], clock, types);
    demo.dump(std::cout);
    return 0;
}

const inspect_command_c command("dump", usage_text, run);

} // namespace

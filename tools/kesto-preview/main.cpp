// kesto-preview [--size WxH] SOURCE SCRIPT
#include "core/error.h"
#include "platform/inotify_watcher.h"
#include "platform/openal_platform.h"
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"
#include "stage/demo_object_types.h"
#include "tools/kesto-preview/preview.h"
#include "tools/program_info.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* usage_text = "usage: kesto-preview [--size WxH] SOURCE SCRIPT\n"
                                   "       kesto-preview --help | --version\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const int answered = answer_help_or_version(argc, argv, "kesto-preview", usage_text); answered >= 0)
        return answered;
    preview_options_s options;
    std::string error;
    if (!parse_preview_options(argc - 1, argv + 1, options, error)) {
        std::fprintf(stderr, "kesto-preview: %s\n", error.c_str());
        return bad_usage(usage_text);
    }
    // Reports go to standard error; a fatal one is caught where the preview loads or plays.
    set_warning_output(nullptr, stderr, nullptr);
    set_error_output(nullptr, stderr, nullptr);
    set_preview_fatal_handler();

    // SDL's video stays up until the process ends, as in the other tools: the GL driver keeps
    // allocations of its own until then.
    static const sdl_video_c* const video = new sdl_video_c();
    if (!video->ok()) {
        std::fprintf(stderr, "kesto-preview: SDL's video cannot start\n");
        return 1;
    }
    // The demo mixes on the loopback device, in step with its clock; the mix goes to the system's output.
    openal_loopback_c mixer;
    set_audio_platform(&mixer);
    system_output_c output;
    preview_sound_c sound(mixer, output);
    // Renderers without a size of their own draw at the window's size.
    const auto types = demo_object_types();
    preview_c preview(options, types, sound);
    std::unique_ptr<inotify_watcher_c> watcher;
    std::error_code failure;
    if (std::filesystem::is_directory(options.source, failure)) {
        watcher = std::make_unique<inotify_watcher_c>(options.source);
        if (!watcher->ok())
            std::fprintf(stderr, "kesto-preview: cannot watch %s for changes; R reloads\n", options.source.c_str());
        preview.watch(watcher.get());
    }
    int code = 1;
    {
        sdl_window_c window(options.script.c_str(), preview, options.width, options.height);
        try {
            if (!window.create()) {
                std::fprintf(stderr, "kesto-preview: cannot create a window\n");
                set_audio_platform(nullptr);
                return 1;
            }
            // Without a first good load there is nothing to show; the report is on standard error.
            if (!preview.loaded()) {
                window.destroy();
                code = 1;
            } else {
                window.show();
                code = window.pump();
            }
        } catch (const preview_fatal_s&) {
            // A fatal report outside loading and playing ends the tool; it is printed as the process ends.
            code = 1;
        }
    }
    set_audio_platform(nullptr);
    return code;
}

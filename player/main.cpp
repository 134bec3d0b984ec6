// kesto-demo [--window] [--size WxH] [--no-dialog] [ARCHIVE], the player: the setup dialog, the
// settings, the archive, the main window and its frame pump. It reads no environment of its own.
#include "app/app_settings.h"
#include "app/setup_dialog.h"
#include "core/error.h"
#include "demo/demo.h"
#include "fshell/qar.h"
#include "platform/gtk_setup_dialog.h"
#include "platform/openal_platform.h"
#include "platform/process_priority.h"
#include "platform/sdl_clock.h"
#include "platform/sdl_message_box.h"
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"
#include "platform/user_settings_file.h"
#include "render/gl_display_config.h"
#include "stage/demo_object_types.h"
#include "tools/option_values.h"
#include "tools/program_info.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr const char* usage_text =
    "usage: kesto-demo [--window] [--size WxH] [--no-dialog] [ARCHIVE]\n"
    "       kesto-demo --help | --version\n"
    "Plays the show in ARCHIVE; without one, kesto-demo.qar in the working directory, else the\n"
    "installed show.\n"
    "  --window      play in a window instead of full screen\n"
    "  --size WxH    the window's size (plays in a window; default: the display mode chosen in the\n"
    "                setup dialog, 640x480 for \"Current\")\n"
    "  --no-dialog   take the saved choices without showing the setup dialog\n";

constexpr int32_t default_window_width = 640;
constexpr int32_t default_window_height = 480;

struct player_options_s {
    std::string archive;  // empty: the default
    bool windowed = false;
    int32_t width = 0;  // 0: not given
    int32_t height = 0;
    bool dialog = true;
};

// False, with `error` set, for bad usage.
bool parse_player_options(int argc, char** argv, player_options_s& options, std::string& error)
{
    bool positional_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (positional_only || arg.size() < 2 || arg[0] != '-') {
            if (!options.archive.empty()) {
                error = "only one ARCHIVE is played";
                return false;
            }
            options.archive = arg;
        } else if (arg == "--") {
            positional_only = true;
        } else if (arg == "--window") {
            options.windowed = true;
        } else if (arg == "--no-dialog") {
            options.dialog = false;
        } else if (arg == "--size") {
            if (i + 1 >= argc || !read_size(argv[++i], options.width, options.height)) {
                error = "--size takes WIDTHxHEIGHT, each from 1 to 16384";
                return false;
            }
            options.windowed = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

// The archive played when none is named: the one in the working directory, else the show installed
// beside the program (share/kesto-demo/ next to its bin/). When neither is there the working
// directory's name stays, so that the report names the file the user is expected to provide.
std::string default_archive()
{
    const char* const local = "kesto-demo.qar";
    std::error_code failure;
    if (std::filesystem::exists(local, failure))
        return local;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure)
        return local;
    const std::filesystem::path installed = program.parent_path() / KESTO_SHOW_FROM_BIN / local;
    return std::filesystem::exists(installed, failure) ? installed.string() : local;
}

// What the main window does when it is created and destroyed and in each frame: it owns the demo.
class player_c : public window_client_i {
public:
    // Renderers without a size of their own take the display mode chosen in the dialog.
    player_c(settings_file_i& settings_, const gl_display_config_c& display)
        : settings(settings_), types(demo_object_types(display))
    {
    }
    // Renderers without a size of their own draw at the window's size.
    explicit player_c(settings_file_i& settings_) : settings(settings_), types(demo_object_types()) {}

    void on_create(sdl_window_c& window) override
    {
        // The switches are read again: the saved choices are the ones that count.
        const app_switches_s switches = read_switches(settings);
        demo = std::make_unique<demo_c>(&window, demo_script_name(switches), clock, types);
    }
    void on_destroy() override { demo.reset(); }
    bool on_frame() override { return demo->frame(); }

private:
    settings_file_i& settings;
    const std::array<object_type_s, 2> types;
    sdl_clock_c clock;
    std::unique_ptr<demo_c> demo;
};

}  // namespace

int main(int argc, char** argv)
{
    if (const int answered = answer_help_or_version(argc, argv, "kesto-demo", usage_text); answered >= 0)
        return answered;
    player_options_s options;
    std::string usage_error;
    if (!parse_player_options(argc, argv, options, usage_error)) {
        std::fprintf(stderr, "kesto-demo: %s\n", usage_error.c_str());
        return bad_usage(usage_text);
    }

    sdl_message_box_c boxes;
    set_warning_output(nullptr, nullptr, &boxes);
    set_error_output(nullptr, nullptr, &boxes);
    const error_c application(application_name, error_oom_context);

    // The display modes come from SDL's video, which the main window needs later as well.
    sdl_video_c video;
    user_settings_file_c settings;
    gl_display_config_c config;
    config.read(settings, application_name);
    app_switches_s switches = read_switches(settings);

    // Without the dialog the saved choices stand as they are, and nothing is written.
    if (options.dialog) {
        setup_dialog_c dialog(&config, &switches.sound_fx, &switches.benchmark_mode,
                              video.ok() ? sdl_display_modes() : std::vector<display_mode_s>{});
        switch (run_gtk_setup_dialog(dialog)) {
        case setup_failed: application.fatal("Unable to open dialog box!");
        case setup_cancelled: return 0;
        case setup_run: break;
        }
        if (!config.write(settings, application_name) || !write_switches(settings, switches))
            application.warning("Cannot write to registry!");
    }

    const qar_c archive(options.archive.empty() ? default_archive().c_str() : options.archive.c_str());
    // SDL's video stands for the window class: without it no window can be made.
    if (!video.ok())
        application.fatal("Unable to register window class!");
    // The sound device a "DSOUND_AUDIO" object opens: the system's default output.
    openal_platform_c audio;
    set_audio_platform(&audio);
    // In a window the display mode chosen in the dialog is only the window's first size.
    if (options.windowed && options.width == 0) {
        options.width = config.width > 0 ? config.width : default_window_width;
        options.height = config.height > 0 ? config.height : default_window_height;
    }
    player_c player = options.windowed ? player_c(settings) : player_c(settings, config);
    sdl_window_c window = options.windowed ? sdl_window_c(application_name, player, options.width, options.height)
                                           : sdl_window_c(application_name, player);
    if (!window.create())
        return 0;
    window.show();
    raise_process_priority();
    return window.pump();
}

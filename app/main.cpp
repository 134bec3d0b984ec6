// kesto-demo, the player: the setup dialog, the settings, the archive, the main window and its frame
// pump. It reads no command line and no environment of its own.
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

#include <array>
#include <memory>

namespace {

// What the main window does when it is created and destroyed and in each frame: it owns the demo.
class player_c : public window_client_i {
public:
    // Renderers without a size of their own take the display mode chosen in the dialog.
    player_c(settings_file_i& settings_, const gl_display_config_c& display)
        : settings(settings_), types(demo_object_types(display))
    {
    }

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

} // namespace

int main()
{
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

    setup_dialog_c dialog(&config, &switches.sound_fx, &switches.benchmark_mode,
                          video.ok() ? sdl_display_modes() : std::vector<display_mode_s>{});
    switch (run_gtk_setup_dialog(dialog)) {
    case setup_failed:
        application.fatal("Unable to open dialog box!");
    case setup_cancelled:
        return 0;
    case setup_run:
        break;
    }
    if (!config.write(settings, application_name) || !write_switches(settings, switches))
        application.warning("Cannot write to registry!");

    const qar_c archive("kesto-demo.qar");
    // SDL's video stands for the window class: without it no window can be made.
    if (!video.ok())
        application.fatal("Unable to register window class!");
    // The sound device a "DSOUND_AUDIO" object opens: the system's default output.
    openal_platform_c audio;
    set_audio_platform(&audio);
    player_c player(settings, config);
    sdl_window_c window(application_name, player);
    if (!window.create())
        return 0;
    window.show();
    raise_process_priority();
    return window.pump();
}

// kesto-preview: a demo in a window with keys to pause, seek, restart and reload, and a title that
// tells the time. Every load plays from a fresh copy of the source; a load that ends in a fatal
// report leaves the last good copy playing at the same time, with the report in the title. The sound
// follows the demo's clock (see preview_sound.h).
#pragma once

#include "demo/demo.h"
#include "fshell/source.h"
#include "platform/inotify_watcher.h"
#include "platform/sdl_window.h"
#include "tools/kesto-preview/preview_clock.h"
#include "tools/kesto-preview/preview_sound.h"
#include "tools/kesto-preview/source_copy.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct preview_options_s {
    int32_t width = 640;
    int32_t height = 480;
    std::string source;
    std::string script;
};

// Reads the command line; false, with the reason in `error`, when it is not one the tool takes.
bool parse_preview_options(int argc, char** argv, preview_options_s& options, std::string& error);

// The title's text: "SCRIPT — 12.34 s — playing — 60 fps", the last report after another dash. The
// state is "playing", "paused", or "seeking" while a seek catches up.
std::string preview_title(const std::string& script, double seconds, const char* state, int fps,
                          const std::string& report);

class preview_c : public window_client_i {
public:
    // The fatal handler must throw while the preview lives (see set_preview_fatal_handler).
    preview_c(const preview_options_s& options, std::span<const object_type_s> types, preview_sound_c& sound);
    ~preview_c() override;

    void on_create(sdl_window_c& window) override;
    void on_destroy() override;
    bool on_frame() override;
    void on_key(window_key_e key) override;

    // Copies the source anew and plays it from `seconds`; the last good copy stays when that fails.
    void reload(double seconds);
    // The demo from its start, caught up to `seconds` without being shown.
    void seek(double seconds);
    double seconds();
    // Saved changes `watcher` sees reload the demo once they have settled.
    void watch(inotify_watcher_c* changes) { watcher = changes; }
    // Whether a good demo was ever loaded.
    bool loaded() const { return good != nullptr; }
    // Whether a load ended in a fatal report since the last good one (the first load included).
    bool failed() const { return !report.empty(); }

private:
    // Builds the demo on `copy` and catches up to `ms`; false, with the report kept, on a fatal report.
    bool load(const source_copy_c& copy, uint32_t ms);
    // Catches the demo, caught up to `from` and not run since, up to `ms`; false on a fatal report.
    bool catch_up_from(uint32_t from, uint32_t ms);
    // Keeps the fatal report being thrown, drops the demo and holds the clock at `ms`; false.
    bool drop_demo(uint32_t ms);
    // Rewrites the title when `now` or once its period has passed; `state` overrides playing or paused.
    void show_title(bool now, const char* state = nullptr);

    preview_options_s options;
    std::span<const object_type_s> types;
    sdl_window_c* window = nullptr;
    preview_clock_c clock;
    preview_sound_c& sound;
    std::unique_ptr<source_copy_c> good;  // the copy the demo plays from
    std::unique_ptr<source_c> source;
    std::unique_ptr<demo_c> demo;
    inotify_watcher_c* watcher = nullptr;
    bool change_pending = false;
    std::chrono::steady_clock::time_point changed_at;
    bool playing = true;
    bool ended = false;
    // Where the last catch-up left the demo while no frame has run since.
    std::optional<uint32_t> caught_up_to;
    std::string report;
    int frames_shown = 0;
    int fps = 0;
    std::chrono::steady_clock::time_point title_at;
};

// Makes a fatal report throw, so that the preview survives it; the report is taken from the
// reporting layer where it is caught.
void set_preview_fatal_handler();
// The thrown report.
struct preview_fatal_s {};

// What the setup dialog does, apart from showing itself: the display-mode list, the entry chosen at
// start, and the choices "Run Demo" stores. The platform's dialog shows it and reports the clicks.
#pragma once

#include "app/display_mode.h"
#include "render/gl_display_config.h"

#include <cstdint>
#include <string>
#include <vector>

class setup_dialog_c {
public:
    struct entry_s {
        std::string text;
        uint32_t data;  // the packed mode; 0 for "Current"
    };

    // Initialisation: lists "Current" and every mode of more than 8 colour bits, sorted by width, height
    // and bits (twins that differ only in what the list does not show stay), selects the entry nearest
    // the configuration and ticks the switches.
    setup_dialog_c(gl_display_config_c* config, bool* sound_fx, bool* benchmark_mode,
                   const std::vector<display_mode_s>& system_modes);

    const std::vector<entry_s>& entries() const { return list; }
    int initial_selection() const { return nearest; }
    bool sound_fx_ticked() const { return *sound_fx; }
    bool benchmark_mode_ticked() const { return *benchmark_mode; }

    // "Run Demo": the selected entry (-1 when none) gives width, height and colour bits, the depth bits
    // stay; the boxes become the switches.
    void run_demo(int selection, bool sound_fx_box, bool benchmark_mode_box);

private:
    gl_display_config_c* config;
    bool* sound_fx;
    bool* benchmark_mode;
    std::vector<entry_s> list;
    int nearest = 0;
};

// The dialog's results: it could not be shown, it was cancelled or closed, "Run Demo" was pressed.
enum setup_result_e : int { setup_failed = -1, setup_cancelled = 0, setup_run = 1 };

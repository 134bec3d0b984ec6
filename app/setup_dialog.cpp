/*
 * Turns the system's modes into the dialog's list and carries the user's choices back to the
 * caller's variables. The constructor filters, sorts and packs the modes, then looks for the entry
 * closest to the configuration; run_demo unpacks the chosen entry into that same configuration.
 * The configuration and the switches are reached through pointers, so they must outlive this
 * object.
 */
#include "app/setup_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The three differences count alike. They are taken in 64 bits, so extreme values cannot overflow.
int64_t distance(const display_mode_s& mode, const gl_display_config_c& config)
{
    return std::llabs(int64_t{mode.bits} - config.color_bits) + std::llabs(int64_t{mode.width} - config.width) +
           std::llabs(int64_t{mode.height} - config.height);
}

}  // namespace

setup_dialog_c::setup_dialog_c(gl_display_config_c* config_, bool* sound_fx_, bool* benchmark_mode_,
                               const std::vector<display_mode_s>& system_modes)
    : config(config_), sound_fx(sound_fx_), benchmark_mode(benchmark_mode_)
{
    // Modes beyond what the packed form holds cannot be told apart in the list, so they are left out.
    std::vector<display_mode_s> modes;
    for (const display_mode_s& mode : system_modes)
        if (mode.bits > 8 && packable(mode))
            modes.push_back(mode);
    // Modes equal in all three numbers stay in the order the system gave them.
    std::stable_sort(modes.begin(), modes.end(), [](const display_mode_s& a, const display_mode_s& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.bits < b.bits;
    });

    // "Current" has to be entry 0: nearest starts at 0 and the search below takes this entry as
    // its first best.
    list.push_back({"Current", 0});
    for (const display_mode_s& mode : modes) {
        char text[40];
        std::snprintf(text, sizeof text, "%dx%dx%d", mode.width, mode.height, mode.bits);
        list.push_back({text, pack_display_mode(mode)});
    }

    int64_t best = distance(unpack_display_mode(list[0].data), *config);
    for (size_t i = 1; i < list.size(); ++i) {
        const int64_t d = distance(unpack_display_mode(list[i].data), *config);
        // On a tie the earlier entry wins. "Current" unpacks to 0x0x0, so for a configuration of
        // 640x480x16 its distance is 1136, and a listed 640x480x16 beats it with 0.
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
}

void setup_dialog_c::run_demo(int selection, bool sound_fx_box, bool benchmark_mode_box)
{
    // Without a valid selection the configuration keeps its mode, while the switches are still
    // stored. Choosing "Current" writes zeros to all three fields.
    if (selection >= 0 && static_cast<size_t>(selection) < list.size()) {
        const display_mode_s mode = unpack_display_mode(list[static_cast<size_t>(selection)].data);
        config->width = mode.width;
        config->height = mode.height;
        config->color_bits = mode.bits;
    }
    *sound_fx = sound_fx_box;
    *benchmark_mode = benchmark_mode_box;
}

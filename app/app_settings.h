// The player's own settings: its name, the two switches of the setup dialog and the demo script they
// choose. They live in the settings store under "Software\Brannix\Kesto Demo".
#pragma once

#include "core/settings_file.h"

constexpr const char* application_name = "Kesto Demo";

struct app_switches_s {
    bool sound_fx = true;
    bool benchmark_mode = false;
};

// Reads both switches; one that is missing, or not a 32-bit integer, keeps its default.
app_switches_s read_switches(settings_file_i& root);
// Writes both as 0 or 1; false when the key cannot be created or a value cannot be written.
bool write_switches(settings_file_i& root, const app_switches_s& switches);

// The archive member the switches choose: "kesto-demo.dem", "kesto-demo-sfx.dem",
// "kesto-demo-fps.dem" or "kesto-demo-sfx-fps.dem".
const char* demo_script_name(const app_switches_s& switches);

/*
 * Moves the two switches between a struct and one registry key under the root the caller passes
 * in, and turns the pair into a script name. Reading starts from the struct's defaults and
 * replaces a value just when its read succeeds.
 */
#include "app/app_settings.h"

#include "core/registry.h"

namespace {

constexpr const char* settings_key = "Software\\Brannix\\Kesto Demo";

}  // namespace

app_switches_s read_switches(settings_file_i& root)
{
    app_switches_s switches;
    const iregistry_c key(root, settings_key);
    bool value = false;
    if (key.read_bool("SoundFX", value))
        switches.sound_fx = value;
    if (key.read_bool("BenchmarkMode", value))
        switches.benchmark_mode = value;
    return switches;
}

bool write_switches(settings_file_i& root, const app_switches_s& switches)
{
    oregistry_c key(root, settings_key);
    // The second value is not tried when the first fails, and a failure of the second leaves the
    // first already written.
    return key.write_dword("SoundFX", switches.sound_fx ? 1 : 0) &&
           key.write_dword("BenchmarkMode", switches.benchmark_mode ? 1 : 0);
}

const char* demo_script_name(const app_switches_s& switches)
{
    if (switches.sound_fx)
        return switches.benchmark_mode ? "kesto-demo-sfx-fps.dem" : "kesto-demo-sfx.dem";
    return switches.benchmark_mode ? "kesto-demo-fps.dem" : "kesto-demo.dem";
}

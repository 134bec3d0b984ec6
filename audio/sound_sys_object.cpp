/*
 * Puts an audio system under a container of script objects that play through it. The factory turns
 * script parameters into flags and an output format, the derived constructor builds the system
 * from them, and the base class owns it from then on. When a child is added, create_child() passes
 * this object along with the child table, so that the new child can reach the system through
 * audio().
 */
#include "audio/sound_sys_object.h"

#include "audio/dsound_system.h"
#include "demo/demo.h"
#include "demo/getcommand.h"

// Only the view of the child table is copied, not its rows, so the table must stay alive for as
// long as children can be added.
sound_sys_object_c::sound_sys_object_c(const char* given_name, std::unique_ptr<audio_system_c> system_,
                                       std::span<const sound_child_type_s> children_)
    : container_object_c(given_name), system(std::move(system_)), children(children_)
{
}

// Left to the base class, the children would be destroyed after the system member, and their
// sources would then outlive what they play through.
sound_sys_object_c::~sound_sys_object_c() { objects.destroy_all(); }

std::unique_ptr<demo_object_c> sound_sys_object_c::create_child(demo_c& demo, const char* child_name, const char* type,
                                                                const getcommand_c& params)
{
    return make_child(children, *this, demo, child_name, type, params);
}

size_t sound_sys_object_c::memory_used() const
{
    return container_object_c::memory_used() + system->wave_memory_used();
}

void sound_sys_object_c::dump(std::ostream& out) const
{
    out << "SOUND_SYS Object \"" << name.c_str() << "\"\nObjects: " << objects.count() << "\n\n";
    system->dump(out);
    objects.dump_each(out);
}

dsound_audio_object_c::dsound_audio_object_c(const char* given_name, window_handle_t window, int32_t channels,
                                             int32_t frequency, int32_t bits, uint32_t flags,
                                             std::span<const sound_child_type_s> children)
    : sound_sys_object_c(given_name, std::make_unique<dsound_system_c>(window, channels, frequency, bits, flags),
                         children)
{
}

std::unique_ptr<demo_object_c> make_dsound_audio_object(demo_c& demo, const char* name, const getcommand_c& params,
                                                        std::span<const sound_child_type_s> children)
{
    // Each switch is off unless given, and a nonzero value of either sign turns it on: CACHE=1
    // with CTRL3D=1 gives audio_wave_cache | audio_control_3d.
    uint32_t flags = 0;
    if (params.get_int("WAVE_CACHE", "CACHE", 0) != 0)
        flags |= audio_wave_cache;
    if (params.get_int("CONTROL_VOLUME", "CTRLVOL", 0) != 0)
        flags |= audio_control_volume;
    if (params.get_int("CONTROL_3D_PARAMETERS", "CTRL3D", 0) != 0)
        flags |= audio_control_3d;
    // The default format, 2 channels at 22050 Hz and 16 bits, comes to 88200 bytes per second.
    return std::make_unique<dsound_audio_object_c>(name, demo.window(), params.get_int("CHANNELS", "CH", 2),
                                                   params.get_int("FREQUENCY", "FREQ", 22050),
                                                   params.get_int("BITS", 16), flags, children);
}

object_type_s dsound_audio_type(std::span<const sound_child_type_s> children)
{
    // The span is captured by value because the function outlives this call; the rows it points to
    // are not copied.
    return {"DSOUND_AUDIO", [children](demo_c& demo, const char* name, const getcommand_c& params) {
                return make_dsound_audio_object(demo, name, params, children);
            }};
}

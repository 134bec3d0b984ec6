// The sound side of a demo: one top-level object that owns the audio system and, as a container, the
// sound objects that play through it (the types of the child table its program hands in, "MP3_STREAM"
// among them). "DSOUND_AUDIO" makes it on the sound device.
#pragma once

#include "audio/audio_system.h"
#include "demo/child_type.h"
#include "demo/container_object.h"
#include "demo/object_type.h"
#include "demo/window_handle.h"

#include <memory>
#include <span>

class sound_sys_object_c;
using sound_child_type_s = child_type_s<sound_sys_object_c>;

class sound_sys_object_c : public container_object_c {
public:
    class mp3_stream_object_c;
    // Defined above the scenes it reads, where the folder order allows it.
    class audio_env_object_c;

    // `children` are the types its "AddObject" can make.
    sound_sys_object_c(const char* name, std::unique_ptr<audio_system_c> system,
                       std::span<const sound_child_type_s> children);
    // The children go first, so every source and stream is gone before the system.
    ~sound_sys_object_c() override;

    size_t memory_used() const override;
    void dump(std::ostream& out) const override;

    // The system its children play through.
    audio_system_c& audio() const { return *system; }

protected:
    std::unique_ptr<demo_object_c> create_child(demo_c& demo, const char* name, const char* type,
                                                const getcommand_c& params) override;

    const std::unique_ptr<audio_system_c> system;

private:
    std::span<const sound_child_type_s> children;
};

class dsound_audio_object_c : public sound_sys_object_c {
public:
    // `flags` are the audio_system_flags_e of the script's switches.
    dsound_audio_object_c(const char* name, window_handle_t window, int32_t channels, int32_t frequency, int32_t bits,
                          uint32_t flags, std::span<const sound_child_type_s> children);
};

// "AddObject NAME DSOUND_AUDIO [CHANNELS|CH=2] [FREQUENCY|FREQ=22050] [BITS=16] [WAVE_CACHE|CACHE=0]
// [CONTROL_VOLUME|CTRLVOL=0] [CONTROL_3D_PARAMETERS|CTRL3D=0]" on the demo's main window.
std::unique_ptr<demo_object_c> make_dsound_audio_object(demo_c& demo, const char* name, const getcommand_c& params,
                                                        std::span<const sound_child_type_s> children);
// The "DSOUND_AUDIO" row of a program's type table; `children` must outlive the demo.
object_type_s dsound_audio_type(std::span<const sound_child_type_s> children);

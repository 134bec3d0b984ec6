// What an audio environment runs on its own timeline besides its sounds: named processes, of which
// the volume fade is the one kind.
#pragma once

#include "core/dl_list.h"

#include <ostream>

class audio_env_c;

class audio_process_c : public virtual_dl_item_c<audio_process_c> {
public:
    explicit audio_process_c(const char* given_name) : virtual_dl_item_c(given_name) {}

    // Runs the process at `time` seconds of environment time.
    virtual void update(float time) = 0;
    // "PROCESS" and the name.
    virtual void dump(std::ostream& out) const;
};

// Moves the master volume from `start_volume` at `start` to `end_volume` at `end` (decibels, seconds).
// Outside that span it sets nothing, so the volume stays where the last frame inside left it.
class volume_fade_c : public audio_process_c {
public:
    volume_fade_c(const char* name, const audio_env_c& environment, float start, float end, float start_volume,
                  float end_volume);

    void update(float time) override;
    void dump(std::ostream& out) const override;

    const audio_env_c& environment;
    const float start;
    const float end;
    const float start_volume;
    const float end_volume;
};

/*
 * Fades the master volume in a straight line of decibels over a span of environment time, and
 * prints processes for the dump.
 */
#include "stage/audio_process.h"

#include "audio/audio_system.h"
#include "stage/audio_env.h"

void audio_process_c::dump(std::ostream& out) const { out << "PROCESS \"" << name.c_str() << "\"\n"; }

volume_fade_c::volume_fade_c(const char* given_name, const audio_env_c& environment_, float start_, float end_,
                             float start_volume_, float end_volume_)
    : audio_process_c(given_name), environment(environment_), start(start_), end(end_), start_volume(start_volume_),
      end_volume(end_volume_)
{
}

void volume_fade_c::update(float time)
{
    // A fade of no length would divide by zero, and no x of it lies inside [0, 1].
    if (end == start)
        return;
    // The share of the fade that has passed. From -100 dB at 2 s to 0 dB at 6 s, time 3 gives x =
    // 0.25 and a volume of 0.75 * -100 = -75 dB.
    const float x = (time - start) / (end - start);
    if (x >= 0.0f && x <= 1.0f)
        environment.system.set_volume((1.0f - x) * start_volume + x * end_volume);
}

void volume_fade_c::dump(std::ostream& out) const
{
    out << "VOLUME FADE \"" << name.c_str() << "\"\nStart Time: " << start << " s\nEnd Time: " << end
        << " s\nStart Volume: " << start_volume << " dB\nEnd Volume: " << end_volume << " dB\n";
}

/*
 * Turns frame numbers into sample counts, has the mixer render that much sound for each frame and
 * passes it to a WAV when one is wanted. The format is fixed when the mixer first reports one, and
 * later counts rest on it.
 */
#include "tools/kesto-capture/sound_recorder.h"

sound_recorder_c::sound_recorder_c(openal_loopback_c& mixer_, const std::string& path_, int fps_, int64_t first_frame_)
    : mixer(mixer_), path(path_), fps(fps_), first_frame(first_frame_)
{
}

// Rounds down from time 0, so errors never pile up: at 44100 Hz and 24 fps, frames 0 and 1 get
// 1837 and 1838 samples, together exactly 3675.
int64_t sound_recorder_c::samples_until(int64_t frame) const { return frame * static_cast<int64_t>(frequency) / fps; }

bool sound_recorder_c::record(int64_t frame)
{
    if (channels == 0) {
        if (mixer.channels() == 0 || mixer.frequency() == 0)
            return true;
        channels = mixer.channels();
        frequency = mixer.frequency();
    }
    if (!path.empty() && !wav && frame >= first_frame) {
        wav = std::make_unique<wav_writer_c>(path, channels, frequency);
        // Fills the gap when sound starts late: with first frame 30 and sound from frame 45, at 30
        // fps and 48000 Hz, that is 72000 - 48000 = 24000 samples.
        wav->write_silence(static_cast<uint32_t>(samples_until(frame) - samples_until(first_frame)));
    }
    const auto count = static_cast<uint32_t>(samples_until(frame + 1) - samples_until(frame));
    buffer.resize(static_cast<size_t>(count) * channels);
    // A device of another format, or none any more, leaves silence in the file.
    const bool same_format = mixer.channels() == channels && mixer.frequency() == frequency;
    const bool mixed = same_format && mixer.render(buffer.data(), count);
    if (!wav)
        return true;
    if (mixed)
        wav->write(buffer.data(), count);
    else
        wav->write_silence(count);
    return wav->ok();
}

bool sound_recorder_c::finish(bool& made)
{
    made = wav != nullptr;
    return !wav || wav->finish();
}

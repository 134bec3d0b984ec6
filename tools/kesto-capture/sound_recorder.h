// Mixes a captured demo's sound into a WAV, frame by frame: after frame k the mix of the time from
// k / fps to (k + 1) / fps, the sample counts rounded so that they add up to the exact total.
#pragma once

#include "platform/openal_platform.h"
#include "tools/kesto-capture/wav_writer.h"

#include <memory>
#include <string>
#include <vector>

class sound_recorder_c {
public:
    sound_recorder_c(openal_loopback_c& mixer, const std::string& path, int fps);

    // The mix that follows frame `frame`. The file takes the output format of the first sound object;
    // the time before it is silence. False when the file cannot be written.
    bool record(int64_t frame);
    // Closes the file; false when it could not be written. `made` says whether there was any sound
    // object to give the file its format: without one no file is made.
    bool finish(bool& made);

private:
    // The sample frames from time 0 to frame / fps.
    int64_t samples_until(int64_t frame) const;

    openal_loopback_c& mixer;
    const std::string path;
    const int fps;
    std::unique_ptr<wav_writer_c> wav;
    std::vector<int16_t> buffer;
};

// Mixes a captured demo's sound frame by frame: after frame k the mix of the time from k / fps to
// (k + 1) / fps, the sample counts rounded so that they add up to the exact total. The mix is always
// made, so that music reaches its end and the demo ends at the same frame whatever is written; from
// the first frame written on it goes into a WAV when a file is named, so the WAV of a capture started
// later holds the very samples of the same stretch of a whole one.
#pragma once

#include "platform/openal_platform.h"
#include "tools/kesto-capture/wav_writer.h"

#include <memory>
#include <string>
#include <vector>

class sound_recorder_c {
public:
    // An empty `path` mixes into nothing; the mix of frames before `first_frame` is dropped.
    sound_recorder_c(openal_loopback_c& mixer, const std::string& path, int fps, int64_t first_frame = 0);

    // The mix that follows frame `frame`. The file takes the output format of the first sound object;
    // the time from the first frame to it is silence. False when the file cannot be written.
    bool record(int64_t frame);
    // Closes the file; false when it could not be written. `made` says whether a file was made: not
    // without a name, nor without a sound object to give it its format.
    bool finish(bool& made);

private:
    // The sample frames from time 0 to frame / fps.
    int64_t samples_until(int64_t frame) const;

    openal_loopback_c& mixer;
    const std::string path;
    const int fps;
    const int64_t first_frame;
    // The format of the first sound object; 0 channels before it.
    uint16_t channels = 0;
    uint32_t frequency = 0;
    std::unique_ptr<wav_writer_c> wav;
    std::vector<int16_t> buffer;
};

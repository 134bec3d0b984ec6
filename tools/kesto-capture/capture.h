// kesto-capture: renders a demo offline on an offscreen GL surface, frame k at demo time k / fps,
// and writes the frames as PNG files and, through ffmpeg, as an MP4.
#pragma once

#include <cstdint>
#include <string>

struct capture_options_s {
    int32_t width = 640;  // the virtual desktop
    int32_t height = 480;
    int fps = 30;
    double start = 0.0;        // the demo time of the first frame written
    double seconds = -1.0;     // from the start; negative: until the demo ends
    std::string frames_dir;    // empty: no PNG frames
    std::string wav_file;      // empty: no WAV
    std::string video_file;    // empty: no MP4
    bool profile = false;      // print where the time goes, second by second
    std::string profile_file;  // empty: the profile goes to standard error
    std::string source;
    std::string script;
};

// Reads the command line; false, with the reason in `error`, when it is not one the tool takes.
bool parse_capture_options(int argc, char** argv, capture_options_s& options, std::string& error);

// Runs the capture and returns the exit code: 0 done, 1 failed, 128 + the signal when SIGINT or
// SIGTERM stopped it after a frame (what was captured is finished as after the last frame). A frame or
// load still running half a second after the signal is left: the files are finished as far as they
// got and the process ends there with that code. A fatal report of the engine ends the process
// through the fatal handler.
int run_capture(const capture_options_s& options);

// The number of frames `seconds` hold at `fps`: those whose time k / fps is below `seconds`.
int64_t frames_in(double seconds, int fps);

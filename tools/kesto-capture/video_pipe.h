// An MP4 made by ffmpeg from raw frames piped to it. ffmpeg is started without a shell, and the
// file name reaches it as a file and never as an option or another protocol.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

class video_pipe_c {
public:
    // ffmpeg's path on PATH, or the empty text when it is not installed.
    static std::string find_ffmpeg();

    // Starts ffmpeg for frames of this size; ok() says whether it runs.
    video_pipe_c(const std::string& ffmpeg, const std::string& path, int32_t width, int32_t height, int fps);
    // Ends the input and waits for ffmpeg.
    ~video_pipe_c();
    video_pipe_c(const video_pipe_c&) = delete;
    video_pipe_c& operator=(const video_pipe_c&) = delete;

    bool ok() const { return input >= 0; }
    // One frame of the size given at the start, four bytes a pixel, rows from the top. False once
    // ffmpeg has stopped taking frames.
    bool write(const uint8_t* rgba);
    // Ends the input and waits: true when ffmpeg wrote the file.
    bool finish();

    // Gives the finished video at `path` the sound of `wav` as its sound track (the video is copied,
    // not encoded again); the file is replaced only when that worked.
    static bool add_sound(const std::string& ffmpeg, const std::string& path, const std::string& wav);

    const int32_t width;
    const int32_t height;

private:
    pid_t child = -1;
    int input = -1;
};

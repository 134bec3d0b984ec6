// Writes the captured pictures on a thread of its own, as PNG files and into the video through
// ffmpeg, while the capture makes the next frames. A few pictures wait in a queue of fixed length;
// the capture waits when it is full, so memory stays bounded however slow the encoder.
#pragma once

#include "tools/kesto-capture/capture_profile.h"
#include "tools/kesto-capture/video_pipe.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A picture read back: rows from the top, four bytes a pixel (red, green, blue, alpha).
struct read_picture_s {
    int64_t number = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

class frame_writer_c {
public:
    // Pictures go to `frames_dir` when it is not empty, and into `video_file` through `ffmpeg` when
    // that is not empty; the video takes the size of the first picture. `profile`, when given, is
    // told each picture's encoding time.
    frame_writer_c(const std::string& frames_dir, const std::string& ffmpeg, const std::string& video_file, int fps,
                   capture_profile_c* profile);
    // Writes what waits and stops the thread.
    ~frame_writer_c();
    frame_writer_c(const frame_writer_c&) = delete;
    frame_writer_c& operator=(const frame_writer_c&) = delete;

    // A picture to fill, its memory that of one already written when there is one.
    read_picture_s blank();
    // Queues a picture, waiting while the queue is full. False once a picture could not be written:
    // error() says why, and nothing more is written.
    bool write(read_picture_s&& picture);
    // Writes what waits and stops the thread; false when a picture could not be written. Then the
    // video, when one was made, can be finished.
    bool finish();
    // The first failure, as the capture reports it.
    std::string error() const;
    video_pipe_c* video() const { return video_out.get(); }

private:
    void run();
    // Writes one picture on the writer's thread; false, with the reason in `why`, when it cannot.
    bool write_out(const read_picture_s& picture, std::string& why);

    const std::string frames_dir;
    const std::string ffmpeg;
    const std::string video_file;
    const int fps;
    capture_profile_c* const profile;
    std::unique_ptr<video_pipe_c> video_out;  // the writer's until finish()
    std::vector<uint8_t> fitted;              // the writer's

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<read_picture_s> queue;   // under `lock`
    std::vector<read_picture_s> spare;  // under `lock`
    bool closing = false;               // under `lock`
    bool failed = false;                // under `lock`
    std::string failure;                // under `lock`
    std::thread thread;
};

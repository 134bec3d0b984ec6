// Where a capture's time goes, second by second of the show: a demo maker reads in it which stretch
// is too heavy to draw, and whether the frames wait for the encoder.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

class capture_profile_c {
public:
    // The parts of a frame's time. Those on the capture's own thread add up to its wall time;
    // encoding runs on the writer's thread beside them, and waiting is what it cost the frames.
    enum class part_e {
        frame,     // the engine's frame: the script, animation, and handing the drawing to GL
        drawing,   // GL finishing the picture
        mixing,    // the sound of the frame
        reading,   // reading the picture back
        waiting,   // waiting for the writer to take the picture
        encoding,  // PNG and video encoding of the picture, on the writer's thread
        wall,      // the whole frame on the capture's thread
    };
    static constexpr size_t part_count = 7;

    explicit capture_profile_c(int fps_) : fps(fps_) {}

    // Adds `seconds` to frame `frame`'s second; safe from any thread.
    void add(int64_t frame, part_e part, double seconds);
    // Frame `frame` is done, its whole time `seconds`.
    void frame_done(int64_t frame, double seconds);
    // A header and one line per second of the show with a frame in it, in milliseconds.
    void print(std::FILE* out) const;

    // Seconds since `since`, for timing a part.
    static double seconds_since(std::chrono::steady_clock::time_point since)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

private:
    struct second_s {
        int64_t frames = 0;
        std::array<double, part_count> seconds{};
    };

    const int fps;
    mutable std::mutex lock;
    std::map<int64_t, second_s> seconds;  // by the second of the show
};

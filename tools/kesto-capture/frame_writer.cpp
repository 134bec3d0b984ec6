/*
 * Pictures pass from the capture's thread through a short queue to one writer thread, which saves
 * each as a PNG, feeds it to ffmpeg, or both, and then leaves its memory for blank() to hand out
 * again. One lock guards the queue, the spare pictures and the closing and failure state, and one
 * condition variable wakes both sides. The first failure ends the writer thread and makes later
 * calls of write() return false. Until finish() has joined the thread, the video pipe belongs to
 * the writer, which creates it and feeds it.
 */
#include "tools/kesto-capture/frame_writer.h"

#include "tools/kesto-capture/png_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Pictures waiting for the writer: two keep it busy while the capture draws, and bound the memory.
constexpr size_t queue_length = 2;

// Copies a picture into the video's size: cut on the right and bottom, or padded there with black.
void fit_picture(const read_picture_s& picture, std::vector<uint8_t>& fitted, int32_t fitted_width,
                 int32_t fitted_height)
{
    // The buffer is reused, so zeroing it keeps the previous picture out of the padding. An
    // 800x400 picture in a 640x480 video keeps its left 640 columns and gets 80 black rows below.
    fitted.assign(static_cast<size_t>(fitted_width) * static_cast<size_t>(fitted_height) * 4, 0);
    const int32_t w = std::min(picture.width, fitted_width);
    const int32_t h = std::min(picture.height, fitted_height);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&fitted[static_cast<size_t>(y) * fitted_width * 4],
                    &picture.rgba[static_cast<size_t>(y) * picture.width * 4], static_cast<size_t>(w) * 4);
}

}  // namespace

// The thread is the last member declared, so the lock, the queue and the flags exist before run()
// touches them.
frame_writer_c::frame_writer_c(const std::string& frames_dir_, const std::string& ffmpeg_,
                               const std::string& video_file_, int fps_, capture_profile_c* profile_)
    : frames_dir(frames_dir_), ffmpeg(ffmpeg_), video_file(video_file_), fps(fps_), profile(profile_),
      thread([this] { run(); })
{
}

frame_writer_c::~frame_writer_c() { finish(); }

read_picture_s frame_writer_c::blank()
{
    const std::lock_guard<std::mutex> held(lock);
    if (spare.empty())
        return {};
    read_picture_s picture = std::move(spare.back());
    spare.pop_back();
    return picture;
}

bool frame_writer_c::write(read_picture_s&& picture)
{
    std::unique_lock<std::mutex> held(lock);
    // Failure and closing also end the wait, or a capture blocked on a full queue would never wake
    // once the writer has gone.
    changed.wait(held, [this] { return failed || closing || queue.size() < queue_length; });
    if (failed || closing)
        return false;
    queue.push_back(std::move(picture));
    changed.notify_all();
    return true;
}

bool frame_writer_c::finish()
{
    {
        const std::lock_guard<std::mutex> held(lock);
        closing = true;
        changed.notify_all();
    }
    // A second call, such as the destructor's after an explicit finish(), finds nothing to join
    // and returns the same result.
    if (thread.joinable())
        thread.join();
    const std::lock_guard<std::mutex> held(lock);
    return !failed;
}

std::string frame_writer_c::error() const
{
    const std::lock_guard<std::mutex> held(lock);
    return failure;
}

void frame_writer_c::run()
{
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        changed.wait(held, [this] { return closing || !queue.empty(); });
        // Closing alone does not end the loop: the pictures still queued are written first, and
        // the thread returns once the queue is empty.
        if (queue.empty() || failed)
            return;
        read_picture_s picture = std::move(queue.front());
        queue.pop_front();
        // The place is free before the picture is encoded, so one picture can be in work while two
        // more wait.
        changed.notify_all();
        // Encoding runs without the lock, so write() and blank() need not wait for it.
        held.unlock();
        const auto started = std::chrono::steady_clock::now();
        std::string why;
        const bool written = write_out(picture, why);
        if (profile)
            profile->add(picture.number, capture_profile_c::part_e::encoding,
                         capture_profile_c::seconds_since(started));
        held.lock();
        if (!written) {
            failed = true;
            failure = why;
            queue.clear();
            changed.notify_all();
            return;
        }
        spare.push_back(std::move(picture));
    }
}

bool frame_writer_c::write_out(const read_picture_s& picture, std::string& why)
{
    if (!frames_dir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(picture.number));
        const std::string path = (std::filesystem::path(frames_dir) / name).string();
        std::string error;
        if (!write_png(path, picture.rgba.data(), picture.width, picture.height, error)) {
            why = "cannot write " + path + ": " + error;
            return false;
        }
    }
    if (ffmpeg.empty())
        return true;
    // The pipe is made at the first picture because ffmpeg is told the size when it starts; later
    // pictures of another size are fitted to it.
    if (!video_out)
        video_out = std::make_unique<video_pipe_c>(ffmpeg, video_file, picture.width, picture.height, fps);
    const bool same_size = picture.width == video_out->width && picture.height == video_out->height;
    if (!same_size)
        fit_picture(picture, fitted, video_out->width, video_out->height);
    if (!video_out->write(same_size ? picture.rgba.data() : fitted.data())) {
        why = "ffmpeg stopped taking frames for " + video_file;
        return false;
    }
    return true;
}

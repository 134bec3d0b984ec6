#include "tools/kesto-capture/capture.h"

#include "demo/demo.h"
#include "fshell/source.h"
#include "platform/installed_loopback.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_video.h"
#include "platform/stop_signals.h"
#include "render/gl.h"
#include "stage/demo_object_types.h"
#include "tools/kesto-capture/capture_profile.h"
#include "tools/kesto-capture/fixed_step_clock.h"
#include "tools/kesto-capture/frame_writer.h"
#include "tools/kesto-capture/sound_recorder.h"
#include "tools/kesto-capture/stop_watchdog.h"
#include "tools/kesto-capture/video_pipe.h"
#include "tools/option_values.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool read_seconds(const char* text, double& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end || !(value >= 0.0) || value > 1.0e7)
        return false;
    out = value;
    return true;
}

// One line of progress on a terminal, at most ten times a second; nothing when standard error is
// not a terminal.
class progress_line_c {
public:
    explicit progress_line_c(int64_t total_frames) : total(total_frames), shown(isatty(STDERR_FILENO) != 0) {}
    ~progress_line_c() { clear(); }
    progress_line_c(const progress_line_c&) = delete;
    progress_line_c& operator=(const progress_line_c&) = delete;

    void update(int64_t frames, double demo_time)
    {
        if (!shown)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (printed && now - last < std::chrono::milliseconds(100))
            return;
        last = now;
        printed = true;
        if (total >= 0)
            std::fprintf(stderr, "\rkesto-capture: frame %lld of %lld (%.2f s)", static_cast<long long>(frames),
                         static_cast<long long>(total), demo_time);
        else
            std::fprintf(stderr, "\rkesto-capture: frame %lld (%.2f s)", static_cast<long long>(frames), demo_time);
        std::fflush(stderr);
    }
    void clear()
    {
        if (printed) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
        printed = false;
    }

private:
    int64_t total;
    bool shown;
    bool printed = false;
    std::chrono::steady_clock::time_point last;
};

}  // namespace

int64_t frames_in(double seconds, int fps)
{
    // Frame k is in when k < seconds · fps; a product a hair above a whole number is that number.
    const double frames = seconds * fps;
    return static_cast<int64_t>(std::ceil(frames - 1e-9));
}

bool parse_capture_options(int argc, char** argv, capture_options_s& options, std::string& error)
{
    std::vector<const char*> positional;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takes_value = arg == "--size" || arg == "--fps" || arg == "--start" || arg == "--seconds" ||
                                 arg == "--frames" || arg == "--wav" || arg == "--video";
        // "--profile" prints on standard error, "--profile=FILE" into the file.
        constexpr std::string_view profile_into = "--profile=";
        if (arg == "--profile" || arg.starts_with(profile_into)) {
            options.profile = true;
            options.profile_file = arg == "--profile" ? std::string() : arg.substr(profile_into.size());
            if (arg == profile_into) {
                error = "--profile= needs a file name";
                return false;
            }
            continue;
        }
        if (!takes_value) {
            if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
                error = "unknown option " + arg;
                return false;
            }
            if (arg == "--") {
                for (++i; i < argc; ++i)
                    positional.push_back(argv[i]);
                break;
            }
            positional.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        long fps = 0;
        if (arg == "--size" && !read_size(value, options.width, options.height))
            error = "--size takes WIDTHxHEIGHT, each from 1 to 16384";
        else if (arg == "--fps" && !read_count(value, 1000, fps))
            error = "--fps takes a whole number from 1 to 1000";
        else if (arg == "--start" && !read_seconds(value, options.start))
            error = "--start takes a number of seconds, 0 or more";
        else if (arg == "--seconds" && !read_seconds(value, options.seconds))
            error = "--seconds takes a number of seconds, 0 or more";
        else if (arg == "--frames")
            options.frames_dir = value;
        else if (arg == "--wav")
            options.wav_file = value;
        else if (arg == "--video")
            options.video_file = value;
        if (!error.empty())
            return false;
        if (fps > 0)
            options.fps = static_cast<int>(fps);
    }
    if (positional.size() != 2) {
        error = "SOURCE and SCRIPT are needed";
        return false;
    }
    if (options.frames_dir.empty() && options.wav_file.empty() && options.video_file.empty()) {
        error = "nothing to write: give --frames DIR, --video FILE or --wav FILE";
        return false;
    }
    options.source = positional[0];
    options.script = positional[1];
    return true;
}

int run_capture(const capture_options_s& options)
{
    std::string frames_dir = options.frames_dir;
    const std::string ffmpeg = options.video_file.empty() ? std::string() : video_pipe_c::find_ffmpeg();
    if (!options.video_file.empty() && ffmpeg.empty()) {
        if (frames_dir.empty())
            frames_dir = fs::path(options.video_file).replace_extension().string() + "-frames";
        std::fprintf(stderr, "kesto-capture: ffmpeg is not installed, so no video is made; the frames go to %s\n",
                     frames_dir.c_str());
    }
    if (!frames_dir.empty()) {
        std::error_code failure;
        fs::create_directories(frames_dir, failure);
        if (failure) {
            std::fprintf(stderr, "kesto-capture: cannot make %s: %s\n", frames_dir.c_str(), failure.message().c_str());
            return 1;
        }
    }

    // The profile's file is made first, so that a name it cannot take fails before the work.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> profile_file(nullptr, std::fclose);
    if (!options.profile_file.empty()) {
        profile_file.reset(std::fopen(options.profile_file.c_str(), "w"));
        if (!profile_file) {
            std::fprintf(stderr, "kesto-capture: cannot write %s: %s\n", options.profile_file.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    capture_profile_c profile(options.fps);

    // SDL's video stays up until the process ends: stopping it would unload the GL driver with
    // allocations of its own still in place, which leak checkers then blame on no one.
    static const sdl_video_c* const video_driver = new sdl_video_c("offscreen");
    if (!video_driver->ok()) {
        std::fprintf(stderr, "kesto-capture: SDL's offscreen video driver cannot start\n");
        return 1;
    }
    // Every name the script gives is read from the source.
    const source_c source(options.source.c_str());
    offscreen_window_c window(options.width, options.height);
    // Sound objects open a mixer that plays nowhere; the capture asks it for each frame's sound.
    installed_loopback_c mixer;
    // The video gets the sound too: without --wav it is mixed into a file of its own for the while.
    const bool sound_for_video_only = options.wav_file.empty() && !ffmpeg.empty();
    const std::string wav_file = sound_for_video_only ? options.video_file + ".sound.wav" : options.wav_file;
    // Frame k stays at time k / fps whatever the start: the first written is the first at or after it.
    const int64_t first = frames_in(options.start, options.fps);
    const int64_t end = options.seconds >= 0.0 ? frames_in(options.start + options.seconds, options.fps) : -1;
    sound_recorder_c sound(mixer, wav_file, options.fps, first);
    progress_line_c progress(end < 0 ? -1 : end - first);
    int64_t frames = 0;  // the next frame's number, under the watchdog's hold
    // Pictures are encoded on a thread of their own while the next frames are made.
    const bool reading = !frames_dir.empty() || !ffmpeg.empty();
    std::optional<frame_writer_c> writer;
    if (reading)
        writer.emplace(frames_dir, ffmpeg, options.video_file, options.fps, options.profile ? &profile : nullptr);
    // What was captured, finished: the video and the WAV end with the last frame written.
    const auto finish_files = [&]() -> int {
        progress.clear();
        if (writer && !writer->finish()) {
            std::fprintf(stderr, "kesto-capture: %s\n", writer->error().c_str());
            return 1;
        }
        video_pipe_c* const video = writer ? writer->video() : nullptr;
        bool sound_made = false;
        if (!sound.finish(sound_made)) {
            std::fprintf(stderr, "kesto-capture: cannot write %s\n", wav_file.c_str());
            return 1;
        }
        if (!options.wav_file.empty() && !sound_made)
            std::fprintf(stderr, "kesto-capture: the demo has no sound object, so no WAV is written to %s\n",
                         options.wav_file.c_str());
        if (video && !video->finish()) {
            std::fprintf(stderr, "kesto-capture: ffmpeg could not write %s\n", options.video_file.c_str());
            return 1;
        }
        const bool video_sound = video && sound_made && video_pipe_c::add_sound(ffmpeg, options.video_file, wav_file);
        if (video && sound_made && !video_sound)
            std::fprintf(stderr, "kesto-capture: ffmpeg could not add the sound to %s\n", options.video_file.c_str());
        if (sound_for_video_only)
            std::remove(wav_file.c_str());
        if (options.profile)
            profile.print(profile_file ? profile_file.get() : stderr);
        const int stopped_by = stop_signals_c::caught();
        if (stopped_by)
            std::fprintf(stderr, "kesto-capture: stopped by %s\n", stopped_by == SIGINT ? "SIGINT" : "SIGTERM");
        const int64_t written = std::max<int64_t>(frames - first, 0);
        std::fprintf(stderr, "kesto-capture: %lld frame(s) at %d fps", static_cast<long long>(written), options.fps);
        if (first > 0)
            std::fprintf(stderr, " from frame %lld", static_cast<long long>(first));
        if (!frames_dir.empty())
            std::fprintf(stderr, ", PNG frames in %s", frames_dir.c_str());
        if (video)
            std::fprintf(stderr, ", video%s in %s", video_sound ? " with sound" : "", options.video_file.c_str());
        if (sound_made && !sound_for_video_only)
            std::fprintf(stderr, ", sound in %s", options.wav_file.c_str());
        std::fputs("\n", stderr);
        return stopped_by ? stop_signals_c::exit_code(stopped_by) : 0;
    };
    // A stop signal ends the capture within a second even inside a long load or frame.
    stop_watchdog_c watchdog(std::chrono::milliseconds(500), finish_files);
    fixed_step_clock_c clock(options.fps);
    // Renderers without a size of their own draw at the surface's size: no stored mode reaches them.
    const auto types = demo_object_types();
    auto demo = std::make_unique<demo_c>(&window, options.script.c_str(), clock, types);

    bool running = true;
    // Up to the start the demo only advances, in the steps a whole capture takes, its sound mixed
    // and dropped, so the first frame drawn is the one a whole capture draws there.
    for (; running && frames < first && !stop_signals_c::caught();) {
        clock.go_to_frame(frames);
        running = demo->advance();
        const auto files = watchdog.hold_files();
        sound.record(frames);
        progress.update(0, static_cast<double>(clock.milliseconds()) / 1000.0);
        ++frames;
    }
    if (!running) {
        watchdog.stand_down();
        progress.clear();
        std::fprintf(stderr, "kesto-capture: the demo ends at %.3f s, before the start at %g s\n",
                     static_cast<double>(clock.milliseconds()) / 1000.0, options.start);
        return 1;
    }
    using part_e = capture_profile_c::part_e;
    using steady = std::chrono::steady_clock;
    steady::time_point part_start;
    // Each part's time since the last, when profiling, for frame `frame`.
    const auto part_done = [&](int64_t frame, part_e part) {
        if (!options.profile)
            return;
        profile.add(frame, part, capture_profile_c::seconds_since(part_start));
        part_start = steady::now();
    };
    // Hands the picture read to the writer; false, said, when the writer has failed.
    const auto hand_on = [&](int64_t frame) {
        read_picture_s picture = writer->blank();
        picture.number = frame;
        picture.width = window.screen_width();
        picture.height = window.screen_height();
        window.read_frame(picture.rgba);
        part_done(frame, part_e::reading);
        const bool taken = writer->write(std::move(picture));
        part_done(frame, part_e::waiting);
        if (!taken) {
            progress.clear();
            std::fprintf(stderr, "kesto-capture: %s\n", writer->error().c_str());
        }
        return taken;
    };
    while (running && (end < 0 || frames < end) && !stop_signals_c::caught()) {
        const steady::time_point frame_start = steady::now();
        part_start = frame_start;
        clock.go_to_frame(frames);
        running = demo->frame();
        part_done(frames, part_e::frame);
        // The profile waits for the picture here, so that its drawing is told apart from the frame.
        if (options.profile) {
            glFinish();
            part_done(frames, part_e::drawing);
        }
        const auto files = watchdog.hold_files();
        if (!sound.record(frames)) {
            progress.clear();
            std::fprintf(stderr, "kesto-capture: cannot write %s\n", wav_file.c_str());
            return 1;
        }
        part_done(frames, part_e::mixing);
        // The picture is read back at once: read through pixel buffers a frame later it came slower
        // on the software GL measured, and a frame that takes long (a load) would hold it back from
        // the files a stop signal finishes.
        if (reading && !hand_on(frames))
            return 1;
        if (options.profile)
            profile.frame_done(frames, capture_profile_c::seconds_since(frame_start));
        progress.update(frames + 1 - first, static_cast<double>(clock.milliseconds()) / 1000.0);
        ++frames;
    }
    watchdog.stand_down();
    demo.reset();
    return finish_files();
}

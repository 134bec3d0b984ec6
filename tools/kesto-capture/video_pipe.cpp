#include "tools/kesto-capture/video_pipe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

std::string video_pipe_c::find_ffmpeg()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/ffmpeg";
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return {};
}

namespace {

// Starts ffmpeg with `args` after its own name, its standard input from `input` (or none); returns
// the child, or -1.
pid_t spawn_ffmpeg(const std::string& ffmpeg, const std::vector<std::string>& args, int input, int other_end)
{
    std::vector<char*> argv{const_cast<char*>(ffmpeg.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input);
        posix_spawn_file_actions_addclose(&actions, other_end);
    }
    // ffmpeg gets a process group of its own: Ctrl-C on the terminal reaches only the capture, which
    // then ends ffmpeg's input so that it finishes the file.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

bool wait_for(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

video_pipe_c::video_pipe_c(const std::string& ffmpeg, const std::string& path, int32_t width_, int32_t height_, int fps)
    : width(width_), height(height_)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    // The "file:" protocol keeps a name that starts with '-' or looks like a URL a plain file.
    const std::vector<std::string> args = {"-nostdin", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
                                           "-s", size, "-r", rate, "-i", "pipe:0",
                                           // Players want even sizes and 4:2:0 colour.
                                           "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p",
                                           // The same look as x264's defaults at a quarter of the work, in
                                           // larger files: the encoder leaves the drawing most of the
                                           // processor. One thread of its own is enough to keep up.
                                           "-preset", "superfast", "-crf", "22", "-threads", "1", "-movflags",
                                           "+faststart", "file:" + path};
    child = spawn_ffmpeg(ffmpeg, args, ends[0], ends[1]);
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return;
    }
    input = ends[1];
}

bool video_pipe_c::add_sound(const std::string& ffmpeg, const std::string& path, const std::string& wav)
{
    const std::string joined = path + ".sound.mp4";
    const std::vector<std::string> args = {"-nostdin",  "-y",          "-loglevel",  "error", "-i",   "file:" + path,
                                           "-i",        "file:" + wav, "-map",       "0:v",   "-map", "1:a",
                                           "-c:v",      "copy",        "-c:a",       "aac",   "-b:a", "192k",
                                           "-shortest", "-movflags",   "+faststart", "-f",    "mp4",  "file:" + joined};
    const pid_t child = spawn_ffmpeg(ffmpeg, args, -1, -1);
    if (child < 0 || !wait_for(child) || std::rename(joined.c_str(), path.c_str()) != 0) {
        std::remove(joined.c_str());
        return false;
    }
    return true;
}

video_pipe_c::~video_pipe_c() { finish(); }

bool video_pipe_c::write(const uint8_t* rgba)
{
    if (input < 0)
        return false;
    size_t left = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    while (left > 0) {
        const ssize_t written = ::write(input, rgba, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            close(input);
            input = -1;
            return false;
        }
        rgba += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

bool video_pipe_c::finish()
{
    if (input >= 0) {
        close(input);
        input = -1;
    }
    if (child < 0)
        return false;
    const bool made = wait_for(child);
    child = -1;
    return made;
}

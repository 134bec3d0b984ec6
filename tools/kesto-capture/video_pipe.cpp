#include "tools/kesto-capture/video_pipe.h"

#include <cerrno>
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

video_pipe_c::video_pipe_c(const std::string& ffmpeg, const std::string& path, int32_t width_, int32_t height_,
                           int fps)
    : width(width_), height(height_)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    // The "file:" protocol keeps a name that starts with '-' or looks like a URL a plain file.
    const std::string output = "file:" + path;
    const std::vector<std::string> args = {
        ffmpeg, "-nostdin", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r", rate,
        "-i", "pipe:0",
        // Players want even sizes and 4:2:0 colour.
        "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p", "-movflags", "+faststart", output};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    const int spawned = posix_spawn(&child, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
        child = -1;
        close(ends[1]);
        return;
    }
    input = ends[1];
}

video_pipe_c::~video_pipe_c()
{
    finish();
}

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
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

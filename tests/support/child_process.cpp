/*
 * Starts programs with posix_spawnp and follows them to their end with waitpid. A child's `status`
 * stays -1 until it has been reaped; running() polls without blocking and stores the result, and
 * the methods that wait or send signals ask it first, so a reaped pid is not used again. The X
 * server wrapper builds on this: it learns the display number through a pipe the server inherits
 * and points DISPLAY there until it is destroyed.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace {

// Drops the inherited entries that are replaced or unset, then appends the new ones, so no name
// ends up with both an old and a new value. A name in both lists is still set, because `env` is
// added last.
std::vector<std::string> environment(const child_process_c::options_s& options)
{
    std::vector<std::string> out;
    const auto replaced = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        for (const std::string& e : options.env)
            if (e.substr(0, e.find('=')) == name)
                return true;
        for (const std::string& u : options.unset)
            if (u == name)
                return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e))
            out.emplace_back(*e);
    out.insert(out.end(), options.env.begin(), options.env.end());
    return out;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// null at the end marks the end of the list for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& text : texts)
        out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

child_process_c::child_process_c(const std::vector<std::string>& args) : child_process_c(args, options_s{}) {}

child_process_c::child_process_c(const std::vector<std::string>& args, const options_s& options)
{
    std::vector<std::string> arguments = args;
    std::vector<std::string> env = environment(options);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so relative output paths are resolved inside
    // `dir`.
    if (!options.dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());
    if (!options.stdout_path.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.stderr_path.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Clears close-on-exec, or the descriptor would be closed as the program starts.
    if (options.keep_fd >= 0)
        fcntl(options.keep_fd, F_SETFD, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.own_group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means the child's own pid, which is what lets send() address the group as -pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) {
        pid = child;
        group = options.own_group;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

child_process_c::~child_process_c()
{
    if (running()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

bool child_process_c::running()
{
    if (pid <= 0 || status != -1)
        return false;
    int s = 0;
    if (waitpid(pid, &s, WNOHANG) == pid) {
        status = s;
        return false;
    }
    return true;
}

int child_process_c::wait(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Returns -1 and not 137 (128 + SIGKILL), so that a timeout can be told from a program
            // killed by someone else.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_code();
}

int child_process_c::wait()
{
    if (running())
        waitpid(pid, &status, 0);
    return exit_code();
}

int child_process_c::exit_code() const
{
    if (status == -1)
        return -1;
    // A program ended by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void child_process_c::send(int signal)
{
    if (running())
        kill(group ? -pid : pid, signal);
}

int child_process_c::terminate(double seconds)
{
    if (running())
        kill(pid, SIGTERM);
    return wait(seconds);
}

int run_program(const std::vector<std::string>& args, double seconds)
{
    child_process_c child(args);
    return child.started() ? child.wait(seconds) : -1;
}

xvfb_server_c::xvfb_server_c(const char* screen)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    child_process_c::options_s options;
    options.keep_fd = fds[1];
    // The server picks a free display itself and writes its number to the descriptor. Without -noreset
    // it resets whenever its last client leaves, and a client connecting during the reset (a program
    // starting while a test's xdotool has just quit) is refused, on a loaded machine about once in 80.
    server = std::make_unique<child_process_c>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                                        "-screen", "0", screen, "-nolisten", "tcp",
                                                                        "-noreset"},
                                               options);
    // With this copy left open, the read below would never see the end of the pipe when the server
    // fails.
    close(fds[1]);
    std::string number;
    // Waited for as long as it takes a loaded machine: a server that fails closes the pipe as it ends.
    pollfd wanted{fds[0], POLLIN, 0};
    char c;
    while (server->started() && poll(&wanted, 1, -1) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return;
    // "5" becomes ":5".
    name = ":" + number;
    if (const char* current = std::getenv("DISPLAY")) {
        // Copied, because setenv may invalidate the text getenv returned.
        previous = current;
        had_previous = true;
    }
    setenv("DISPLAY", name.c_str(), 1);
}

xvfb_server_c::~xvfb_server_c()
{
    if (had_previous)
        setenv("DISPLAY", previous.c_str(), 1);
    else if (!name.empty())
        unsetenv("DISPLAY");
    if (server)
        server->terminate(5.0);
}

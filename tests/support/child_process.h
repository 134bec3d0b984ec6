// Programs a test starts: the player, its tools, xdotool, a private X server.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class child_process_c {
public:
    struct options_s {
        std::filesystem::path dir;          // working directory; empty keeps the test's
        std::vector<std::string> env;       // "NAME=value" added to (or replacing in) the environment
        std::vector<std::string> unset;     // names taken out of the environment
        std::filesystem::path stdout_path;  // where standard output goes; empty keeps the test's
        std::filesystem::path stderr_path;  // where standard error goes; empty keeps the test's
        int keep_fd = -1;                   // one descriptor the child inherits as it is
        bool own_group = false;             // leads a process group of its own, as a shell's job does
    };

    // Starts `args` (the program is looked up on PATH); started() says whether that worked.
    explicit child_process_c(const std::vector<std::string>& args);
    child_process_c(const std::vector<std::string>& args, const options_s& options);
    // Kills the program when it still runs.
    ~child_process_c();
    child_process_c(const child_process_c&) = delete;
    child_process_c& operator=(const child_process_c&) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    bool running();
    // Waits at most `seconds`: the exit code, 128 + the signal that ended it, or -1 when it had to be
    // killed for taking too long.
    int wait(double seconds);
    // Waits for the program to end however long a loaded machine makes it take (the test run's own
    // time limit ends one that hangs): the exit code, or 128 + the signal that ended it.
    int wait();
    // Sends `signal` to the program, or to its whole process group when it leads one (as Ctrl-C on a
    // terminal reaches every process of the job).
    void send(int signal);
    // Asks the program to end (SIGTERM) and waits as wait() does.
    int terminate(double seconds);

private:
    int exit_code() const;

    pid_t pid = -1;
    int status = -1;
    bool group = false;
};

// Runs a program to its end (at most `seconds`) and gives its exit code as wait() does.
int run_program(const std::vector<std::string>& args, double seconds = 20.0);

// A private X server (Xvfb) for the life of the object, which becomes this process's DISPLAY. Windows,
// dialogs and xdotool all meet there; no real display is touched.
class xvfb_server_c {
public:
    // `screen` is the screen's WIDTHxHEIGHTxDEPTH, its only display mode.
    explicit xvfb_server_c(const char* screen = "1024x768x24");
    ~xvfb_server_c();

    // ":N", or empty when the server could not be started (Xvfb missing).
    const std::string& display() const { return name; }

private:
    std::unique_ptr<child_process_c> server;
    std::string name;
    std::string previous;
    bool had_previous = false;
};

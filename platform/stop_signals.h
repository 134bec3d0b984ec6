// SIGINT and SIGTERM for a tool, caught while the object lives. In the `after_frame` way the handler
// only notes the signal, and the tool stops where it can finish what it writes; in the `at_once`
// way (a tool with nothing to finish) it ends the process with 128 + the signal. A second signal
// always ends it at once. Made before SDL starts, so that SDL leaves the handlers alone.
#pragma once

#include <signal.h>

class stop_signals_c {
public:
    enum class when_e { after_frame, at_once };

    explicit stop_signals_c(when_e when);
    // Puts the handlers that were there back.
    ~stop_signals_c();
    stop_signals_c(const stop_signals_c&) = delete;
    stop_signals_c& operator=(const stop_signals_c&) = delete;

    // The signal that came, or 0.
    static int caught();
    // What the process exits with after `signal`: 128 + its number (130 for SIGINT, 143 for SIGTERM).
    static int exit_code(int signal) { return 128 + signal; }

private:
    struct sigaction previous_interrupt;
    struct sigaction previous_terminate;
};

#include "platform/stop_signals.h"

#include <unistd.h>

namespace {

// What a signal handler may touch: the signal that came, and whether it ends the process at once.
volatile sig_atomic_t caught_signal = 0;
volatile sig_atomic_t end_at_once = 0;

void on_signal(int signal)
{
    if (end_at_once || caught_signal)
        _exit(stop_signals_c::exit_code(signal));
    caught_signal = signal;
}

}  // namespace

stop_signals_c::stop_signals_c(when_e when)
{
    caught_signal = 0;
    end_at_once = when == when_e::at_once;
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on where they were: the tool looks at the signal between frames.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_interrupt);
    sigaction(SIGTERM, &action, &previous_terminate);
}

stop_signals_c::~stop_signals_c()
{
    sigaction(SIGINT, &previous_interrupt, nullptr);
    sigaction(SIGTERM, &previous_terminate, nullptr);
}

int stop_signals_c::caught() { return caught_signal; }

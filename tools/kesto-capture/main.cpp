// kesto-capture [--size WxH] [--fps N] [--start S] [--seconds D] [--frames DIR] [--wav FILE] [--video FILE] SOURCE SCRIPT
#include "core/error.h"
#include "platform/stop_signals.h"
#include "tools/kesto-capture/capture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // A fatal report is printed by the reporting layer as the process exits.
    set_fatal_handler([] { std::exit(1); });
    // A video encoder that stops reading is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);

    capture_options_s options;
    std::string error;
    if (!parse_capture_options(argc - 1, argv + 1, options, error)) {
        std::fprintf(stderr,
                     "kesto-capture: %s\nusage: kesto-capture [--size WxH] [--fps N] [--start S] [--seconds D] [--frames DIR] "
                     "[--wav FILE] [--video FILE] SOURCE SCRIPT\n",
                     error.c_str());
        return 2;
    }
    // Ctrl-C and SIGTERM stop the capture after the frame it draws, with its files finished.
    const stop_signals_c signals(stop_signals_c::when_e::after_frame);
    return run_capture(options);
}

// kesto-capture [--size WxH] [--fps N] [--start S] [--seconds D] [--frames DIR] [--wav FILE] [--video FILE]
// [--profile[=FILE]] SOURCE SCRIPT
#include "core/error.h"
#include "platform/stop_signals.h"
#include "tools/kesto-capture/capture.h"
#include "tools/program_info.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* usage_text =
    "usage: kesto-capture [--size WxH] [--fps N] [--start S] [--seconds D] [--frames DIR] [--wav FILE]\n"
    "                     [--video FILE] [--profile[=FILE]] SOURCE SCRIPT\n"
    "       kesto-capture --help | --version\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const int answered = answer_help_or_version(argc, argv, "kesto-capture", usage_text); answered >= 0)
        return answered;
    // A fatal report is printed by the reporting layer as the process exits.
    set_fatal_handler([] { std::exit(1); });
    // A video encoder that stops reading is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);

    capture_options_s options;
    std::string error;
    if (!parse_capture_options(argc - 1, argv + 1, options, error)) {
        std::fprintf(stderr, "kesto-capture: %s\n", error.c_str());
        return bad_usage(usage_text);
    }
    // Ctrl-C and SIGTERM stop the capture after the frame it draws, with its files finished.
    const stop_signals_c signals(stop_signals_c::when_e::after_frame);
    return run_capture(options);
}

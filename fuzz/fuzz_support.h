// What every fuzz target shares: a fatal report unwinds back to the target instead of ending the
// process, since a report is a normal outcome for a bad input.
#pragma once

#include "core/error.h"

struct fuzz_fatal_s {};

[[noreturn]] inline void fuzz_fatal_handler()
{
    take_fatal_report();
    throw fuzz_fatal_s{};
}

// Runs `body`, treating a fatal report as a normal end.
template <typename F> void run_fuzz_case(F&& body)
{
    static const bool quiet = [] {
        set_fatal_handler(fuzz_fatal_handler);
        set_warning_output(nullptr, nullptr, nullptr);
        return true;
    }();
    (void)quiet;
    try {
        body();
    } catch (const fuzz_fatal_s&) {
    }
}

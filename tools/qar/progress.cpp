/*
 * Shows a percentage on standard error by rewriting one line in place and erases it on request;
 * whether to show it is settled once, at construction.
 */
#include "tools/qar/progress.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Below this the work is over before a reader could follow a percentage.
constexpr uint64_t least_worth_showing = 4u << 20;

}  // namespace

progress_c::progress_c(const char* doing_, uint64_t total_bytes)
    : doing(doing_), total(total_bytes), shown(total_bytes >= least_worth_showing && isatty(STDERR_FILENO))
{
}

void progress_c::clear()
{
    if (shown && last_percent >= 0) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    last_percent = -1;
}

void progress_c::update(uint64_t done_bytes)
{
    if (!shown)
        return;
    // The comparison comes first, so a total of zero gives 100 and is never divided by.
    const int percent = int(done_bytes >= total ? 100 : done_bytes * 100 / total);
    if (percent == last_percent)
        return;
    last_percent = percent;
    std::fprintf(stderr, "\r%s %3d%% of %llu MB", doing, percent, (unsigned long long)(total >> 20));
    std::fflush(stderr);
}

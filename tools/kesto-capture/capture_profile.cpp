/*
 * Sums the time spent on frames into one bucket per second of the show and prints the buckets as a
 * table. One lock covers adding and printing, since encoding times come from the writer's thread
 * and the others from the capture's.
 */
#include "tools/kesto-capture/capture_profile.h"

void capture_profile_c::add(int64_t frame, part_e part, double spent)
{
    const std::lock_guard<std::mutex> held(lock);
    // Integer division picks the bucket: at 30 fps, frames 30 to 59 belong to second 1. The first
    // use of a second creates it zeroed.
    seconds[frame / fps].seconds[static_cast<size_t>(part)] += spent;
}

void capture_profile_c::frame_done(int64_t frame, double spent)
{
    const std::lock_guard<std::mutex> held(lock);
    second_s& second = seconds[frame / fps];
    second.seconds[static_cast<size_t>(part_e::wall)] += spent;
    ++second.frames;
}

void capture_profile_c::print(std::FILE* out) const
{
    const std::lock_guard<std::mutex> held(lock);
    std::fputs("kesto-capture: profile, milliseconds spent per second of the show\n"
               "second frames    frame  drawing   mixing  reading  waiting encoding     wall\n",
               out);
    for (const auto& [second, spent] : seconds) {
        std::fprintf(out, "%6lld %6lld", static_cast<long long>(second), static_cast<long long>(spent.frames));
        // The columns come out in the order of part_e, so the header text has to keep that order
        // too.
        for (const double part : spent.seconds)
            std::fprintf(out, " %8.1f", part * 1000.0);
        std::fputc('\n', out);
    }
    std::fflush(out);
}

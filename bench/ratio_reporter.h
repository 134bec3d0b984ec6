// A console reporter that keeps the fastest run of each benchmark, so that a ratio between two
// benchmarks of the same run is not the other engineers' load on the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class ratio_reporter_c : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedRealTime();
            double& best = fastest[run.run_name.function_name];
            best = best == 0 ? seconds : std::min(best, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> fastest;
};

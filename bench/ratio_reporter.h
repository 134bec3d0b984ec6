// A console reporter that keeps the fastest run of each benchmark, so that a ratio between two
// benchmarks of the same run is not the other engineers' load on the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class ratio_reporter_c : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // A benchmark with arguments is known by its name and them: "clip/star/64000".
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.run_type == Run::RT_Iteration && run.error_occurred)
                errors[name] = run.error_message;
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedRealTime();
            double& best = fastest[name];
            best = best == 0 ? seconds : std::min(best, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Why a figure over these benchmarks cannot be given: the first one that skipped (and why) or
    // did not run; empty when all ran.
    std::string why_no_figure(std::initializer_list<const char*> names) const
    {
        for (const char* name : names) {
            if (const auto error = errors.find(name); error != errors.end())
                return std::string(name) + " skipped: " + error->second;
            if (const auto best = fastest.find(name); best == fastest.end() || best->second <= 0)
                return std::string(name) + " did not run";
        }
        return {};
    }

    std::map<std::string, double> fastest;
    std::map<std::string, std::string> errors;
};

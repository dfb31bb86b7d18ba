// A main for Google Benchmark programs that compare our implementation with
// a reference library: besides the usual table it prints, for every pair of
// benchmarks named "<job>/ours" and "<job>/gsl", the two times and their
// ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace svxbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
            unit_[r.benchmark_name()] = benchmark::GetTimeUnitString(r.time_unit);
        }
    }

    void printRatios() const
    {
        std::printf("\n%-40s %14s %14s %10s\n", "job", "ours", "GSL", "ours/GSL");
        for (const auto& [name, t] : times_) {
            const auto slash = name.find("/ours");
            if (slash == std::string::npos) continue;
            const std::string job = name.substr(0, slash);
            const std::string rest = name.substr(slash + 5);
            const auto other = times_.find(job + "/gsl" + rest);
            if (other == times_.end()) continue;
            std::printf("%-40s %11.3f %-2s %11.3f %-2s %10.2f\n", (job + rest).c_str(), t, unit_.at(name).c_str(),
                        other->second, unit_.at(other->first).c_str(), t / other->second);
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, std::string> unit_;
};

inline int runAll(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace svxbench

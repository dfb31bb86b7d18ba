// A main for Google Benchmark programs that compare our implementation with
// a reference library.  Every benchmark runs in several repetitions (9 unless
// --benchmark_repetitions says otherwise); the figures are the medians of the
// CPU time per iteration.  Besides the usual table it prints, for every pair
// of benchmarks named "<job>/ours" and "<job>/gsl", the two times and their
// ratio, and the time of every "<job>/alone" (a job without a peer library).
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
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
            // The median of the repetitions; a single run stands for itself.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if ((!median && !single) || r.error_occurred) continue;
            const std::string name = r.run_name.str();
            times_[name] = r.GetAdjustedCPUTime();
            unit_[name] = benchmark::GetTimeUnitString(r.time_unit);
        }
    }

    void printRatios() const
    {
        std::printf("\nMedian CPU time per call\n%-40s %14s %14s %10s\n", "job", "ours", "GSL", "ours/GSL");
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
        for (const auto& [name, t] : times_) {
            const auto slash = name.find("/alone");
            if (slash == std::string::npos) continue;
            std::printf("%-40s %11.3f %-2s %14s %10s\n", (name.substr(0, slash) + name.substr(slash + 6)).c_str(), t,
                        unit_.at(name).c_str(), "-", "-");
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, std::string> unit_;
};

inline int runAll(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=9";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(aggregatesOnly);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace svxbench

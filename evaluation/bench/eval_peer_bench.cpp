// elvano-eval against the numpy/scipy peer (bench/peer_eval.py) on the same
// simulated samples, both run as processes in the same benchmark: wall time
// and CPU per sample of each and their ratio; elvano-eval's time per sample
// from 10 to 10,000 samples; 1000 samples on all cores against the peer run
// as one process per core.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "files/core/family.h"
#include "evaluation/core/simulate.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::evaluation;

namespace {

const char* const Python = "/usr/bin/python3";

// A folder of simulated samples s0.qzc ... (100 different runs, repeated).
struct Samples {
    svxtest::TempDir dir;
    std::vector<std::string> names;  // relative to dir
    explicit Samples(int count)
    {
        // Names built piecewise: GCC 12 warns falsely about a concatenated
        // temporary at -O3.
        auto sampleName = [](int k) {
            std::string n = "s";
            n += std::to_string(k);
            n += ".qzc";
            return n;
        };
        for (int k = 0; k < count; ++k) {
            const std::string name = sampleName(k);
            const fs::path qzc = dir.path() / name;
            if (k < 100) {
                SimulationParameters p;
                p.seed = static_cast<std::uint64_t>(k + 1);
                p.Mw = 50000 + 1000 * k;
                p.concNoise = p.lallsNoise = 1e-5L;
                writeSample(simulate(p), qzc.string(), (dir.path() / "column.kal").string());
            } else {
                const fs::path from = dir.path() / sampleName(k % 100);
                fs::copy_file(from, qzc);
                fs::copy_file(elvano::files::companionPath(from.string(), ".set"),
                              elvano::files::companionPath(qzc.string(), ".set"));
            }
            names.push_back(name);
        }
    }
};

struct Run {
    double wall = 0;  // s
    double cpu = 0;   // s, user + system of the process and its children
};

// Runs the processes at once in the folder and waits for all of them.
Run runAll(const fs::path& dir, const std::vector<std::vector<std::string>>& commands)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (const auto& c : commands) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            // The CSV and the notes of the samples are not measured.
            if (!::freopen("/dev/null", "w", stdout) || !::freopen("/dev/null", "w", stderr)) ::_exit(127);
            std::vector<char*> argv;
            for (const std::string& a : c) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid < 0) throw std::runtime_error("fork failed");
        pids.push_back(pid);
    }
    Run r;
    for (pid_t pid : pids) {
        int status = 0;
        rusage ru{};
        ::wait4(pid, &status, 0, &ru);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error(commands.front().front() + " failed (status " + std::to_string(status) + ")");
        r.cpu += ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
    }
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

std::vector<std::string> elvano(const std::vector<std::string>& samples, unsigned threads)
{
    std::vector<std::string> c = {ELVANO_EVAL, "--calibration", "column.kal", "--threads", std::to_string(threads)};
    c.insert(c.end(), samples.begin(), samples.end());
    return c;
}

std::vector<std::string> peer(const std::vector<std::string>& samples)
{
    std::vector<std::string> c = {Python, PEER_SCRIPT, "column.kal"};
    c.insert(c.end(), samples.begin(), samples.end());
    return c;
}

// The peer split into one process per core.
std::vector<std::vector<std::string>> peerPerCore(const std::vector<std::string>& samples, unsigned cores)
{
    std::vector<std::vector<std::string>> parts(cores);
    for (std::size_t i = 0; i < samples.size(); ++i) parts[i % cores].push_back(samples[i]);
    std::vector<std::vector<std::string>> commands;
    for (const auto& p : parts)
        if (!p.empty()) commands.push_back(peer(p));
    return commands;
}

template <class F>
Run median(int repetitions, F f)
{
    std::vector<Run> runs;
    for (int i = 0; i < repetitions; ++i) runs.push_back(f());
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
    return runs[runs.size() / 2];
}

// 200 samples on one thread: elvano-eval against the peer, the median of
// five alternating runs each.
void BM_EvalVsPeer200(benchmark::State& state)
{
    Samples s(200);
    for (auto _ : state) {
        std::vector<Run> ours, theirs;
        for (int i = 0; i < 5; ++i) {
            ours.push_back(runAll(s.dir.path(), {elvano(s.names, 1)}));
            theirs.push_back(runAll(s.dir.path(), {peer(s.names)}));
        }
        auto mid = [](std::vector<Run> v) {
            std::sort(v.begin(), v.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
            return v[v.size() / 2];
        };
        const Run o = mid(ours), p = mid(theirs);
        state.SetIterationTime(o.wall);
        const double n = static_cast<double>(s.names.size());
        state.counters["elvano_s"] = o.wall;
        state.counters["peer_s"] = p.wall;
        state.counters["wall_ratio"] = o.wall / p.wall;
        state.counters["elvano_cpu_ms_per_sample"] = 1000 * o.cpu / n;
        state.counters["peer_cpu_ms_per_sample"] = 1000 * p.cpu / n;
    }
}
BENCHMARK(BM_EvalVsPeer200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// elvano-eval --threads 1: wall and CPU time per sample against the count.
void BM_TimePerSample(benchmark::State& state)
{
    Samples s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const Run o = median(3, [&] { return runAll(s.dir.path(), {elvano(s.names, 1)}); });
        state.SetIterationTime(o.wall);
        const double n = static_cast<double>(s.names.size());
        state.counters["ms_per_sample"] = 1000 * o.wall / n;
        state.counters["cpu_ms_per_sample"] = 1000 * o.cpu / n;
    }
}
BENCHMARK(BM_TimePerSample)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// 1000 samples on all cores: elvano-eval's threads against the peer run as
// one process per core.
void BM_AllCores1000(benchmark::State& state)
{
    Samples s(1000);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        const Run o = median(3, [&] { return runAll(s.dir.path(), {elvano(s.names, cores)}); });
        const Run p = median(3, [&] { return runAll(s.dir.path(), peerPerCore(s.names, cores)); });
        state.SetIterationTime(o.wall);
        state.counters["cores"] = cores;
        state.counters["elvano_s"] = o.wall;
        state.counters["peer_s"] = p.wall;
        state.counters["speedup_over_peer"] = p.wall / o.wall;
    }
}
BENCHMARK(BM_AllCores1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// elvano-eval against the numpy/scipy peer (bench/peer_eval.py) on the same
// simulated samples, both run as processes in the same benchmark, one after
// the other: wall time and CPU per sample of each and their ratio, on 10,
// 200, 1000 and 10,000 samples on one thread (a first evaluation of the
// folder and a repeated one); 1000 samples on all cores against the peer run
// as one process per core.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "evaluation/core/simulate.h"
#include "files/core/family.h"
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

// Runs the processes at once in the folder and waits for all of them.  The
// file system's dirty data are written out first, untimed: elvano-eval
// flushes the file system before it renames its results (syncfs), and would
// otherwise also wait for the files the peer's run before it left unwritten
// and for the removal of the results between runs.
Run runAll(const fs::path& dir, const std::vector<std::vector<std::string>>& commands)
{
    ::sync();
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

// Removes the result files of both programs (everything but the samples,
// their run parameters and the calibration): the next run is a first
// evaluation of the folder.
void removeResults(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string x = e.path().extension().string();
        if (x != ".qzc" && x != ".set" && x != ".kal") fs::remove(e.path());
    }
}

Run medianByWall(std::vector<Run> v)
{
    std::sort(v.begin(), v.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
    return v[v.size() / 2];
}

// Alternating runs of elvano-eval and of the peer on the same folder, the
// median of each.  fresh: the results of both are removed before every
// run (a first evaluation); else they are those of the run before (a
// repeated evaluation, the peer overwriting its files as always).
template <class Ours, class Theirs>
std::pair<Run, Run> alternate(const fs::path& dir, int repetitions, bool fresh, Ours ours, Theirs theirs)
{
    std::vector<Run> o, p;
    if (!fresh) {  // both folders hold results from the start
        ours();
        theirs();
    }
    for (int i = 0; i < repetitions; ++i) {
        if (fresh) removeResults(dir);
        o.push_back(ours());
        if (fresh) removeResults(dir);
        p.push_back(theirs());
    }
    return {medianByWall(o), medianByWall(p)};
}

void report(benchmark::State& state, const Run& o, const Run& p, double n)
{
    state.SetIterationTime(o.wall);
    state.counters["elvano_s"] = o.wall;
    state.counters["peer_s"] = p.wall;
    state.counters["wall_ratio"] = o.wall / p.wall;
    state.counters["elvano_ms_per_sample"] = 1000 * o.wall / n;
    state.counters["peer_ms_per_sample"] = 1000 * p.wall / n;
    state.counters["elvano_cpu_ms_per_sample"] = 1000 * o.cpu / n;
    state.counters["peer_cpu_ms_per_sample"] = 1000 * p.cpu / n;
}

// elvano-eval --threads 1 against the peer on 10 to 10,000 samples: the
// wall time of each, their ratio (ours / peer) and the time per sample.
// Second argument 1: a first evaluation (no results in the folder), 0: a
// repeated one.
void BM_EvalVsPeer(benchmark::State& state)
{
    Samples s(static_cast<int>(state.range(0)));
    const bool fresh = state.range(1) != 0;
    const int repetitions = state.range(0) >= 10000 ? 3 : 5;
    for (auto _ : state) {
        const auto [o, p] = alternate(
            s.dir.path(), repetitions, fresh, [&] { return runAll(s.dir.path(), {elvano(s.names, 1)}); },
            [&] { return runAll(s.dir.path(), {peer(s.names)}); });
        report(state, o, p, static_cast<double>(s.names.size()));
    }
}
BENCHMARK(BM_EvalVsPeer)
    ->ArgNames({"samples", "fresh"})
    ->ArgsProduct({{10, 200, 1000, 10000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 1000 samples on all cores: elvano-eval's threads against the peer run as
// one process per core; speedup_over_peer = peer / ours.
void BM_AllCores1000(benchmark::State& state)
{
    Samples s(1000);
    const bool fresh = state.range(0) != 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        const auto [o, p] = alternate(
            s.dir.path(), 5, fresh, [&] { return runAll(s.dir.path(), {elvano(s.names, cores)}); },
            [&] { return runAll(s.dir.path(), peerPerCore(s.names, cores)); });
        report(state, o, p, static_cast<double>(s.names.size()));
        state.counters["cores"] = cores;
        state.counters["speedup_over_peer"] = p.wall / o.wall;
    }
}
BENCHMARK(BM_AllCores1000)
    ->ArgName("fresh")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

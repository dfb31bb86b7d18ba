// The whole evaluation of a simulated sample, from the raw file to the result
// files, on each detector path, and the headless evaluator over 1000
// simulated samples on 1..N threads.
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <thread>

#include "evaluation/core/batch.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/core/simulate.h"
#include "files/core/family.h"

using namespace elvano::evaluation;
namespace fs = std::filesystem;

namespace {

// The benchmarks here share two helpers: a temporary folder that lives as long as one benchmark
// call, and a writer that fills it with a simulated sample and its calibration. Samples are
// written before the timed loop, so simulation is not measured. Each benchmark works in its own
// folder, so no result files carry over from one to the next.
struct Folder {
    fs::path dir;
    Folder()
    {
        std::string templ = (fs::temp_directory_path() / "elvano-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer; dir
        // is taken from it afterwards.
        if (!::mkdtemp(templ.data())) throw std::runtime_error("no temporary folder");
        dir = templ;
    }
    ~Folder()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir, ec);
    }
};

std::string writeSimulated(const fs::path& dir, int k, std::string& kal)
{
    SimulationParameters p;
    p.seed = static_cast<std::uint64_t>(k + 1);
    // The mass repeats every 100 samples while the seed does not: k = 0 and k = 100 both give
    // 50000, with seeds 1 and 101; k = 99 gives 149000.
    p.Mw = 50000 + 1000 * (k % 100);
    p.concNoise = p.lallsNoise = 1e-5L;
    // Built piecewise: GCC 12 warns falsely about a concatenated temporary at -O3.
    std::string name = "s";
    name += std::to_string(k);
    name += ".qzc";
    const std::string qzc = (dir / name).string();
    // Every sample of a folder names the same calibration file, so the path from the last call
    // serves them all.
    kal = (dir / "column.kal").string();
    writeSample(simulate(p), qzc, kal);
    return qzc;
}

void BM_ConcentrationPath(benchmark::State& state)
{
    Folder f;
    std::string kal;
    const std::string qzc = writeSimulated(f.dir, 0, kal);
    for (auto _ : state) {
        EvaluationInput in = inputFromSample(qzc, Detector::Concentration);
        in.calibrationFile = kal;
        const EvaluationResult r = evaluate(in);
        saveResults(r);
        benchmark::DoNotOptimize(r.Mw);
    }
}
BENCHMARK(BM_ConcentrationPath)->Unit(benchmark::kMillisecond);

void BM_LightScatteringPath(benchmark::State& state)
{
    Folder f;
    std::string kal;
    const std::string qzc = writeSimulated(f.dir, 0, kal);
    EvaluationInput conc = inputFromSample(qzc, Detector::Concentration);
    conc.calibrationFile = kal;
    // The light-scattering path needs the saved concentration result, so that is made once,
    // outside the timing.
    saveResults(evaluate(conc));
    for (auto _ : state) {
        const EvaluationResult r = evaluate(inputFromSample(qzc, Detector::LightScattering));
        saveResults(r);
        benchmark::DoNotOptimize(r.Mw);
    }
}
BENCHMARK(BM_LightScatteringPath)->Unit(benchmark::kMillisecond);

// elvano-eval --lalls over 1000 samples; the argument is the thread count.
void BM_Batch1000(benchmark::State& state)
{
    Folder f;
    std::string kal;
    std::vector<std::string> samples;
    for (int k = 0; k < 1000; ++k) samples.push_back(writeSimulated(f.dir, k, kal));
    BatchOptions o;
    o.calibrationFile = kal;
    o.lalls = true;
    o.threads = static_cast<unsigned>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<SampleOutcome> out = evaluateSamples(samples, o);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // evaluateSamples returns failures in the outcomes instead of throwing, so they must be
        // looked for here.
        for (const SampleOutcome& s : out)
            if (!s.errors.empty()) state.SkipWithError(s.errors.front().c_str());
    }
    // Wall time per sample (both paths) over all iterations.
    state.counters["ms_per_sample"] =
        1000 * seconds / (static_cast<double>(state.iterations()) * static_cast<double>(samples.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(samples.size()));
}

void threadCounts(benchmark::internal::Benchmark* b)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Powers of two below the core count, then the count itself: 12 cores give 1, 2, 4, 8, 12, and
    // 8 cores give 1, 2, 4, 8.
    for (unsigned t = 1; t < cores; t *= 2) b->Arg(t);
    b->Arg(cores);
}
// With a single iteration the folder holds no results yet; a second would find them unchanged and
// skip the commit thread's writing. Real time is used because the work is spread over several
// threads.
BENCHMARK(BM_Batch1000)->Apply(threadCounts)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

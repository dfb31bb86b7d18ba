// DESMEAR_SAMPLE on a smeared sample of 1000 records (the most a combined
// trace file holds) and on one of 200, files and all.  No other library does
// this job, so the table gives the time per call alone.
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "libs/svxhmm/svxhmm.h"
#include "libs/svxhmm/tests/hmm_fixture.h"
#include "tests/support/bench_ratio.h"

namespace {

constexpr long double kD = 29.5L, kK = 1.05L, kSigma = 0.35L;

void desmear(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("svxhmm_bench_" + std::to_string(::getpid()) + "_" + std::to_string(count));
    std::filesystem::create_directories(dir);
    // The volume grid spans the same 10 mL whatever the record count.
    const long double dv = 10.0L / count;
    const hmmtest::Trace t = hmmtest::smearedSample(count, 14.0L, dv, kD, kK, kSigma);
    const std::string in = hmmtest::writeSample(dir.string(), "sample", t);
    const std::string kal = (dir / "ps.kal").string();
    hmmtest::writeKal(kal, kD, kK, {12, 15, 18, 21});
    auto v = std::make_unique<Mess>(), ev = std::make_unique<Mess>(), grev = std::make_unique<Mess>();
    PMess pv = v->first(), pe = ev->first(), pg = grev->first();
    Integer n = 0;
    for (auto _ : state) {
        DESMEAR_SAMPLE(in.c_str(), kal.c_str(), &pv, &pe, &pg, &n);
        benchmark::DoNotOptimize(n);
    }
    if (SVXHMM_LASTERROR() != 0) state.SkipWithError(SVXHMM_LASTERRORTEXT());
    std::filesystem::remove_all(dir);
}

BENCHMARK(desmear)->Name("DESMEAR_SAMPLE/alone")->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return svxbench::runAll(argc, argv); }

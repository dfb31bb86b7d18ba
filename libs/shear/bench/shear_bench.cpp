// BSW on log-normal distributions of 1000 points, files and all.  No other
// library does this job, so the table gives the time per call alone.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/core/mmdfile.h"
#include "libs/shear/shear.h"
#include "tests/support/bench_ratio.h"

namespace {

// Weight over ln M of a log-normal distribution with the given Mw and Mw/Mn.
std::vector<MMD> logNormal(long double mw, long double pdi, int points)
{
    const long double s2 = std::log(pdi), s = std::sqrt(s2), mu = std::log(mw) - s2 / 2;
    std::vector<MMD> r;
    for (int i = 0; i < points; ++i) {
        const long double x = mu - 5 * s + 10 * s * i / (points - 1);
        r.push_back(MMD{Real(x), Real(std::exp(-(x - mu) * (x - mu) / (2 * s2)))});
    }
    return r;
}

void bsw(benchmark::State& state)
{
    const long double pdi = state.range(0) / 10.0L;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("shear_bench_" + std::to_string(::getpid()) + "_" + std::to_string(state.range(0)));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "sample.qzm").string();
    elvano::files::writeMmdFile(path, logNormal(200000, pdi, 1000));
    auto f = std::make_unique<Mess>(), g1 = std::make_unique<Mess>(), g2 = std::make_unique<Mess>();
    PMess pf = f->first(), p1 = g1->first(), p2 = g2->first();
    Integer n = 0;
    for (auto _ : state) {
        BSW(path.c_str(), &n, &pf, &p1, &p2);
        benchmark::DoNotOptimize(n);
    }
    if (SHEAR_LASTERROR() != 0) state.SkipWithError(SHEAR_LASTERRORTEXT());
    std::filesystem::remove_all(dir);
}

// Mw/Mn 1.1, 2 and 4, 1000 points each.
BENCHMARK(bsw)->Name("BSW 1000 points Mw/Mn x10/alone")->Arg(11)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return svxbench::runAll(argc, argv); }

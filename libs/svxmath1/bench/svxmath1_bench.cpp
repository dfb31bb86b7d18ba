// SMOOFT and REALFT against the same jobs done with GSL's radix-2 real FFT.
// Run the target svxmath1_bench; it ends with a table of the two times and
// their ratio.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gsl/gsl_fft_halfcomplex.h>
#include <gsl/gsl_fft_real.h>
#include <memory>
#include <random>
#include <vector>

#include "libs/svxmath1/svxmath1.h"
#include "tests/support/bench_ratio.h"

namespace {

std::vector<double> curve(int n)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0, 1);
    std::vector<double> y;
    for (int i = 0; i < n; ++i) {
        const double u = (i - 0.55 * n) / (0.1 * n);
        y.push_back(Real(0.05 + 3 * std::exp(-u * u / 2) + 0.01 * g(rng)).value());
    }
    return y;
}

// The smoothing of SMOOFT written on GSL's transforms: detrend, pad to the
// power of two, weight the frequencies, transform back, add the line.
void gslSmooth(std::vector<double>& work, const std::vector<double>& y, double window)
{
    const int n = int(y.size());
    const long L = n + std::lround(2 * window);
    int m = 2;
    while (m < L) m *= 2;
    work.assign(m, 0.0);
    const double first = y[0], last = y[n - 1], r = 1.0 / (n - 1);
    for (int j = 1; j <= n; ++j) work[j - 1] = y[j - 1] - r * (first * (n - j) + last * (j - 1));
    gsl_fft_real_radix2_transform(work.data(), 1, m);
    const int h = m / 2;
    const double c = (window / m) * (window / m);
    for (int k = 1; k < h; ++k) {
        const double f = std::max(0.0, 1 - c * k * k);
        work[k] *= f;
        work[m - k] *= f;
    }
    work[h] *= std::max(0.0, 1 - 0.25 * window * window);
    gsl_fft_halfcomplex_radix2_inverse(work.data(), 1, m);
    for (int j = 1; j <= n; ++j) work[j - 1] += r * (first * (n - j) + last * (j - 1));
}

// The curve as Reals, converted once; each iteration copies it into the
// work array, as the GSL side copies its doubles.
std::unique_ptr<Mess> asReals(const std::vector<double>& y)
{
    auto m = std::make_unique<Mess>();
    for (std::size_t i = 0; i < y.size(); ++i) m->data[i] = Real(y[i]);
    return m;
}

void smoothOurs(benchmark::State& state)
{
    const auto y = curve(int(state.range(0)));
    const auto source = asReals(y);
    auto m = std::make_unique<Mess>();
    PMess p = m->first();
    const Real window(20);
    for (auto _ : state) {
        std::copy(source->data, source->data + y.size(), p);
        SMOOFT(&p, Integer(y.size()), window);
        benchmark::DoNotOptimize(p[0]);
    }
}

void smoothGsl(benchmark::State& state)
{
    const auto y = curve(int(state.range(0)));
    std::vector<double> work;
    for (auto _ : state) {
        gslSmooth(work, y, 20);
        benchmark::DoNotOptimize(work.data());
    }
}

void realftOurs(benchmark::State& state)
{
    const int n = int(state.range(0));  // reals
    const auto y = curve(n);
    const auto source = asReals(y);
    auto m = std::make_unique<Mess>();
    PMess p = m->first();
    for (auto _ : state) {
        std::copy(source->data, source->data + n, p);
        REALFT(&p, Integer(n / 2), 1);
        benchmark::DoNotOptimize(p[0]);
    }
}

void realftGsl(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto y = curve(n);
    std::vector<double> work(n);
    for (auto _ : state) {
        std::copy(y.begin(), y.end(), work.begin());
        gsl_fft_real_radix2_transform(work.data(), 1, n);
        benchmark::DoNotOptimize(work.data());
    }
}

BENCHMARK(smoothOurs)->Name("SMOOFT window 20/ours")->Arg(3000);
BENCHMARK(smoothGsl)->Name("SMOOFT window 20/gsl")->Arg(3000);
BENCHMARK(realftOurs)->Name("REALFT forward/ours")->Arg(4096);
BENCHMARK(realftGsl)->Name("REALFT forward/gsl")->Arg(4096);

}  // namespace

// The repetitions of ours and GSL's run interleaved in random order (unless
// the command line says otherwise), so that a change in the machine's load
// during the run weighs on both sides alike.
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!given) args.push_back(interleave);
    return svxbench::runAll(int(args.size()), args.data());
}

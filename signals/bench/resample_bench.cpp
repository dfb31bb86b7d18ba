// The resampling of a raw trace onto the 0.05 min grid against GSL's
// natural cubic spline through the same points, evaluated at the same grid
// times (the way a script would resample): runs of 600 records (0.05 min
// apart, as the simulator writes them: every grid point falls a little off
// a raw time, so the spline is solved) and of 3000 records (0.01 min), and
// a run sampled on the walked grid itself, where no spline is needed.  Run
// the target resample_bench; it ends with a table of the times and ratios.
#include <cmath>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_interp.h>
#include <gsl/gsl_spline.h>
#include <random>
#include <vector>

#include "signals/core/signaltrace.h"
#include "tests/support/bench_ratio.h"

namespace {

// A chromatogram: a baseline, a Gaussian peak and noise, for count records
// spaced by step (min) from 0, or on the resampling's own time walk.
struct Run {
    std::vector<Real> t, y;
    std::vector<double> dt, dy, grid;

    Run(int count, long double step, bool walked)
    {
        std::mt19937_64 rng(3);
        std::normal_distribution<double> noise(0, 1e-5);
        Real walk = Real(1);
        const long double length = count * step;
        for (int k = 0; k < count; ++k) {
            const Real time = walked ? walk : Real(k * step);
            walk = Real(walk.value() + 0.05L);
            const long double u = (time.value() - length / 2) / (length / 12);
            t.push_back(time);
            y.push_back(Real(0.05L + 0.3L * std::exp(-u * u) + noise(rng)));
            dt.push_back(t.back().asDouble());
            dy.push_back(y.back().asDouble());
        }
        const elvano::signals::Trace r = elvano::signals::resample(t.data(), y.data(), count);
        for (int k = 1; k <= r.n; ++k) grid.push_back((*r.times)[k].asDouble());
    }
};

void ours(benchmark::State& state, int count, long double step, bool walked)
{
    const Run run(count, step, walked);
    for (auto _ : state) {
        elvano::signals::Trace r = elvano::signals::resample(run.t.data(), run.y.data(), count);
        benchmark::DoNotOptimize(r.signal->first());
    }
}

void gsl(benchmark::State& state, int count, long double step, bool walked)
{
    const Run run(count, step, walked);
    std::vector<double> out(run.grid.size());
    // GSL does not extrapolate: the few grid points past the last raw time
    // (where the raw step is below 0.05 min) are reported as out of range.
    gsl_set_error_handler_off();
    for (auto _ : state) {
        gsl_spline* s = gsl_spline_alloc(gsl_interp_cspline, static_cast<std::size_t>(count));
        gsl_interp_accel* a = gsl_interp_accel_alloc();
        gsl_spline_init(s, run.dt.data(), run.dy.data(), static_cast<std::size_t>(count));
        for (std::size_t k = 0; k < run.grid.size(); ++k) gsl_spline_eval_e(s, run.grid[k], a, &out[k]);
        benchmark::DoNotOptimize(out.data());
        gsl_interp_accel_free(a);
        gsl_spline_free(s);
    }
}

BENCHMARK_CAPTURE(ours, 600, 600, 0.05L, false)
    ->Name("Resample/ours/600 records, 0.05 min")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gsl, 600, 600, 0.05L, false)
    ->Name("Resample/gsl/600 records, 0.05 min")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ours, 3000, 3000, 0.01L, false)
    ->Name("Resample/ours/3000 records, 0.01 min")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gsl, 3000, 3000, 0.01L, false)
    ->Name("Resample/gsl/3000 records, 0.01 min")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ours, grid, 600, 0.05L, true)
    ->Name("Resample/ours/600 records on the grid")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gsl, grid, 600, 0.05L, true)
    ->Name("Resample/gsl/600 records on the grid")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return svxbench::runAll(argc, argv); }

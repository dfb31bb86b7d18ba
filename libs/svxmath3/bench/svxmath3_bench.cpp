// SPLINE and SPLINEVALUE against GSL's natural cubic spline on the same
// points.  Run the target svxmath3_bench; it ends with a table of the two
// times and their ratio.
#include <cmath>
#include <gsl/gsl_interp.h>
#include <gsl/gsl_spline.h>
#include <memory>
#include <random>
#include <vector>

#include "libs/svxmath3/svxmath3.h"
#include "tests/support/bench_ratio.h"

namespace {

// A chromatogram-like curve on an uneven grid.
struct Points {
    std::unique_ptr<Mess> x = std::make_unique<Mess>(), y = std::make_unique<Mess>(), y2 = std::make_unique<Mess>();
    PMess px = x->first(), py = y->first(), py2 = y2->first();
    std::vector<double> dx, dy;
    std::vector<double> queries;
    int n;

    explicit Points(int count) : n(count)
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> step(0.03, 0.07);
        double t = 5;
        for (int i = 1; i <= n; ++i) {
            t += step(rng);
            const double u = (t - 2.5 * n * 0.05 - 5) / 10;
            (*x)[i] = Real(t);
            (*y)[i] = Real(100 * std::exp(-u * u) + 0.1 * std::sin(t));
            dx.push_back((*x)[i].value());
            dy.push_back((*y)[i].value());
        }
        std::uniform_real_distribution<double> q(dx.front(), dx.back());
        for (int i = 0; i < 1024; ++i) queries.push_back(q(rng));
    }
};

void splineOurs(benchmark::State& state)
{
    Points p(int(state.range(0)));
    for (auto _ : state) {
        SPLINE(&p.px, &p.py, Integer(p.n), Real(1E30L), Real(1E30L), &p.py2);
        benchmark::DoNotOptimize(p.y2->first());
    }
}

void splineGsl(benchmark::State& state)
{
    Points p(int(state.range(0)));
    gsl_spline* s = gsl_spline_alloc(gsl_interp_cspline, p.n);
    for (auto _ : state) {
        gsl_spline_init(s, p.dx.data(), p.dy.data(), p.n);
        benchmark::DoNotOptimize(s);
    }
    gsl_spline_free(s);
}

void valueOurs(benchmark::State& state)
{
    Points p(int(state.range(0)));
    SPLINE(&p.px, &p.py, Integer(p.n), Real(1E30L), Real(1E30L), &p.py2);
    std::vector<Real> q(p.queries.begin(), p.queries.end());
    std::vector<Real> out(q.size());
    benchmark::DoNotOptimize(out.data());  // escapes, so that ClobberMemory keeps the stores
    std::size_t i = 0;
    for (auto _ : state) {
        // Each value is stored in an array, as the callers resample a trace
        // onto a grid.
        out[i & 1023] = SPLINEVALUE(&p.px, &p.py, &p.py2, Integer(p.n), q[i & 1023]);
        ++i;
        benchmark::ClobberMemory();
    }
}

void valueGsl(benchmark::State& state)
{
    Points p(int(state.range(0)));
    gsl_spline* s = gsl_spline_alloc(gsl_interp_cspline, p.n);
    gsl_spline_init(s, p.dx.data(), p.dy.data(), p.n);
    std::vector<double> out(p.queries.size());
    benchmark::DoNotOptimize(out.data());
    std::size_t i = 0;
    for (auto _ : state) {
        // No accelerator: a bisection per call, the same work as ours.
        out[i & 1023] = gsl_spline_eval(s, p.queries[i & 1023], nullptr);
        ++i;
        benchmark::ClobberMemory();
    }
    gsl_spline_free(s);
}

BENCHMARK(splineOurs)->Name("SPLINE/ours")->Arg(5000);
BENCHMARK(splineGsl)->Name("SPLINE/gsl")->Arg(5000);
BENCHMARK(valueOurs)->Name("SPLINEVALUE/ours")->Arg(50)->Arg(500)->Arg(5000);
BENCHMARK(valueGsl)->Name("SPLINEVALUE/gsl")->Arg(50)->Arg(500)->Arg(5000);

}  // namespace

// The repetitions of ours and GSL's run interleaved in random order, so that
// a change of load on a shared machine during the run falls on both alike
// (pass --benchmark_enable_random_interleaving=false to run them in turn).
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    return svxbench::runAll(int(args.size()), args.data());
}

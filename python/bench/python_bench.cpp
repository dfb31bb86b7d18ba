// elvano.evaluate_many against the numpy/scipy peer (bench/peer_eval.py), both
// run by one embedded Python interpreter in this process on the same 200
// simulated samples (each on its own copy, so that neither reads the other's
// result files).  Prints both times and their ratio.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <pybind11/embed.h>
#include <string>

namespace py = pybind11;

namespace {

constexpr int Samples = 200;

// Makes the samples once: folder ours/ for elvano, peer/ for the peer script.
py::object& setup()
{
    static py::object state = [] {
        py::module_ sys = py::module_::import("sys");
        sys.attr("path").attr("insert")(0, ELVANO_PYTHON_MODULE_DIR);
        sys.attr("path").attr("insert")(0, ELVANO_PEER_DIR);
        py::dict g;
        g["n"] = Samples;
        py::exec(R"(
import os, shutil, tempfile
import elvano, peer_eval
root = tempfile.mkdtemp(prefix="elvano-pybench-")
paths = {"ours": [], "peer": []}
for side in paths:
    os.makedirs(os.path.join(root, side))
cal = os.path.join(root, "ours", "column.kal")
for i in range(n):
    s = os.path.join(root, "ours", "s%03d.qzc" % i)
    elvano.simulate(s, calibration=cal, mw=50000 + 1000 * i, dispersity=1.5 + (i % 10) * 0.1, seed=i + 1)
    paths["ours"].append(s)
for f in os.listdir(os.path.join(root, "ours")):
    shutil.copy(os.path.join(root, "ours", f), os.path.join(root, "peer", f))
paths["peer"] = [p.replace(os.sep + "ours" + os.sep, os.sep + "peer" + os.sep) for p in paths["ours"]]
peer_cal = os.path.join(root, "peer", "column.kal")
kal = [[float(x) for x in line.split()] for line in open(peer_cal) if line.strip()]
kal_v = [r[0] for r in kal]
kal_lg = [r[1] for r in kal]
def run_ours():
    rs = elvano.evaluate_many(paths["ours"], cal)
    assert all(r.ok for r in rs), [r.error for r in rs if not r.ok][:3]
def run_peer():
    for p in paths["peer"]:
        peer_eval.evaluate(p, kal_v, kal_lg)
)",
                 g);
        return py::object(g);
    }();
    return state;
}

void run(benchmark::State& state, const char* function)
{
    py::object f = setup()[function];
    for (auto _ : state) f();
    state.SetItemsProcessed(state.iterations() * Samples);
}

void BM_ours(benchmark::State& state) { run(state, "run_ours"); }
void BM_peer(benchmark::State& state) { run(state, "run_peer"); }

}  // namespace

// Wall time: evaluate_many works on all cores, the peer on one.
BENCHMARK(BM_ours)
    ->Name("evaluate_many_200/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_peer)
    ->Name("evaluate_many_200/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

namespace {

// The usual table, then the medians of both and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void printRatio() const
    {
        const auto ours = median_.find("evaluate_many_200/ours"), peer = median_.find("evaluate_many_200/peer");
        if (ours == median_.end() || peer == median_.end()) return;
        std::printf(
            "\nMedian wall time for 200 samples: elvano.evaluate_many %.1f ms, numpy/scipy peer %.1f ms, "
            "ours/peer %.3f (%.1fx faster)\n",
            ours->second, peer->second, ours->second / peer->second, peer->second / ours->second);
    }

private:
    std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv)
{
    py::scoped_interpreter interpreter;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    py::exec("import shutil; shutil.rmtree(root, ignore_errors=True)", setup());
    return 0;
}

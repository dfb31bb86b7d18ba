// The one resampler of a raw trace (signals/core) against the two it
// replaced, kept here as they were: the signal windows' natural spline
// through every raw point evaluated at every grid point, and the
// evaluation's, which took a raw value where the grid point is a raw time.
// On the real raw runs of tests/data (as recorded, moved onto the grid,
// partly on it) and on random runs both callers give the Reals of the old
// code bit for bit, and the result files of the benchmark's simulated
// samples are byte-identical to those evaluated from the old resampling.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "evaluation/core/batch.h"
#include "evaluation/core/broadening.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/core/simulate.h"
#include "evaluation/core/trace.h"
#include "files/core/family.h"
#include "files/core/instrumentimport.h"
#include "files/core/rawdatafile.h"
#include "files/core/resultset.h"
#include "libs/svxmath3/svxmath3.h"
#include "signals/core/signaltrace.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
namespace f = elvano::files;
using svxtest::TempDir;

namespace {

struct Curve {
    std::vector<Real> t, y;
};

// The raw points in Mess arrays, 1..n, and their natural spline, as both
// old resamplings held them.
struct OldSpline {
    std::unique_ptr<Mess> x = std::make_unique<Mess>(), v = std::make_unique<Mess>(), y2 = std::make_unique<Mess>();
    int n;
    OldSpline(const Real* t, const Real* y, int count) : n(count)
    {
        for (int i = 1; i <= n; ++i) {
            (*x)[i] = t[i - 1];
            (*v)[i] = y[i - 1];
        }
    }
    void solve()
    {
        PMess px = x->first(), pv = v->first(), py2 = y2->first();
        SPLINE(&px, &pv, static_cast<int16_t>(n), Real(1.0E30L), Real(1.0E30L), &py2);
        EXPECT_EQ(SVXMATH3_LASTERROR(), 0);
    }
    Real at(Real tt)
    {
        PMess px = x->first(), pv = v->first(), py2 = y2->first();
        return SPLINEVALUE(&px, &pv, &py2, static_cast<int16_t>(n), tt);
    }
};

// The signal windows' resampling as it was: the spline through all n
// points, evaluated at t[0] - 0.05 + k 0.05 (the time advanced as a Real)
// while the point before does not pass the second last time.
Curve oldSplineEverywhere(const Real* t, const Real* y, int n)
{
    OldSpline spline(t, y, n);
    spline.solve();
    Curve out;
    const Real e = t[n - 2];
    Real tt = Real(t[0].value() - 0.05L);
    while (e.value() >= tt.value()) {
        tt = Real(tt.value() + 0.05L);
        out.t.push_back(tt);
        out.y.push_back(spline.at(tt));
    }
    return out;
}

// The evaluation's resampling as it was: a raw value where the grid point is
// a raw time of a nonzero value whose interval is a Real, the spline from
// the first grid point that is not.
Curve oldRawValueWhereOnTheGrid(const Real* t, const Real* y, int n)
{
    OldSpline spline(t, y, n);
    bool solved = false;
    const Mess& X = *spline.x;
    const Mess& Y = *spline.v;
    auto knotValue = [&](long& j, long double tv, Real& value) {
        while (j < n && X[j].value() < tv) ++j;
        if (X[j].value() != tv || Y[j].value() == 0) return false;
        const long lo = j < n ? j : n - 1;
        const long double d = X[lo + 1].value() - X[lo].value();
        if (Real(d).value() != d) return false;
        value = Y[j];
        return true;
    };
    Curve out;
    const long double e = t[n - 2].value();
    Real tt = Real(t[0].value() - 0.05L);
    long j = 1;
    while (e >= tt.value()) {
        tt = Real(tt.value() + 0.05L);
        out.t.push_back(tt);
        Real value;
        if (!solved && knotValue(j, tt.value(), value)) {
            out.y.push_back(value);
            continue;
        }
        if (!solved) {
            spline.solve();
            solved = true;
        }
        out.y.push_back(spline.at(tt));
    }
    return out;
}

// Grid points and values that differ from the reference in any bit.
long differences(const Curve& want, const Mess& t, const Mess& y, long n)
{
    if (n != static_cast<long>(want.t.size())) return -1;
    long d = 0;
    for (long k = 1; k <= n; ++k) d += !t[k].identical(want.t[k - 1]) || !y[k].identical(want.y[k - 1]);
    return d;
}

// The used records (all but the last) of every real raw run of tests/data.
std::vector<std::pair<std::string, std::vector<SignalData>>> realRuns()
{
    std::vector<std::pair<std::string, std::vector<SignalData>>> runs;
    for (const char* folder : {"gpcreader_waters_RI_PMMA", "gpcreader_waters_THF_PS_ELSD"}) {
        const fs::path dir = fs::path(svxtest::dataFile(std::string(folder) + "/peak_apex_summary.csv")).parent_path();
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".arw") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            const f::InstrumentTable table = f::readInstrumentTable(p.string());
            runs.emplace_back(p.filename().string(), f::rawRecords(table, f::suggestedMapping(table)));
        }
    }
    return runs;
}

// The time walk of the resampling from a start time.
std::vector<Real> walkedGrid(Real start, std::size_t count)
{
    std::vector<Real> g;
    Real tt = start;
    while (g.size() < count) {
        g.push_back(tt);
        tt = Real(tt.value() + 0.05L);
    }
    return g;
}

}  // namespace

// Each real run as recorded (1/60 min apart: the spline everywhere), its
// values moved onto the walked grid (a raw value at every grid point, also
// with zeros among them), and on the grid for its first half and at its own
// spacing after it.  Both callers, from memory and from a raw-data
// file, give the old Reals.
TEST(Resampling, RealRunsGiveTheOldReals)
{
    TempDir dir;
    const auto runs = realRuns();
    ASSERT_EQ(runs.size(), 18u);
    for (const auto& [name, records] : runs) {
        std::vector<Real> t, y;
        for (std::size_t i = 0; i + 1 < records.size(); ++i) {
            t.push_back(records[i].x);
            y.push_back(records[i].y);
        }
        ASSERT_GT(t.size(), 1000u) << name;
        // A start that the resampling's first step keeps (t0 - 0.05 + 0.05
        // need not give t0 back as a Real).
        Real start = t[0];
        for (int i = 0; i < 20; ++i) start = Real(Real(start.value() - 0.05L).value() + 0.05L);
        ASSERT_TRUE(Real(Real(start.value() - 0.05L).value() + 0.05L).identical(start)) << name;
        std::vector<Real> grid = walkedGrid(start, t.size());
        std::vector<Real> half = grid;
        for (std::size_t i = half.size() / 2; i < half.size(); ++i)
            half[i] = Real(half[i - 1].value() + (t[i].value() - t[i - 1].value()));
        std::vector<Real> withZeros = y;
        // Zeros, every other one with bits beside its zero exponent byte
        // (a file may hold such a pattern; the spline gives the plain 0).
        const std::uint8_t strayZero[6] = {0, 1, 2, 3, 4, 0x85};
        for (std::size_t i = 0; i < withZeros.size(); i += 97)
            withZeros[i] = (i / 97) % 2 ? Real::fromBytes(strayZero) : Real(0);
        const struct {
            const char* how;
            const std::vector<Real>& times;
            const std::vector<Real>& values;
            bool onGrid;
        } cases[] = {
            {"as recorded", t, y, false},
            {"on the grid", grid, y, true},
            {"on the grid with zeros", grid, withZeros, true},
            {"on the grid, then off it", half, y, false},
        };
        for (const auto& c : cases) {
            const int n = static_cast<int>(c.times.size());
            const Curve want = oldSplineEverywhere(c.times.data(), c.values.data(), n);
            const Curve old = oldRawValueWhereOnTheGrid(c.times.data(), c.values.data(), n);
            ASSERT_EQ(old.t.size(), want.t.size());
            long oldDiffer = 0, rawAtGrid = 0;
            for (std::size_t k = 0; k < want.t.size(); ++k) {
                oldDiffer += !old.y[k].identical(want.y[k]);
                rawAtGrid += k < c.times.size() && want.t[k].identical(c.times[k]);
            }
            EXPECT_EQ(oldDiffer, 0) << name << ", " << c.how;
            // The grid cases do put every grid point on a raw time.
            if (c.onGrid) {
                EXPECT_EQ(rawAtGrid, static_cast<long>(want.t.size())) << name << ", " << c.how;
            }

            const elvano::signals::Trace s = elvano::signals::resample(c.times.data(), c.values.data(), n);
            EXPECT_EQ(differences(want, *s.times, *s.signal, s.n), 0) << name << ", " << c.how << " (signal window)";
            const elvano::evaluation::Trace e = elvano::evaluation::resample(c.times.data(), c.values.data(), n);
            EXPECT_EQ(differences(want, *e.time, *e.signal, e.n), 0) << name << ", " << c.how << " (evaluation)";
        }
        // From a raw-data file, both detector columns, as the windows and the
        // batch load it.
        std::vector<SignalData> file = records;
        for (std::size_t i = 0; i < file.size(); ++i) file[i].z = Real(records[i].y.value() * 0.5L + 0.001L);
        const std::string qzc = dir.file("run.qzc");
        f::writeRawData(qzc, file);
        for (auto [kind, detector] :
             {std::pair{elvano::signals::SignalKind::Concentration, elvano::evaluation::Detector::Concentration},
              std::pair{elvano::signals::SignalKind::Lalls, elvano::evaluation::Detector::LightScattering}}) {
            std::vector<Real> column;
            for (std::size_t i = 0; i + 1 < file.size(); ++i)
                column.push_back(elvano::signals::signalColumn(file[i], kind));
            const Curve want = oldSplineEverywhere(t.data(), column.data(), static_cast<int>(t.size()));
            const elvano::signals::Trace s = elvano::signals::loadTrace(qzc, kind);
            EXPECT_EQ(differences(want, *s.times, *s.signal, s.n), 0) << name << " (signal window file)";
            const elvano::evaluation::Trace e = elvano::evaluation::loadTrace(qzc, detector);
            EXPECT_EQ(differences(want, *e.time, *e.signal, e.n), 0) << name << " (evaluation file)";
        }
    }
}

// The samples of the side-by-side benchmark (120 of them, both detector
// paths): the batch writes exactly the bytes that the evaluation of the
// traces resampled by the old code gives.
TEST(Resampling, BenchmarkSamplesGiveTheSameResultFiles)
{
    TempDir dir, ref;
    const std::string kal = dir.file("column.kal");
    std::vector<std::string> samples;
    for (int k = 0; k < 120; ++k) {
        elvano::evaluation::SimulationParameters p;
        p.seed = static_cast<std::uint64_t>(k + 1);
        p.Mw = 50000 + 1000 * k;
        p.concNoise = p.lallsNoise = 1e-5L;
        std::string name = "s";
        name += std::to_string(k);
        name += ".qzc";
        samples.push_back(dir.file(name));
        elvano::evaluation::writeSample(elvano::evaluation::simulate(p), samples.back(), kal);
        fs::copy_file(samples.back(), ref.file(name));
        fs::copy_file(f::companionPath(samples.back(), f::ext::Settings),
                      f::companionPath(ref.file(name), f::ext::Settings));
    }
    elvano::evaluation::BatchOptions o;
    o.calibrationFile = kal;
    o.lalls = true;
    o.threads = 2;
    for (const elvano::evaluation::SampleOutcome& out : elvano::evaluation::evaluateSamples(samples, o))
        ASSERT_TRUE(out.errors.empty()) << out.errors[0];

    std::vector<std::string_view> members = f::resultSetMembers(f::ResultSetKind::Concentration);
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::LightScattering)) members.push_back(e);
    for (const std::string& sample : samples) {
        const std::string other = ref.file(fs::path(sample).filename().string());
        std::vector<SignalData> records = f::readRawData(other, elvano::evaluation::RawRecordCapacity);
        records.pop_back();
        for (auto d : {elvano::evaluation::Detector::Concentration, elvano::evaluation::Detector::LightScattering}) {
            elvano::evaluation::EvaluationInput in = elvano::evaluation::batchInput(other, o, d);
            std::vector<Real> t, y;
            for (const SignalData& r : records) {
                t.push_back(r.x);
                y.push_back(d == elvano::evaluation::Detector::Concentration ? r.y : r.z);
            }
            const Curve old = oldSplineEverywhere(t.data(), y.data(), static_cast<int>(t.size()));
            ASSERT_EQ(in.time.size(), old.t.size());
            in.time = old.t;
            in.signal = old.y;
            const elvano::evaluation::EvaluationResult r = elvano::evaluation::evaluate(in);
            elvano::evaluation::saveResults(r);
            if (d == elvano::evaluation::Detector::Concentration)
                elvano::evaluation::saveBroadeningResults(r, std::nullopt);
        }
        long compared = 0;
        for (std::string_view e : members) {
            const std::string a = f::companionPath(sample, e), b = f::companionPath(other, e);
            ASSERT_EQ(fs::exists(a), fs::exists(b)) << a;
            if (!fs::exists(a)) continue;
            EXPECT_EQ(svxtest::readBytes(a), svxtest::readBytes(b)) << a;
            ++compared;
        }
        EXPECT_GE(compared, 8) << sample;
    }
}

// Random runs: uneven steps, stretches on the walked grid, both mixed, zero
// values among them, from 2 points up: the one resampler gives the Reals of
// the spline everywhere.
TEST(Resampling, RandomRunsGiveTheOldReals)
{
    std::mt19937_64 rng(11);
    for (int c = 0; c < 600; ++c) {
        const int n = 2 + static_cast<int>(rng() % 400);
        const int mode = static_cast<int>(rng() % 4);  // 0 on the grid, 1 mixed, 2 off it, 3 on it, then off
        Real walk = Real(static_cast<long double>(rng() % 1000) / 37.0L);
        for (int i = 0; i < 20; ++i) walk = Real(Real(walk.value() - 0.05L).value() + 0.05L);
        std::vector<Real> t, y;
        for (int i = 0; i < n; ++i) {
            const bool on = mode == 0 || (mode == 1 && rng() % 2) || (mode == 3 && i < n / 2);
            if (on || t.empty()) {
                t.push_back(walk);
            } else {
                t.push_back(Real(t.back().value() + 0.001L + static_cast<long double>(rng() % 1000) * 1e-4L));
            }
            walk = Real(t.back().value() + 0.05L);
            const auto level = static_cast<long double>(static_cast<std::int64_t>(rng() % 200001) - 100000);
            y.push_back(rng() % 7 == 0 ? Real(0) : Real(level * 1e-5L));
        }
        const Curve want = oldSplineEverywhere(t.data(), y.data(), n);
        const elvano::signals::Trace s = elvano::signals::resample(t.data(), y.data(), n);
        EXPECT_EQ(differences(want, *s.times, *s.signal, s.n), 0) << "case " << c << ", mode " << mode << ", n " << n;
    }
}

// Result sets written by the evaluation: the same bytes as plain library
// calls give, the resampling shortcut against the spline everywhere, and the
// faults: a failed rename part-way, a run killed at a random moment, two
// processes on the same samples, a sample path near PATH_MAX.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits.h>
#include <map>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "evaluation/core/batch.h"
#include "evaluation/core/curveevaluation.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/tests/fixture.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "files/core/mmdfile.h"
#include "files/core/resultset.h"
#include "files/core/textfile.h"
#include "libs/svxmath3/svxmath3.h"
#include "libs/svxsigna/svxsigna.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;
namespace fs = std::filesystem;
namespace f = elvano::files;
using svxtest::TempDir;

namespace {

std::vector<std::string_view> allMembers()
{
    std::vector<std::string_view> m = f::resultSetMembers(f::ResultSetKind::Concentration);
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::LightScattering)) m.push_back(e);
    return m;
}

// Names in the folder that are temporaries of a result set.
std::vector<std::string> leftovers(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".~rs-") != std::string::npos) out.push_back(e.path().string());
    return out;
}

// The result members of a sample, by extension.
std::map<std::string, std::vector<std::uint8_t>> members(const std::string& qzc)
{
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (std::string_view e : allMembers()) {
        const std::string p = f::companionPath(qzc, e);
        if (fs::exists(p)) out[std::string(e)] = svxtest::readBytes(p);
    }
    return out;
}

// The old resampling: the natural spline through all raw points, evaluated
// at every grid point.
Trace splineEverywhere(const Real* t, const Real* y, long n)
{
    auto x = std::make_unique<Mess>(), v = std::make_unique<Mess>(), y2 = std::make_unique<Mess>();
    for (long i = 1; i <= n; ++i) {
        (*x)[i] = t[i - 1];
        (*v)[i] = y[i - 1];
    }
    PMess px = x->first(), pv = v->first(), py2 = y2->first();
    SPLINE(&px, &pv, static_cast<int16_t>(n), Real(1e30L), Real(1e30L), &py2);
    Trace out;
    Real tt = Real(t[0].value() - ResampleStep);
    long k = 0;
    while (t[n - 2].value() >= tt.value()) {
        tt = Real(tt.value() + ResampleStep);
        ++k;
        (*out.time)[k] = tt;
        (*out.signal)[k] = SPLINEVALUE(&px, &pv, &py2, static_cast<int16_t>(n), tt);
    }
    out.n = static_cast<Integer>(k);
    return out;
}

bool sameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, sizeof(Real)) == 0; }

}  // namespace

// Traces on the walked grid (where no spline is needed), off it, partly on
// it, with zero values and with uneven steps: every resampled point has the
// bits of the spline evaluated everywhere.
TEST(Resampling, BitIdenticalToTheSplineEverywhere)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<Real>&, std::vector<Real>&)> make;
    };
    auto signal = [](long double t) { return 0.01L + std::exp(-(t - 15) * (t - 15) / 4) * 0.3L; };
    // The grid walk of the resampling, from a start time.
    auto walked = [](long double start, long count) {
        std::vector<Real> g;
        Real tt = Real(start);
        for (long k = 0; k < count; ++k) {
            g.push_back(tt);
            tt = Real(tt.value() + ResampleStep);
        }
        return g;
    };
    const std::vector<Case> cases = {
        {"simulator times k*0.05",
         [&](auto& t, auto& y) {
             for (long k = 0; k < 601; ++k) t.push_back(Real(k * 0.05L));
             for (const Real& x : t) y.push_back(Real(signal(x.value())));
         }},
        {"on the walked grid",
         [&](auto& t, auto& y) {
             t = walked(0.25L, 601);
             for (const Real& x : t) y.push_back(Real(signal(x.value())));
         }},
        {"on the grid with zero and negative values",
         [&](auto& t, auto& y) {
             t = walked(1, 400);
             for (std::size_t i = 0; i < t.size(); ++i)
                 y.push_back(Real(i % 7 == 0 ? 0.0L : signal(t[i].value()) - 0.1L));
         }},
        {"on the grid, then off it",
         [&](auto& t, auto& y) {
             t = walked(2, 300);
             for (long k = 0; k < 300; ++k) t.push_back(Real(t.back().value() + 0.0437L));
             for (const Real& x : t) y.push_back(Real(signal(x.value())));
         }},
        {"uneven steps",
         [&](auto& t, auto& y) {
             std::mt19937_64 rng(7);
             std::uniform_real_distribution<double> step(0.01, 0.09);
             long double x = 0.5L;
             for (long k = 0; k < 700; ++k) t.push_back(Real(x += step(rng)));
             for (const Real& v : t) y.push_back(Real(signal(v.value())));
         }},
    };
    for (const Case& c : cases) {
        std::vector<Real> t, y;
        c.make(t, y);
        const Trace got = resample(t.data(), y.data(), static_cast<long>(t.size()));
        const Trace want = splineEverywhere(t.data(), y.data(), static_cast<long>(t.size()));
        ASSERT_EQ(got.n, want.n) << c.name;
        long differ = 0;
        for (long k = 1; k <= want.n; ++k)
            differ += !sameBits((*got.time)[k], (*want.time)[k]) || !sameBits((*got.signal)[k], (*want.signal)[k]);
        EXPECT_EQ(differ, 0) << c.name;
    }
}

// Both paths written through the result set (one sample at a time, and the
// batch with one flush for all) hold exactly the bytes that the library
// exports and the writers give when called on plain paths with the same
// arrays.
TEST(ResultSet, SameBytesAsPlainLibraryCalls)
{
    TempDir dir;
    std::vector<evaltest::Sample> samples;
    for (int k = 0; k < 3; ++k) {
        SimulationParameters p;
        p.seed = static_cast<std::uint64_t>(k + 3);
        p.dispersity = 1.5L + 0.5L * k;
        samples.push_back(evaltest::makeSample(dir, "s" + std::to_string(k), p));
    }
    // One at a time, as the windows do.
    TempDir plain;
    for (const evaltest::Sample& s : samples) {
        EvaluationInput in = evaltest::concInput(s);
        in.calibrationFile = samples[0].kal;  // the same column for all
        const EvaluationResult conc = evaluate(in);
        saveResults(conc);
        const EvaluationResult lalls = evaluate(evaltest::lallsInput(s));
        saveResults(lalls);

        // The reference: the library on plain paths in another folder.
        const std::string ref = plain.file(fs::path(s.qzc).filename().string());
        fs::copy_file(f::companionPath(s.qzc, f::ext::Settings), f::companionPath(ref, f::ext::Settings));
        std::vector<Real> v = conc.v, y = conc.y, b = conc.b;
        auto M = std::make_unique<Mess>(), W = std::make_unique<Mess>();
        PMess pv = v.data(), py = y.data(), pb = b.data(), pM = M->first(), pW = W->first();
        Real mn, mw, mz;
        E_V_BERECHNEN(&pv, &py, &pb, &pM, &pW, static_cast<int16_t>(conc.n()), conc.injectedMass, conc.flowRate,
                      conc.scaledLag, conc.vA, conc.vB, &mn, &mw, &mz, samples[0].kal.c_str(),
                      f::companionPath(ref, f::ext::ElutionVolume).c_str());
        ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
        svxtest::writeBytes(f::companionPath(ref, f::ext::Eluogram), {});
        f::writeMmdFile(f::companionPath(ref, f::ext::Distribution), distributionRecords(conc));
        f::writeTextLines(f::companionPath(ref, f::ext::ConcResults), resultSummaryLines(conc));
        f::updateKeyValues(f::companionPath(ref, f::ext::ConcResultExtras), resultExtras(conc));
        std::vector<Real> lv = lalls.v, ly = lalls.y, lb = lalls.b;
        Real integral, a = lalls.vA, bb = lalls.vB, flow = lalls.flowRate;
        const f::DetectorSettings& d = lalls.detector7;
        LALLS_BERECHNEN(lv.data(), ly.data(), lb.data(), static_cast<int16_t>(lalls.n()), lalls.flowRate,
                        lalls.scaledLag, lalls.injectedMass, lalls.vA, lalls.vB, &integral,
                        f::companionPath(ref, f::ext::LallsMass).c_str(), d.G0, d.attenuation, d.refractiveIndex,
                        d.dndc, d.A2, d.angle, d.sigmaL);
        ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
        MWD_BERECHNEN(&mn, &mw, &mz, &a, &bb, &flow, ref.c_str());
        ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
        f::writeTextLines(f::companionPath(ref, f::ext::LallsResults), resultSummaryLines(lalls));

        EXPECT_EQ(members(s.qzc), members(ref)) << s.qzc;
        for (auto kind : {f::ResultSetKind::Concentration, f::ResultSetKind::LightScattering})
            EXPECT_EQ(f::checkResultSet(s.qzc, kind).status, f::ResultSetState::Whole);
    }
    // The batch: a second folder with the same samples.
    TempDir batchDir;
    std::vector<std::string> paths;
    for (const evaltest::Sample& s : samples) {
        const std::string q = batchDir.file(fs::path(s.qzc).filename().string());
        fs::copy_file(s.qzc, q);
        fs::copy_file(f::companionPath(s.qzc, f::ext::Settings), f::companionPath(q, f::ext::Settings));
        paths.push_back(q);
    }
    BatchOptions o;
    o.calibrationFile = samples[0].kal;
    o.lalls = true;
    o.threads = 2;
    for (const SampleOutcome& out : evaluateSamples(paths, o)) EXPECT_TRUE(out.errors.empty()) << out.errors[0];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(members(paths[i]), members(samples[i].qzc)) << paths[i];
    }
    EXPECT_TRUE(leftovers(batchDir.path()).empty());
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// The light-scattering path refuses concentration results of two runs.
TEST(ResultSet, LightScatteringRefusesMixedConcentrationResults)
{
    TempDir dir;
    const evaltest::Sample s = evaltest::makeSample(dir, "run");
    saveResults(evaluate(evaltest::concInput(s)));
    std::vector<std::uint8_t> qzm = svxtest::readBytes(f::companionPath(s.qzc, f::ext::Distribution));
    qzm[7] ^= 1;
    svxtest::writeBytes(f::companionPath(s.qzc, f::ext::Distribution), qzm);
    try {
        evaluate(evaltest::lallsInput(s));
        ADD_FAILURE() << "mixed concentration results were used";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("run.qzm"), std::string::npos) << e.what();
        EXPECT_NE(e.message(100).find("run.qzm"), std::string::npos) << e.message(100);
    }
    EXPECT_FALSE(fs::exists(f::companionPath(s.qzc, f::ext::LallsMass)));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// A rename that fails part-way (the target of the summary is a folder) is
// reported with the file; readers see the set as not whole; once the cause
// is gone the next run on the sample completes the set from what was left.
TEST(ResultSet, FailedRenamePartWayIsReportedAndCompletedLater)
{
    TempDir dir;
    const evaltest::Sample s = evaltest::makeSample(dir, "run");
    saveResults(evaluate(evaltest::concInput(s)));
    const auto before = members(s.qzc);
    const std::string qzw = f::companionPath(s.qzc, f::ext::ConcResults);
    fs::remove(qzw);
    fs::create_directory(qzw);
    svxtest::writeText(qzw + "/keep", "x");

    EvaluationInput in = evaltest::concInput(s);
    in.snFactor = Real(3);
    const EvaluationResult r = evaluate(in);
    try {
        saveResults(r);
        ADD_FAILURE() << "the failed rename was not reported";
    } catch (const f::FileError& e) {
        EXPECT_EQ(e.path(), qzw);
    }
    const f::ResultSetState broken = f::checkResultSet(s.qzc, f::ResultSetKind::Concentration);
    EXPECT_EQ(broken.status, f::ResultSetState::NotWhole);
    EXPECT_NE(broken.reason.find("run.qzw"), std::string::npos) << broken.reason;
    // Renamed before the failure.
    EXPECT_NE(svxtest::readBytes(f::companionPath(s.qzc, f::ext::ElutionVolume)), before.at(".qzx"));

    fs::remove_all(qzw);
    {
        f::ResultSetWriter next(s.qzc, nullptr);
    }
    EXPECT_EQ(f::checkResultSet(s.qzc, f::ResultSetKind::Concentration).status, f::ResultSetState::Whole);
    std::vector<std::string> lines = f::readTextLines(qzw);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 5), "3.000");  // the new run's factor
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

namespace {

// Samples with results of a first run (factor 1.5) and the bytes of the
// results of both runs (1.5 and 3), evaluated in folders of their own.
struct TwoRuns {
    TempDir dir, first, second;
    std::vector<std::string> samples;
    std::string kal;
    std::vector<std::map<std::string, std::vector<std::uint8_t>>> old, fresh;

    explicit TwoRuns(int count)
    {
        for (int k = 0; k < count; ++k) {
            SimulationParameters p;
            p.seed = static_cast<std::uint64_t>(k + 1);
            p.Mw = 50000 + 1000 * k;
            p.concNoise = p.lallsNoise = 1e-4L;
            const evaltest::Sample s = evaltest::makeSample(dir, "s" + std::to_string(k), p);
            samples.push_back(s.qzc);
            kal = s.kal;
        }
        for (auto [folder, factor, bytes] : {std::tuple{&first, 1.5L, &old}, std::tuple{&second, 3.0L, &fresh}}) {
            std::vector<std::string> copies;
            for (const std::string& q : samples) {
                const std::string c = folder->file(fs::path(q).filename().string());
                fs::copy_file(q, c);
                fs::copy_file(f::companionPath(q, f::ext::Settings), f::companionPath(c, f::ext::Settings));
                copies.push_back(c);
            }
            run(copies, factor);
            for (const std::string& c : copies) bytes->push_back(members(c));
        }
        run(samples, 1.5L);
    }
    BatchOptions options(long double factor) const { return evaltest::batchOptions(kal, factor); }
    void run(const std::vector<std::string>& s, long double factor) const
    {
        evaltest::evaluateAll(s, options(factor));
    }
    // A child process evaluating all samples with the factor.
    pid_t spawn(long double factor) const
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = true;
            for (const SampleOutcome& out : evaluateSamples(samples, options(factor))) ok = ok && out.errors.empty();
            ::_exit(ok ? 0 : 1);
        }
        return pid;
    }
    // Every sample holds either all old or all new results, whole by its manifests.
    void expectWholeSets(const std::string& when) const
    {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            for (auto kind : {f::ResultSetKind::Concentration, f::ResultSetKind::LightScattering}) {
                const f::ResultSetState st = f::checkResultSet(samples[i], kind);
                EXPECT_EQ(st.status, f::ResultSetState::Whole) << when << " " << samples[i] << ": " << st.reason;
            }
            const auto now = members(samples[i]);
            EXPECT_TRUE(now == old[i] || now == fresh[i]) << when << ": " << samples[i] << " mixes two runs";
        }
    }
};

}  // namespace

// kill -9 at random moments of a batch over existing results: readers tell a
// set left half renamed, the next run on the samples completes every set
// (old or new, never mixed) and removes every temporary.
TEST(ResultSetFaults, KilledBatchLeavesWholeSets)
{
    TwoRuns runs(40);
    // The length of an uninterrupted run sets the range of the kill times.
    const auto start = std::chrono::steady_clock::now();
    runs.run(runs.samples, 3.0L);
    const double length = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    runs.run(runs.samples, 1.5L);

    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> when(0.2 * length, 1.2 * length);
    for (int round = 0; round < 12; ++round) {
        const long double factor = round % 2 ? 1.5L : 3.0L;
        const double delay = when(rng);
        const pid_t pid = runs.spawn(factor);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string label = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " after " +
                                  std::to_string(delay) + " s";
        // What a reader sees now: a set is whole, or it says that it is not.
        for (const std::string& q : runs.samples) {
            const f::ResultSetState st = f::checkResultSet(q, f::ResultSetKind::Concentration);
            if (!st.whole()) {
                EXPECT_FALSE(st.reason.empty()) << label;
            }
        }
        // The next run on each sample begins by completing or removing what
        // the killed one left.
        for (const std::string& q : runs.samples) f::ResultSetWriter next(q, nullptr);
        runs.expectWholeSets(label);
        const auto left = leftovers(runs.dir.path());
        EXPECT_TRUE(left.empty()) << label << ": " << (left.empty() ? "" : left[0]);
    }
    runs.run(runs.samples, 3.0L);
    runs.expectWholeSets("after a last run");
    EXPECT_TRUE(leftovers(runs.dir.path()).empty());
}

// Two processes evaluating the same samples at once (with different factors)
// never leave a set with members of both.
TEST(ResultSetFaults, TwoProcessesNeverMixASet)
{
    TwoRuns runs(60);
    for (int round = 0; round < 3; ++round) {
        const pid_t a = runs.spawn(3.0L);
        const pid_t b = runs.spawn(1.5L);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        int sa = 0, sb = 0;
        ::waitpid(a, &sa, 0);
        ::waitpid(b, &sb, 0);
        EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
        EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
        runs.expectWholeSets("round " + std::to_string(round));
        EXPECT_TRUE(leftovers(runs.dir.path()).empty());
    }
}

// A run killed while it writes the manifests of a sample (the first one
// written, the second not yet) is not completed: both sets stay the old ones,
// so the light-scattering results never stand beside a newer concentration
// run.
TEST(ResultSetFaults, KilledBetweenTheManifestsKeepsTheOldSets)
{
    TwoRuns runs(1);
    const std::string qzc = runs.samples[0];
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto writer = std::make_shared<f::ResultSetWriter>(qzc, nullptr);
        BatchOptions o = runs.options(3.0L);
        for (Detector d : {Detector::Concentration, Detector::LightScattering}) {
            EvaluationInput in = batchInput(qzc, o, d);
            saveResults(evaluate(in, {}, writer), false);
        }
        writer->stamp();
        // As if killed before the second manifest was written.
        for (const auto& e : fs::directory_iterator(fs::path(qzc).parent_path())) {
            const std::string n = e.path().filename().string();
            if (f::isResultSetTemporary(n) &&
                e.path().extension() == f::manifestExtension(f::ResultSetKind::LightScattering))
                fs::remove(e.path());
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(leftovers(runs.dir.path()).empty());
    {
        f::ResultSetWriter next(qzc, nullptr);
    }
    runs.expectWholeSets("after the recovery");
    EXPECT_EQ(members(qzc), runs.old[0]);
    EXPECT_TRUE(leftovers(runs.dir.path()).empty());
}

// A sample whose path is a few bytes short of PATH_MAX is evaluated on both
// paths: the temporaries never lengthen the path.
TEST(ResultSet, SamplePathNearPathMax)
{
    TempDir dir;
    const evaltest::Sample s = evaltest::makeSample(dir, "run");
    fs::path deep = dir.path();
    const std::string part(200, 'd');
    while (deep.string().size() + part.size() + 1 + 20 < PATH_MAX) {
        deep /= part;
        fs::create_directory(deep);
    }
    const std::size_t room = PATH_MAX - 1 - deep.string().size() - 1 - 4 - 2;  // 2 bytes short
    const std::string name = std::string(std::min<std::size_t>(room, 250), 'n');
    const std::string qzc = (deep / (name + ".qzc")).string();
    ASSERT_LT(qzc.size(), std::size_t(PATH_MAX));
    ASSERT_GT(qzc.size() + 16, std::size_t(PATH_MAX)) << "the test folder is too deep for this check";
    fs::rename(s.qzc, qzc);
    fs::rename(f::companionPath(s.qzc, f::ext::Settings), f::companionPath(qzc, f::ext::Settings));
    BatchOptions o;
    o.calibrationFile = s.kal;
    o.lalls = true;
    const SampleOutcome out = evaluateSample(qzc, o);
    ASSERT_TRUE(out.errors.empty()) << out.errors[0];
    EXPECT_EQ(out.csvLines.size(), 2u);
    for (auto kind : {f::ResultSetKind::Concentration, f::ResultSetKind::LightScattering})
        EXPECT_EQ(f::checkResultSet(qzc, kind).status, f::ResultSetState::Whole);
    EXPECT_TRUE(leftovers(deep).empty());
}

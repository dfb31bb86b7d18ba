// Peak limits on samples a lab measures every day: broad and narrow
// distributions, a small molar mass with a second virial coefficient, a
// bimodal sample, drifting baselines and quantised detector values, all
// simulated with known averages; limits the user sets; and the pieces of the
// limit search on small hand-made traces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "evaluation/core/evaluation.h"
#include "evaluation/core/peaklimits.h"
#include "evaluation/tests/fixture.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/rawdatafile.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;
using evaltest::makeSample;
using svxtest::TempDir;
namespace fs = std::filesystem;

namespace {

long double off(long double x, long double truth) { return std::fabs(x - truth) / truth; }

struct SampleCase {
    const char* name;
    SimulationParameters p;
    bool concAccurate;        // the concentration path recovers the truth within 1 %
    bool secondPeak;          // a peak beyond the limits is reported
    bool exactZeros = false;  // the concentration elugram holds values that are exactly 0
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

SimulationParameters params(std::function<void(SimulationParameters&)> set)
{
    SimulationParameters p;
    set(p);
    return p;
}

class Samples : public ::testing::TestWithParam<SampleCase> {};

// Both paths give results; where the concentration path is within 1 % of the
// truth the light-scattering Mn and Mw are within 2 %; the light-scattering
// averages are taken over the limits of the concentration result.
TEST_P(Samples, BothPathsEvaluate)
{
    const SampleCase& c = GetParam();
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run", c.p);
    const EvaluationResult conc = evaluate(evaltest::concInput(s));
    saveResults(conc);
    const EvaluationResult lalls = evaluate(evaltest::lallsInput(s));
    saveResults(lalls);
    const bool concWithin = off(conc.Mn.value(), s.truth.Mn) <= 0.01L && off(conc.Mw.value(), s.truth.Mw) <= 0.01L;
    if (c.concAccurate) {
        EXPECT_TRUE(concWithin) << "conc Mn " << conc.Mn.value() << " Mw " << conc.Mw.value() << " truth " << s.truth.Mn
                                << " " << s.truth.Mw;
    }
    if (concWithin) {
        EXPECT_LE(off(lalls.Mn.value(), s.truth.Mn), 0.02L) << lalls.Mn.value() << " vs " << s.truth.Mn;
        EXPECT_LE(off(lalls.Mw.value(), s.truth.Mw), 0.02L) << lalls.Mw.value() << " vs " << s.truth.Mw;
    }
    EXPECT_EQ(lalls.averageSource, LimitsSource::Concentration);
    // (the summary holds the limits to 0.001 ml)
    EXPECT_NEAR(lalls.averageFrom.value(), conc.vA.value(), 5e-4L);
    EXPECT_NEAR(lalls.averageTo.value(), conc.vB.value(), 5e-4L);
    EXPECT_EQ(!conc.sidePeaks.empty(), c.secondPeak);
    // A drift is measured from both ends of the run and said.
    EXPECT_EQ(conc.drift.active, c.p.concDrift != 0);
    // Quantised values leave exact zeros in the concentration elugram.
    if (c.exactZeros) {
        long zeros = 0;
        for (const EV& e :
             elvano::files::readEvFile(elvano::files::companionPath(s.qzc, elvano::files::ext::ElutionVolume)))
            zeros += e.y.value() == 0;
        EXPECT_GT(zeros, 0);
    }
}

const long double RunTime = 30;  // min, the simulator's default
INSTANTIATE_TEST_SUITE_P(
    Simulated, Samples,
    ::testing::Values(
        SampleCase{"Narrow", params([](auto& p) { p.dispersity = 1.05L; }), true, false},
        SampleCase{"Dispersity2", params([](auto& p) { p.dispersity = 2; }), true, false},
        SampleCase{"Dispersity4", params([](auto& p) { p.dispersity = 4; }), true, false},
        SampleCase{"Dispersity8", params([](auto& p) { p.dispersity = 8; }), true, false},
        SampleCase{"Small20kWithA2", params([](auto& p) {
                       p.Mw = 20000;
                       p.A2 = 1e-3L;
                   }),
                   true, false},
        SampleCase{"DriftUp1e-4V", params([](auto& p) { p.concDrift = p.lallsDrift = 1e-4L / RunTime; }), true, false},
        SampleCase{"DriftUp4e-3V", params([](auto& p) { p.concDrift = p.lallsDrift = 4e-3L / RunTime; }), true, false},
        SampleCase{"DriftDown4e-3V", params([](auto& p) { p.concDrift = p.lallsDrift = -4e-3L / RunTime; }), true,
                   false},
        // Detector values in steps of 0.2 % of the concentration peak.
        SampleCase{"Quantised", params([](auto& p) {
                       p.concResponse = 20000;
                       p.quantum = 0.00468L;
                   }),
                   true, false},
        // The same steps on a peak of 0.1 V cut the tails: not within 1 %,
        // but both paths evaluate, though E(v) holds exact zeros.
        SampleCase{"CoarselyQuantised", params([](auto& p) { p.quantum = 0.00468L; }), false, false, true},
        // Two narrow peaks of equal weight, separated by baseline: the
        // limits stay on the main peak and the second one is reported.
        SampleCase{"Bimodal", params([](auto& p) {
                       p.Mw = 500000;
                       p.dispersity = 1.1L;
                       p.secondWeight = 0.5L;
                       p.secondMw = 20000;
                       p.secondDispersity = 1.1L;
                   }),
                   false, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == '-') ch = 'm';
        return n;
    });

SimulationParameters bimodal()
{
    SimulationParameters p;
    p.Mw = 500000;
    p.dispersity = 1.1L;
    p.secondWeight = 0.5L;
    p.secondMw = 20000;
    p.secondDispersity = 1.1L;
    return p;
}

// The bimodal sample: the note names the second peak where it lies (the
// column elutes M = 20000 at (12 - lg 20000) / 0.5 ml) and its share of the
// area (half); limits that take in both peaks give the whole averages.
TEST(PeakLimits, BimodalSampleIsWarnedAboutAndEvaluatedWholeWithUserLimits)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run", bimodal());
    const EvaluationResult conc = evaluate(evaltest::concInput(s));
    ASSERT_EQ(conc.sidePeaks.size(), 1u);
    const long double vSecond = (12 - std::log10(20000.0L)) / 0.5L;
    EXPECT_NEAR(conc.sidePeaks[0].vMax.value(), vSecond, 0.1L);
    EXPECT_NEAR(conc.sidePeaks[0].share, 0.5L, 0.02L);
    EXPECT_GT(conc.sidePeaks[0].from.value(), conc.vB.value());
    bool noted = false;
    for (const std::string& n : conc.notes) noted = noted || n.find("A further peak") != std::string::npos;
    EXPECT_TRUE(noted);
    ASSERT_EQ(conc.notes.size(), conc.notesGerman.size());

    EvaluationInput in = evaltest::concInput(s);
    in.userLimits = PeakLimits{Real(conc.vA.value()), Real(conc.sidePeaks[0].to.value() + 0.3L)};
    const EvaluationResult whole = evaluate(in);
    EXPECT_TRUE(whole.sidePeaks.empty());
    EXPECT_LE(off(whole.Mn.value(), s.truth.Mn), 0.01L) << whole.Mn.value() << " vs " << s.truth.Mn;
    EXPECT_LE(off(whole.Mw.value(), s.truth.Mw), 0.01L) << whole.Mw.value() << " vs " << s.truth.Mw;
    saveResults(whole);
    EvaluationInput lin = evaltest::lallsInput(s);
    lin.userLimits = in.userLimits;
    const EvaluationResult lalls = evaluate(lin);
    EXPECT_EQ(lalls.averageSource, LimitsSource::User);
    EXPECT_LE(off(lalls.Mn.value(), s.truth.Mn), 0.02L) << lalls.Mn.value() << " vs " << s.truth.Mn;
    EXPECT_LE(off(lalls.Mw.value(), s.truth.Mw), 0.02L) << lalls.Mw.value() << " vs " << s.truth.Mw;
}

struct Sums {
    long double mn, mw, mz;
};
Sums sums(const std::vector<long double>& v, const std::vector<long double>& m, const std::vector<long double>& w,
          long double vA, long double vB)
{
    long double s0 = 0, sm1 = 0, s1 = 0, s2 = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] < vA || v[i] > vB) continue;
        s0 += w[i], sm1 += w[i] / m[i], s1 += w[i] * m[i], s2 += w[i] * m[i] * m[i];
    }
    return {s0 / sm1, s1 / s0, s2 / s1};
}

// The light-scattering averages recomputed from the saved ".pka" line and
// the E(v) of ".qzz": w = E M dv / |dM| summed over vA <= v <= vB.
Sums lallsSums(const std::string& qzc, long double vA, long double vB)
{
    std::ifstream pka(elvano::files::companionPath(qzc, elvano::files::ext::PeakLine));
    long double slope = 0, intercept = 0;
    pka >> slope >> intercept;
    EXPECT_TRUE(pka) << "no line in the .pka";
    const std::vector<SignalData> qzz =
        elvano::files::readRawData(elvano::files::companionPath(qzc, elvano::files::ext::DesmearTrace));
    std::vector<long double> lv, lm, lw;
    for (std::size_t i = 0; i < qzz.size(); ++i) {
        const long double vi = qzz[i].x.value();
        lv.push_back(vi);
        lm.push_back(std::exp(slope * vi + intercept));
        const long double dv = qzz[1].x.value() - qzz[0].x.value();
        lw.push_back(i == 0 ? 0 : qzz[i].y.value() * lm[i] * dv / std::fabs(lm[i] - lm[i - 1]));
    }
    return sums(lv, lm, lw, vA, vB);
}

// Limits the user sets are used exactly: the averages are the sums over the
// points from vA to vB (limits between grid points), on the concentration
// path over its distribution and on the light-scattering path over the
// fitted line of ".pka" and E(v) of ".qzz".
TEST(PeakLimits, UserLimitsGiveTheSumsOverExactlyThatRange)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run", {});
    const PeakLimits limits{Real(12.013L), Real(15.987L)};
    EvaluationInput in = evaltest::concInput(s);
    in.userLimits = limits;
    const EvaluationResult conc = evaluate(in);
    EXPECT_EQ(conc.vA.value(), limits.vA.value());
    EXPECT_EQ(conc.vB.value(), limits.vB.value());
    std::vector<long double> v, m, w;
    for (long i = 0; i < conc.n(); ++i) {
        v.push_back(conc.v[i].value());
        m.push_back(conc.masses[i].value());
        w.push_back(conc.distribution[i].value());
    }
    const Sums ref = sums(v, m, w, 12.013L, 15.987L);
    EXPECT_NEAR_REL(conc.Mn.value(), ref.mn, 1e-9L);
    EXPECT_NEAR_REL(conc.Mw.value(), ref.mw, 1e-9L);
    EXPECT_NEAR_REL(conc.Mz.value(), ref.mz, 1e-9L);
    // One grid point more on either side is a different sum.
    const Sums wider = sums(v, m, w, 11.95L, 16.05L);
    EXPECT_GT(off(wider.mn, ref.mn), 1e-5L);
    saveResults(conc);

    EvaluationInput lin = evaltest::lallsInput(s);
    lin.userLimits = limits;
    const EvaluationResult lalls = evaluate(lin);
    saveResults(lalls);
    const Sums lref = lallsSums(s.qzc, 12.013L, 15.987L);
    EXPECT_NEAR_REL(lalls.Mn.value(), lref.mn, 1e-6L);
    EXPECT_NEAR_REL(lalls.Mw.value(), lref.mw, 1e-6L);
    EXPECT_NEAR_REL(lalls.Mz.value(), lref.mz, 1e-6L);
    EXPECT_EQ(lalls.averageSource, LimitsSource::User);

    // Limits outside the run or in the wrong order are refused.
    for (const PeakLimits& bad :
         {PeakLimits{Real(15), Real(12)}, PeakLimits{Real(-1), Real(12)}, PeakLimits{Real(12), Real(1000)}}) {
        in.userLimits = bad;
        EXPECT_THROW(evaluate(in), EvaluationError);
    }
}

// The light-scattering averages are the sums over the limits of the
// concentration result, the points at those limits included; without that
// summary they are taken over the trace's own limits; the text says which.
TEST(PeakLimits, LightScatteringTakesTheConcentrationLimitsOrItsOwn)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run", {});
    const EvaluationResult conc = evaluate(evaltest::concInput(s));
    saveResults(conc);
    const EvaluationResult withConc = evaluate(evaltest::lallsInput(s));
    saveResults(withConc);
    EXPECT_NE(limitsUsedText(withConc, 0).find("concentration"), std::string::npos);
    const Sums ref = lallsSums(s.qzc, conc.vA.value(), conc.vB.value());
    EXPECT_NEAR_REL(withConc.Mn.value(), ref.mn, 1e-9L);
    EXPECT_NEAR_REL(withConc.Mw.value(), ref.mw, 1e-9L);
    EXPECT_NEAR_REL(withConc.Mz.value(), ref.mz, 1e-9L);
    fs::remove(elvano::files::companionPath(s.qzc, elvano::files::ext::ConcResults));
    const EvaluationResult own = evaluate(evaltest::lallsInput(s));
    EXPECT_EQ(own.averageSource, LimitsSource::Threshold);
    EXPECT_EQ(own.averageFrom.value(), own.vA.value());
    EXPECT_EQ(own.averageTo.value(), own.vB.value());
    EXPECT_NE(limitsUsedText(own, 0).find("this signal"), std::string::npos);
    EXPECT_NE(limitsUsedText(own, 100).find("dieses Signals"), std::string::npos);
}

// --- the pieces on hand-made traces ----------------------------------------

std::vector<Real> grid(long n, long double step = 0.05L)
{
    std::vector<Real> v;
    for (long i = 0; i < n; ++i) v.push_back(Real(10 + step * i));
    return v;
}

std::vector<char> pattern(const std::string& s)
{
    std::vector<char> out;
    for (char c : s) out.push_back(c == '#' ? 1 : 0);
    return out;
}

// '#' above the threshold, '.' below; the maximum at index 6.  A dip shorter
// than the gap (from its first point to the next point above) is bridged.
TEST(PeakLimits, ThresholdSearchBridgesDipsShorterThanTheGap)
{
    struct Case {
        const char* trace;
        long double gap;
        long iL, iR;
    };
    const std::vector<Case> cases = {
        {"...#######...", 0.1L, 2, 10},
        {"..#.#######.#...", 0.1L, 1, 13},  // one-point dips on both sides: 0.05 ml < 0.1
        {"..#.#######.#...", 0, 3, 11},     // gap 0: the first point not above
        {".#..#######..#..", 0.1L, 3, 11},  // two-point dips: 0.1 ml is not shorter
        {".#..#######..#..", 0.2L, 0, 14},
        {"##########.....", 0.1L, -1, 10},  // no point below on the left
        {"....#########.#", 0.1L, 3, -1},   // the last dip is followed by more signal: no end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::vector<char> a = pattern(c.trace);
        const std::vector<Real> v = grid(static_cast<long>(a.size()));
        const LimitIndices r = thresholdLimits(v, a, a, 6, c.gap);
        EXPECT_EQ(r.iL, c.iL);
        EXPECT_EQ(r.iR, c.iR);
    }
}

// Peaks beyond the limits: five points above in a row make a peak; its
// share is its trapezoid area over the whole.
TEST(PeakLimits, SidePeaksAndTheirShare)
{
    const long n = 200;
    const std::vector<Real> v = grid(n);
    std::vector<long double> net(n);
    std::vector<char> above(n);
    auto gauss = [](long double x, long double c, long double s) { return std::exp(-(x - c) * (x - c) / (2 * s * s)); };
    for (long i = 0; i < n; ++i) {
        const long double x = v[i].value();
        net[i] = 3 * gauss(x, 12.5L, 0.2L) + gauss(x, 17.5L, 0.2L);
        above[i] = net[i] > 1e-3L;
    }
    // A single noise spike and a run of four do not count, nor does a run of
    // six points of baseline noise (net near 0: no share of the area).
    above[20] = 1;
    for (long i = 5; i < 9; ++i) above[i] = 1;
    for (long i = 180; i < 186; ++i) above[i] = 1;
    const long iMax = 50;
    const LimitIndices limits = thresholdLimits(v, above, above, iMax, 0.1L);
    ASSERT_GT(limits.iR, iMax);
    const std::vector<SidePeak> peaks = sidePeaks(v, net, above, above, limits, 0.1L, 5);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_NEAR(peaks[0].vMax.value(), 17.5L, 1e-9L);
    // Areas of the two Gaussians: 3 s sqrt(2 pi) and s sqrt(2 pi).
    EXPECT_NEAR(peaks[0].share, 0.25L, 1e-3L);
    EXPECT_LT(peaks[0].from.value(), 17.5L);
    EXPECT_GT(peaks[0].to.value(), 17.5L);
}

// The drift line is used for a linear drift, not for a level baseline, and
// not when the run ends inside the peak (no quiet end).
TEST(PeakLimits, DriftLineOnlyForQuietDriftingEnds)
{
    const long n = 400;
    const std::vector<Real> v = grid(n);
    struct Case {
        const char* name;
        long double drift;  // per ml
        bool endsInPeak;
        bool active;
    };
    for (const Case& c : {Case{"level", 0, false, false}, Case{"drift", 1e-3L, false, true},
                          Case{"falling drift", -1e-3L, false, true}, Case{"ends in a peak", 0, true, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<Real> y;
        for (long i = 0; i < n; ++i) {
            const long double x = v[i].value() - 10;
            const long double noise = 1e-6L * std::sin(1.7L * i);  // small and deterministic
            const long double peak = c.endsInPeak ? std::exp(-std::pow(x - 20, 2) / 2) : 0;
            y.push_back(Real(0.05L + c.drift * x + noise + peak));
        }
        const DriftLine d = driftLine(v, y, 50, 2e-6L);
        EXPECT_EQ(d.active, c.active);
        if (c.active) {
            EXPECT_NEAR(d.b, c.drift, 1e-6L);
            EXPECT_NEAR(d.at(v[200].value()), 0.05L + c.drift * 10, 1e-6L);
            EXPECT_LT(sigmaAboutLine(v, y, 30, d), 2e-6L);
        }
    }
}

TEST(PeakLimits, ParsedAndUserIndices)
{
    const PeakLimits p = parsePeakLimits("12.5,17.25");
    EXPECT_EQ(p.vA.value(), Real(12.5L).value());
    EXPECT_EQ(p.vB.value(), Real(17.25L).value());
    for (const char* bad : {"12.5", "17,12", "a,b", "12,", ",12", "12;17"})
        EXPECT_THROW(parsePeakLimits(bad), std::invalid_argument) << bad;
    const std::vector<Real> v = grid(100);  // 10 .. 14.95
    const LimitIndices ix = userLimitIndices(v, PeakLimits{Real(11.02L), Real(12.98L)});
    EXPECT_EQ(ix.iL, 20);  // 11.00
    EXPECT_EQ(ix.iR, 60);  // 13.00
    const LimitIndices onGrid = userLimitIndices(v, PeakLimits{Real(11), Real(13)});
    EXPECT_EQ(onGrid.iL, 20);
    EXPECT_EQ(onGrid.iR, 60);
}

}  // namespace

// The steps of the evaluation run, each on its own, on small hand-made
// traces whose noise level, limits, segments and regions follow in closed
// form; and the steps the evaluation and the extrapolation runs share.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "evaluation/core/evaluationsteps.h"
#include "evaluation/core/runsteps.h"
#include "files/core/family.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;
using elvano::resources::Msg;
using svxtest::TempDir;

namespace {

// Volumes 0, dv, 2 dv, ... and a signal of the given values.
struct Trace {
    std::vector<Real> v, y;
};

Trace trace(long n, long double dv, const std::function<long double(long)>& y)
{
    Trace t;
    for (long i = 0; i < n; ++i) {
        t.v.push_back(Real(i * dv));
        t.y.push_back(Real(y(i)));
    }
    return t;
}

long double alternating(long i, long double amplitude) { return i % 2 == 0 ? amplitude : -amplitude; }

// The id of the EvaluationError that f throws.
template <class F>
Msg thrownId(F&& f)
{
    try {
        f();
    } catch (const EvaluationError& e) {
        EXPECT_FALSE(e.message(100).empty());
        return e.id();
    }
    ADD_FAILURE() << "no EvaluationError";
    return Msg::Count;
}

std::vector<Msg> ids(const Notes& notes)
{
    std::vector<Msg> out;
    for (const elvano::resources::Message& m : notes) out.push_back(m.id);
    return out;
}

EvaluationInput goodInput(long n)
{
    EvaluationInput in;
    in.time.assign(static_cast<std::size_t>(n), Real(1));
    in.signal.assign(static_cast<std::size_t>(n), Real(1));
    in.flowRate = Real(1);
    in.snFactor = Real(1.5L);
    in.calibrationFile = "a.kal";
    return in;
}

TEST(EvaluationSteps, InputCheckRefusesEachBadInputWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(EvaluationInput&)> spoil;
        Msg id;
    } cases[] = {
        {"lengths", [](EvaluationInput& in) { in.time.pop_back(); }, Msg::EvalTimeSignalLengths},
        {"too long", [](EvaluationInput& in) { in = goodInput(MessCapacity + 1); }, Msg::EvalTraceTooLong},
        {"too short", [](EvaluationInput& in) { in = goodInput(NoisePoints - 1); }, Msg::EvalTraceTooShort},
        // Light scattering needs the end level too: 50 points are not enough.
        {"too short for light scattering",
         [](EvaluationInput& in) {
             in = goodInput(NoisePoints);
             in.detector = Detector::LightScattering;
         },
         Msg::EvalTraceTooShort},
        {"flow rate", [](EvaluationInput& in) { in.flowRate = Real(0); }, Msg::EvalFlowRate},
        {"factor", [](EvaluationInput& in) { in.snFactor = Real(-1); }, Msg::EvalSnFactor},
        {"calibration", [](EvaluationInput& in) { in.calibrationFile.clear(); }, Msg::EvalNoCalibration},
    };
    EXPECT_NO_THROW(checkInput(goodInput(NoisePoints)));
    for (const Case& c : cases) {
        EvaluationInput in = goodInput(100);
        c.spoil(in);
        EXPECT_EQ(thrownId([&] { checkInput(in); }), c.id) << c.name;
    }
    // The light-scattering path has no calibration file.
    EvaluationInput lalls = goodInput(NoisePoints + EndPoints);
    lalls.detector = Detector::LightScattering;
    lalls.calibrationFile.clear();
    EXPECT_NO_THROW(checkInput(lalls));
}

// Noise of +-a about a level: the mean is the level and the sample sigma
// over the first k points a*sqrt(k/(k-1)); with a straight drift under the
// same noise the sigma is taken about the line and comes out the same.
TEST(EvaluationSteps, NoiseLevelAndSigmaFollowTheClosedForm)
{
    const long double a = 0.01L;
    const Trace flat = trace(300, 0.1L, [&](long i) { return 2 + alternating(i, a); });
    const NoiseLevel c = noiseLevel(flat.v, flat.y, false, Real(2));
    EXPECT_NEAR(double(c.level.value()), 2.0, 1e-10);
    EXPECT_NEAR(double(c.sigma.value()), double(a * std::sqrt(30.0L / 29)), 1e-10);
    EXPECT_NEAR(double(c.threshold.value()), double(2 * a * std::sqrt(30.0L / 29)), 1e-10);
    EXPECT_FALSE(c.drift.active);
    EXPECT_TRUE(c.notes.empty());
    EXPECT_EQ(c.at(5), c.level.value());

    const NoiseLevel l = noiseLevel(flat.v, flat.y, true, Real(2));
    EXPECT_NEAR(double(l.sigma.value()), double(a * std::sqrt(50.0L / 49)), 1e-10);
    // The last 21 points: 11 of one sign (the last, index 299, is odd: -a).
    EXPECT_NEAR(double(l.endLevel.value()), double(2 - a / 21), 1e-10);
    EXPECT_EQ(l.at(5), l.endLevel.value());

    const Trace drifting = trace(300, 0.1L, [&](long i) { return 2 + 0.05L * i + alternating(i, a); });
    const NoiseLevel d = noiseLevel(drifting.v, drifting.y, false, Real(2));
    ASSERT_TRUE(d.drift.active);
    EXPECT_NEAR(double(d.sigma.value()), double(a * std::sqrt(30.0L / 29)), 1e-9);
    EXPECT_NEAR(double(d.at(10)), 2 + 0.05 * 100, 1e-9);  // volume 10 is point 100
    EXPECT_EQ(ids(d.notes), std::vector<Msg>{Msg::NoteDrift});
}

// A triangle of height 1 over 2 * 20 points at point 100 on a quiet
// baseline, and a side triangle of height 0.2 over 2 * 5 points at 160:
// the limits are the first points not above the threshold (80 and 120) and
// the side peak, by the trapezoidal rule over its points above the
// threshold (156 .. 164: area 1 - 0.04), carries 0.96 / (20 + 0.96) of the
// area.
Trace twoPeaks()
{
    return trace(220, 0.1L, [](long i) {
        long double y = alternating(i, 1e-6L);
        if (std::labs(i - 100) < 20) y += 1 - std::labs(i - 100) / 20.0L;
        if (std::labs(i - 160) < 5) y += 0.2L * (1 - std::labs(i - 160) / 5.0L);
        return y;
    });
}

TEST(EvaluationSteps, ThresholdLimitsLieWhereTheTriangleMeetsTheThreshold)
{
    const Trace t = twoPeaks();
    const long imax = lastMaximum(t.y);
    EXPECT_EQ(imax, 100);
    const NoiseLevel noise = noiseLevel(t.v, t.y, false, Real(1.5L));
    const ThresholdLimits l = findThresholdLimits(t.v, t.y, noise, false, imax, std::nullopt, Real(0));
    EXPECT_EQ(l.iL, 80);
    EXPECT_EQ(l.iR, 120);
    EXPECT_NEAR(double(l.vA.value()), 8.0, 1e-9);
    EXPECT_NEAR(double(l.vB.value()), 12.0, 1e-9);
    ASSERT_EQ(l.sidePeaks.size(), 1u);
    EXPECT_NEAR(double(l.sidePeaks[0].vMax.value()), 16.0, 1e-9);
    EXPECT_NEAR(double(l.sidePeaks[0].share), 0.96 / 20.96, 1e-5);
    EXPECT_EQ(ids(l.notes), std::vector<Msg>{Msg::NoteSidePeak});
    EXPECT_NE(l.notes[0].text(0).find("16.00"), std::string::npos) << l.notes[0].text(0);

    // Limits the user sets are taken as they are; no side peak is looked for.
    const ThresholdLimits u =
        findThresholdLimits(t.v, t.y, noise, false, imax, PeakLimits{Real(7.55L), Real(17.0L)}, Real(0));
    EXPECT_EQ(u.vA.value(), Real(7.55L).value());
    EXPECT_EQ(u.vB.value(), Real(17.0L).value());
    EXPECT_TRUE(u.sidePeaks.empty());
    EXPECT_EQ(thrownId([&] {
                  findThresholdLimits(t.v, t.y, noise, false, imax, PeakLimits{Real(5), Real(30)}, Real(0));
              }),
              Msg::EvalLimitsOutsideRun);

    // Noise alone never rises above its threshold.
    const Trace quiet = trace(220, 0.1L, [](long i) { return alternating(i, 1e-6L); });
    const NoiseLevel qn = noiseLevel(quiet.v, quiet.y, false, Real(1.5L));
    EXPECT_EQ(thrownId([&] {
                  findThresholdLimits(quiet.v, quiet.y, qn, false, lastMaximum(quiet.y), std::nullopt, Real(0));
              }),
              Msg::EvalNoRise);
}

TEST(EvaluationSteps, BaselineSegmentsTakeTheEndsAndPullOutliersOnTheRightToTheLevel)
{
    // Volumes 0..9; level 1; limits 2.5 and 6.
    const std::vector<long double> ys = {1.1L, 0.9L, 1.0L, 5, 5, 5, 1.005L, 1.02L, 0.98L, 1.0L};
    const Trace t = trace(10, 1, [&](long i) { return ys[std::size_t(i)]; });
    NoiseLevel noise;
    noise.level = Real(1);
    const BaselineSegments s = baselineSegments(t.v, t.y, Real(2.5L), Real(6), noise);
    ASSERT_EQ(s.left.n, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ((*s.left.x)[i].value(), t.v[std::size_t(i - 1)].value());
        EXPECT_EQ((*s.left.y)[i].value(), t.y[std::size_t(i - 1)].value());
    }
    ASSERT_EQ(s.right.n, 4);
    const long double right[] = {Real(1.005L).value(), 1, 1, 1};  // 1.02 and 0.98 lie 1 % or more off
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ((*s.right.x)[i].value(), 5.0L + i);
        EXPECT_EQ((*s.right.y)[i].value(), right[i - 1]) << i;
    }
    // Under a drift the right points are compared with the line.
    noise.drift.active = true;
    noise.drift.a = 0.02L;
    noise.drift.b = 0.1L;  // 0.62 .. 0.92 over volumes 6..9
    const BaselineSegments d = baselineSegments(t.v, t.y, Real(2.5L), Real(6), noise);
    ASSERT_EQ(d.right.n, 4);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(double((*d.right.y)[i].value()), 0.02 + 0.1 * (5 + i), 1e-10);
}

// Straight lines on both sides that continue one line: the bridge under the
// peak continues it too, so the baseline is that line at every point.
TEST(EvaluationSteps, BaselineOfTwoSegmentsOnOneLineIsThatLine)
{
    const Trace t = trace(100, 0.1L, [](long i) {
        const long double line = 0.5L + 0.01L * i;
        return std::labs(i - 50) < 20 ? line + 1 : line;
    });
    NoiseLevel noise;  // the line as the drift, so that the right segment keeps its points
    noise.drift.active = true;
    noise.drift.a = 0.5L;
    noise.drift.b = 0.1L;
    const BaselineSegments s = baselineSegments(t.v, t.y, Real(3.0L), Real(7.0L), noise);
    int asked = 0;
    const ModelChooser chooser = [&](const elvano::analysis::ModelSurvey&, const elvano::analysis::ModelSurvey&, int& l,
                                     int& r) {
        ++asked;
        EXPECT_EQ(l, StraightLine);
        l = r = StraightLine;
    };
    const Baseline b = baseline(t.v, s, Real(3.0L), Real(7.0L), StraightLine, StraightLine, chooser);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(b.b.size(), t.v.size());
    for (std::size_t i = 0; i < t.v.size(); ++i) EXPECT_NEAR(double(b.b[i].value()), 0.5 + 0.01 * double(i), 1e-9) << i;
}

TEST(EvaluationSteps, PeakRegionEndsAtTheFifthPointOnOrBelowTheBaseline)
{
    // Net signal below the baseline at 9, 7, 5, 3, 1 on the left and at
    // 21 .. 25 on the right; above everywhere else.
    const std::vector<long> below = {1, 3, 5, 7, 9, 21, 22, 23, 24, 25};
    const Trace t =
        trace(30, 0.5L, [&](long i) { return std::find(below.begin(), below.end(), i) != below.end() ? -0.1L : 1.0L; });
    const std::vector<Real> zero(t.v.size(), Real(0));
    const PeakRegion r = peakRegion(t.v, t.y, zero, 10, 20);
    EXPECT_EQ(r.from, 1);
    EXPECT_EQ(r.to, 25);
    EXPECT_EQ(r.vL.value(), 0.5L);
    EXPECT_EQ(r.vR.value(), 12.5L);
    EXPECT_TRUE(r.notes.empty());
    // From point 6 only three lie below on the left; from 23 three on the
    // right: the region runs to the ends of the trace.
    const PeakRegion e = peakRegion(t.v, t.y, zero, 6, 23);
    EXPECT_EQ(e.from, 0);
    EXPECT_EQ(e.to, 29);
    EXPECT_EQ(ids(e.notes), (std::vector<Msg>{Msg::NoteRegionStartsAtFirst, Msg::NoteRegionEndsAtLast}));
}

TEST(EvaluationSteps, CutKeepsThePointsOfTheRegionWithinItsCapacity)
{
    const Trace t = trace(10, 1, [](long i) { return 10.0L + i; });
    std::vector<Real> b;
    for (long i = 0; i < 10; ++i) b.push_back(Real(0.5L * i));
    const Cut c = cutToRegion(t.v, t.y, b, Real(2), Real(5));
    ASSERT_EQ(c.v.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.v[i].value(), 2.0L + i);
        EXPECT_EQ(c.y[i].value(), 12.0L + i);
        EXPECT_EQ(c.b[i].value(), 0.5L * (2 + i));
    }
    EXPECT_EQ(thrownId([&] { cutToRegion(t.v, t.y, b, Real(2.5L), Real(3.5L)); }), Msg::EvalRegionTooSmall);
    const Trace big = trace(EvaluationCapacity + 1, 1, [](long) { return 1.0L; });
    const std::vector<Real> bigB(big.v.size(), Real(0));
    try {
        cutToRegion(big.v, big.y, bigB, Real(0), Real(2000));
        ADD_FAILURE() << "more than 1000 points were cut";
    } catch (const EvaluationError& e) {
        EXPECT_EQ(e.id(), Msg::EvalRegionTooLarge);
        EXPECT_NE(std::string(e.what()).find("1001"), std::string::npos) << e.what();
    }
}

TEST(EvaluationSteps, StagingTakesTheGivenSetOrLocksTheSample)
{
    TempDir dir;
    const std::string sample = dir.file("s.qzc");
    svxtest::writeText(sample, "x");
    const auto own = stageResults(sample, nullptr);
    ASSERT_TRUE(own);
    EXPECT_EQ(stageResults(sample, own), own);
    EXPECT_EQ(thrownId([&] { stageResults(dir.file("no/such/folder/s.qzc"), nullptr); }), Msg::EvalCannotPrepare);
}

TEST(EvaluationSteps, AveragesOfTheLightScatteringPathTakeTheConcentrationLimitsWhereTheyExist)
{
    TempDir dir;
    const std::string sample = dir.file("s.qzc");
    svxtest::writeText(sample, "x");
    auto set = openResultSet(sample);
    EvaluationInput in;
    in.sampleFile = sample;
    const AverageLimits own = lightScatteringAverageLimits(in, *set, Real(10), Real(20));
    EXPECT_EQ(own.source, LimitsSource::Threshold);
    EXPECT_EQ(own.from.value(), 10);
    EXPECT_EQ(own.to.value(), 20);
    svxtest::writeText(elvano::files::companionPath(sample, elvano::files::ext::ConcResults),
                       "a.kal\n0 0 0 0\n1.500 11.250 18.500 1 1\n");
    const AverageLimits conc = lightScatteringAverageLimits(in, *set, Real(10), Real(20));
    EXPECT_EQ(conc.source, LimitsSource::Concentration);
    EXPECT_EQ(conc.from.value(), Real(11.25L).value());
    EXPECT_EQ(conc.to.value(), Real(18.5L).value());
    in.userLimits = PeakLimits{Real(10), Real(20)};
    EXPECT_EQ(lightScatteringAverageLimits(in, *set, Real(10), Real(20)).source, LimitsSource::User);
}

// The steps both runs share: the first missing input and the first result
// set not whole, where a set that only lacks an allowed member counts as
// whole.
TEST(RunSteps, MissingInputsAndMixedResultSetsAreFound)
{
    namespace f = elvano::files;
    TempDir dir;
    const std::string sample = dir.file("s.qzc");
    svxtest::writeText(sample, "x");
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::Concentration))
        svxtest::writeText(f::companionPath(sample, e), std::string(e));
    EXPECT_EQ(firstMissingCompanion(sample, {f::ext::ConcResults, f::ext::Distribution}), std::nullopt);
    EXPECT_EQ(firstMissingCompanion(sample, {f::ext::ConcResults, f::ext::LallsMass}),
              f::companionPath(sample, f::ext::LallsMass));
    {
        f::ResultSetWriter w(sample, nullptr);
        for (std::string_view e : f::resultSetMembers(f::ResultSetKind::Concentration))
            svxtest::writeText(w.temporary(e), std::string(e));
        w.addSet(f::ResultSetKind::Concentration);
        w.commit();
    }
    EXPECT_EQ(firstMixedResultSet(sample, {f::ResultSetKind::Concentration}), std::nullopt);
    std::filesystem::remove(f::companionPath(sample, f::ext::ConcResults));
    EXPECT_EQ(firstMixedResultSet(sample, {f::ResultSetKind::Concentration}, {f::ext::ConcResults}), std::nullopt);
    const auto lacking = firstMixedResultSet(sample, {f::ResultSetKind::Concentration});
    ASSERT_TRUE(lacking);
    EXPECT_FALSE(lacking->reason.empty());
    // A member of another run is never allowed.
    svxtest::writeText(f::companionPath(sample, f::ext::Distribution), "changed");
    EXPECT_TRUE(firstMixedResultSet(sample, {f::ResultSetKind::Concentration}, {f::ext::ConcResults}));
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "evaluation/core/evaluation.h"
#include "evaluation/tests/fixture.h"
#include "files/core/family.h"
#include "files/core/mmdfile.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;
using evaltest::makeSample;
using svxtest::TempDir;
namespace fs = std::filesystem;

namespace {

std::string companion(const std::string& qzc, std::string_view ext) { return elvano::files::companionPath(qzc, ext); }

struct RecoveryCase {
    const char* name;
    WeightDistribution distribution;
    long double Mw;
    long double dispersity;
};

class Recovery : public ::testing::TestWithParam<RecoveryCase> {};

// With little noise and no band broadening the concentration path recovers
// the true averages within 1 %, the light-scattering path within 3 %.
TEST_P(Recovery, TrueAveragesOfASimulatedSample)
{
    const RecoveryCase& c = GetParam();
    TempDir dir;
    SimulationParameters p;
    p.distribution = c.distribution;
    p.Mw = c.Mw;
    p.dispersity = c.dispersity;
    const evaltest::Sample s = makeSample(dir, "run", p);

    const EvaluationResult conc = evaluate(evaltest::concInput(s));
    EXPECT_NEAR_REL(conc.Mn.value(), s.truth.Mn, 0.01L) << conc.Mn.value() << " vs " << s.truth.Mn;
    EXPECT_NEAR_REL(conc.Mw.value(), s.truth.Mw, 0.01L) << conc.Mw.value() << " vs " << s.truth.Mw;
    EXPECT_NEAR_REL(conc.Mz.value(), s.truth.Mz, 0.01L) << conc.Mz.value() << " vs " << s.truth.Mz;
    EXPECT_LT(conc.vA.value(), conc.vMax.value());
    EXPECT_LT(conc.vMax.value(), conc.vB.value());
    EXPECT_TRUE(conc.notes.empty());
    saveResults(conc);

    const EvaluationResult lalls = evaluate(evaltest::lallsInput(s));
    EXPECT_NEAR_REL(lalls.Mn.value(), s.truth.Mn, 0.03L) << lalls.Mn.value() << " vs " << s.truth.Mn;
    EXPECT_NEAR_REL(lalls.Mw.value(), s.truth.Mw, 0.03L) << lalls.Mw.value() << " vs " << s.truth.Mw;
    EXPECT_NEAR_REL(lalls.Mz.value(), s.truth.Mz, 0.03L) << lalls.Mz.value() << " vs " << s.truth.Mz;
    saveResults(lalls);
    for (std::string_view e : {elvano::files::ext::LallsMass, elvano::files::ext::DesmearTrace,
                               elvano::files::ext::PeakLine, elvano::files::ext::LallsResults})
        EXPECT_TRUE(fs::exists(companion(s.qzc, e))) << e;
}

INSTANTIATE_TEST_SUITE_P(Distributions, Recovery,
                         ::testing::Values(RecoveryCase{"LogNormal", WeightDistribution::LogNormal, 100000, 2},
                                           RecoveryCase{"LogNormalBroad", WeightDistribution::LogNormal, 300000, 3},
                                           RecoveryCase{"SchulzZimm", WeightDistribution::SchulzZimm, 100000, 2},
                                           RecoveryCase{"SchulzZimmNarrow", WeightDistribution::SchulzZimm, 200000,
                                                        1.5L}),
                         [](const auto& info) { return std::string(info.param.name); });

// The threshold is the factor times the noise sigma: factor 3 doubles the
// threshold of factor 1.5, which is reached nearer the maximum.
TEST(Evaluation, ThresholdIsProportionalToTheFactor)
{
    TempDir dir;
    SimulationParameters p;
    p.concNoise = 2e-4L;
    const evaltest::Sample s = makeSample(dir, "run", p);
    EvaluationInput in = evaltest::concInput(s);
    in.snFactor = Real(1.5L);
    const EvaluationResult low = evaluate(in);
    in.snFactor = Real(3);
    const EvaluationResult high = evaluate(in);
    EXPECT_NEAR_REAL(high.sigma.value(), low.sigma.value(), 0);
    EXPECT_NEAR_REAL(high.threshold.value(), 2 * low.threshold.value(), 2);
    EXPECT_GE(high.vA.value(), low.vA.value());
    EXPECT_LE(high.vB.value(), low.vB.value());
    EXPECT_LT(high.vB.value() - high.vA.value(), low.vB.value() - low.vA.value());

    // The noise sigma from points 1..30 around the mean of points 1..50.
    long double m = 0;
    for (int i = 0; i < 50; ++i) m += in.signal[i].value() / (p.loopVolume * p.concentration * 1e-6L);
    m /= 50;
    long double sq = 0;
    for (int i = 0; i < 30; ++i) {
        const long double d = in.signal[i].value() / (p.loopVolume * p.concentration * 1e-6L) - m;
        sq += d * d;
    }
    EXPECT_NEAR_REL(low.sigma.value(), std::sqrt(sq / 29), 1e-9L);
}

// The straight line of each side is the least-squares line through every
// point of its segment, the points at the segment bounds included; the right
// segment holds the starting noise level in place of values off it by 1 % or
// more.
TEST(Evaluation, SegmentBoundsAreInclusive)
{
    TempDir dir;
    SimulationParameters p;
    p.concNoise = 3e-4L;  // some points of the right segment leave the 1 % band
    const evaltest::Sample s = makeSample(dir, "run", p);
    const EvaluationInput in = evaltest::concInput(s);
    const EvaluationResult r = evaluate(in);
    const long double mass = r.injectedMass.value();
    std::vector<long double> lx, ly, rx, ry;
    long double m = 0;
    for (int i = 0; i < 50; ++i) m += Real(in.signal[i].value() / mass).value();
    m = Real(m / 50).value();
    for (std::size_t i = 0; i < in.time.size(); ++i) {
        const long double v = Real(in.time[i].value() * p.flowRate + r.scaledLag.value()).value();
        const long double y = Real(in.signal[i].value() / mass).value();
        if (v <= r.vA.value()) lx.push_back(v), ly.push_back(y);
        if (v >= r.vB.value()) {
            rx.push_back(v);
            ry.push_back(y >= 1.01L * m || y <= 0.99L * m ? m : y);
        }
    }
    auto line = [](const std::vector<long double>& x, const std::vector<long double>& y) {
        long double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const long double n = x.size();
        for (std::size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
        const long double k = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        return std::pair{k, (sy - k * sx) / n};
    };
    ASSERT_EQ(lx.back(), r.vA.value());
    ASSERT_EQ(rx.front(), r.vB.value());
    const auto [kl, dl] = line(lx, ly);
    const auto [kr, dr] = line(rx, ry);
    EXPECT_NEAR(r.leftFit.k.value(), kl, 1e-6L * std::fabs(dl));
    EXPECT_NEAR_REL(r.leftFit.d.value(), dl, 1e-7L);
    EXPECT_NEAR(r.rightFit.k.value(), kr, 1e-6L * std::fabs(dr));
    EXPECT_NEAR_REL(r.rightFit.d.value(), dr, 1e-7L);
    // Without the points at the bounds the lines differ.
    lx.pop_back(), ly.pop_back();
    EXPECT_NE(Real(line(lx, ly).second), r.leftFit.d);
}

// The model chooser sees both surveys and its choice is the one fitted and
// reported.
TEST(Evaluation, ChosenModelsAreFitted)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run");
    int called = 0;
    const EvaluationResult r =
        evaluate(evaltest::concInput(s), [&](const elvano::analysis::ModelSurvey& l,
                                             const elvano::analysis::ModelSurvey& rs, int& left, int& right) {
            ++called;
            EXPECT_EQ(left, 5);
            EXPECT_EQ(right, 5);
            for (int m = 1; m <= 5; ++m) EXPECT_TRUE(l.available[m] && rs.available[m]) << m;
            left = 4;
            right = 1;
        });
    EXPECT_EQ(called, 1);
    EXPECT_EQ(r.leftModel, 4);
    EXPECT_EQ(r.rightModel, 1);
    EXPECT_EQ(resultCoefficients(r.leftFit).size(), 5u);
    EXPECT_EQ(resultCoefficients(r.rightFit).size(), 4u);
    // The baseline under the peak region follows the models: at a point left
    // of vA it is the quadratic of the left side.
    const long double v = r.v.front().value();
    ASSERT_LE(v, r.vA.value());
    const long double q = r.leftFit.a.value() + r.leftFit.b.value() * v + r.leftFit.c.value() * v * v;
    EXPECT_NEAR_REL(r.b.front().value(), q, 1e-9L);
}

// A model that cannot be fitted to its segment (a logarithm of negative
// signal values) is reported in both languages, naming the side.
TEST(Evaluation, UnfittableModelIsReported)
{
    TempDir dir;
    SimulationParameters p;
    p.concOffset = -0.05L;
    const evaltest::Sample s = makeSample(dir, "run", p);
    try {
        evaluate(evaltest::concInput(s),
                 [](const elvano::analysis::ModelSurvey& l, const elvano::analysis::ModelSurvey&, int& left, int&) {
                     EXPECT_FALSE(l.available[1]);
                     left = 1;
                 });
        FAIL() << "no error";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("left"), std::string::npos) << e.what();
        EXPECT_NE(e.message(100), e.message(0));
    }
    EXPECT_FALSE(fs::exists(companion(s.qzc, elvano::files::ext::ConcResults)));
}

// The peak region is cut at the fifth point on or below the baseline outside
// each limit; every point kept lies inside it, in order.
TEST(Evaluation, PeakRegionAndCut)
{
    TempDir dir;
    SimulationParameters p;
    p.concNoise = 1e-4L;
    const evaltest::Sample s = makeSample(dir, "run", p);
    const EvaluationResult r = evaluate(evaltest::concInput(s));
    ASSERT_GE(r.n(), 2);
    EXPECT_EQ(r.v.front(), r.vL);
    EXPECT_EQ(r.v.back(), r.vR);
    EXPECT_LT(r.vL.value(), r.vA.value());
    EXPECT_GT(r.vR.value(), r.vB.value());
    int below = 0;
    for (long i = r.n() - 1; i >= 0 && r.v[i].value() >= r.vB.value(); --i)
        if (r.y[i].value() - r.b[i].value() <= 0) ++below;
    EXPECT_GE(below, 5);
    for (long i = 1; i < r.n(); ++i) EXPECT_LT(r.v[i - 1].value(), r.v[i].value());
}

// A trace whose peak is cut off by the end of the run: the right side never
// falls to the threshold and the evaluation says so.
TEST(Evaluation, NoClearLimitOnOneSideIsReported)
{
    TempDir dir;
    SimulationParameters p;
    p.runTime = 13;  // the run ends at the peak maximum
    const evaltest::Sample s = makeSample(dir, "run", p);
    try {
        evaluate(evaltest::concInput(s));
        FAIL() << "no error";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("right side"), std::string::npos) << e.what();
    }
}

// A trace that does not rise above the threshold has no peak limits.
TEST(Evaluation, FlatTraceHasNoPeak)
{
    TempDir dir;
    SimulationParameters p;
    p.concResponse = 0;  // the baseline alone
    p.concNoise = 0;
    const evaltest::Sample s = makeSample(dir, "run", p);
    try {
        evaluate(evaltest::concInput(s));
        FAIL() << "no error";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("does not rise above the threshold"), std::string::npos) << e.what();
    }
}

// When fewer than five points on or below the baseline follow the peak end
// the region ends at the last point, and a note says so.
TEST(Evaluation, ShortTailEndsTheRegionAtTheLastPoint)
{
    TempDir dir;
    SimulationParameters p;
    const evaltest::Sample s = makeSample(dir, "run", p);
    EvaluationInput in = evaltest::concInput(s);
    // Cut the trace three points after the peak end.
    const EvaluationResult full = evaluate(in);
    long keep = 0;
    while (keep < static_cast<long>(in.time.size()) &&
           Real(in.time[keep].value() * p.flowRate + full.scaledLag.value()).value() <= full.vB.value())
        ++keep;
    keep += 2;
    in.time.resize(keep);
    in.signal.resize(keep);
    const EvaluationResult r = evaluate(in);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("Right of the peak end"), std::string::npos);
    EXPECT_EQ(r.vR, Real(in.time.back().value() * p.flowRate + r.scaledLag.value()));
}

// A failed evaluation writes nothing and leaves the earlier result intact.
TEST(Evaluation, FailureKeepsTheEarlierResult)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run");
    saveResults(evaluate(evaltest::concInput(s)));
    const std::string qzw = companion(s.qzc, elvano::files::ext::ConcResults);
    const std::string qzx = companion(s.qzc, elvano::files::ext::ElutionVolume);
    const auto before = svxtest::readBytes(qzw);
    const auto qzxBefore = svxtest::readBytes(qzx);

    EvaluationInput in = evaltest::concInput(s);
    in.calibrationFile = dir.file("missing.kal");
    try {
        evaluate(in);
        FAIL() << "no error";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.kal"), std::string::npos) << e.what();
        EXPECT_NE(e.message(100).find("Die Kalibrierdatei"), std::string::npos) << e.message(100);
        EXPECT_EQ(e.message(0), e.what());
    }
    // A calibration file of one line: the line needs two.
    svxtest::writeText(dir.file("short.kal"), " 1.00000000000000E+0001  6.00000000000000E+0000\r\n");
    in.calibrationFile = dir.file("short.kal");
    EXPECT_THROW(evaluate(in), EvaluationError);
    EXPECT_EQ(svxtest::readBytes(qzw), before);
    EXPECT_EQ(svxtest::readBytes(qzx), qzxBefore);
    // No staging folder is left behind.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".elvano-eval"), std::string::npos) << e.path();
}

// A result file that exists with an upper-case extension is replaced under
// that name; no lower-case twin appears.
TEST(Evaluation, ResultReplacesAMemberSpelledInUpperCase)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run");
    svxtest::writeText(dir.file("run.QZW"), "old\r\n");
    saveResults(evaluate(evaltest::concInput(s)));
    EXPECT_FALSE(fs::exists(dir.file("run.qzw")));
    EXPECT_NE(svxtest::readText(dir.file("run.QZW")), "old\r\n");
    EXPECT_TRUE(fs::exists(dir.file("run.qzm")));
}

// The light-scattering path needs the concentration result and the ".set".
TEST(Evaluation, LightScatteringNeedsTheConcentrationResult)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run");
    try {
        evaluate(evaltest::lallsInput(s));
        FAIL() << "no error";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("run.qzx"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(companion(s.qzc, elvano::files::ext::LallsMass)));
    EXPECT_FALSE(fs::exists(companion(s.qzc, elvano::files::ext::LallsResults)));
}

// The ".qzm" of an evaluation with n points holds the n - 1 records
// (|ln M[i]|, W[i]), i = 2..n, of 12 bytes.
TEST(Evaluation, DistributionFileHoldsNMinusOneRecords)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "run");
    const EvaluationResult r = evaluate(evaltest::concInput(s));
    saveResults(r);
    const std::string qzm = companion(s.qzc, elvano::files::ext::Distribution);
    EXPECT_EQ(fs::file_size(qzm), static_cast<std::uintmax_t>(12 * (r.n() - 1)));
    const std::vector<MMD> records = elvano::files::readMmdFile(qzm);
    ASSERT_EQ(static_cast<long>(records.size()), r.n() - 1);
    for (long i = 1; i < r.n(); ++i) {
        EXPECT_EQ(records[i - 1].x, Real(std::fabs(std::log(r.masses[i].value()))));
        EXPECT_EQ(records[i - 1].y, r.distribution[i]);
    }
    EXPECT_EQ(fs::file_size(companion(s.qzc, elvano::files::ext::Eluogram)), 0u);
    EXPECT_EQ(fs::file_size(companion(s.qzc, elvano::files::ext::ElutionVolume)),
              static_cast<std::uintmax_t>(12 * r.n()));
}

// The trace of the signal windows: the last record is dropped and the rest
// resampled every 0.05 min.
TEST(Trace, ResampledOnTheSignalWindowGrid)
{
    std::vector<Real> t, y;
    for (int i = 0; i < 11; ++i) {
        t.push_back(Real(i * 0.103L));
        y.push_back(Real(2 * i * 0.103L + 1));  // a straight line: the spline is exact
    }
    const Trace tr = resample(t.data(), y.data(), 10);
    // Points from t[1] as long as the one before does not pass t[9] = 0.824.
    ASSERT_EQ(tr.n, 18);
    for (int k = 1; k <= tr.n; ++k) {
        EXPECT_NEAR((*tr.time)[k].value(), (k - 1) * 0.05L, 1e-10L);
        EXPECT_NEAR((*tr.signal)[k].value(), 2 * (*tr.time)[k].value() + 1, 1e-9L);
    }
}

}  // namespace

TEST(Evaluation, LibraryTextsLoseTheRoutineNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"E_V_BERECHNEN: the calibration file holds 0 lines", "the calibration file holds 0 lines"},
        {"MWD_BERECHNEN: INTEGRATION: no area", "no area"},
        {"Mn: 5 is no average", "Mn: 5 is no average"},  // not a routine name
        {"LALLS: ", "LALLS: "},                          // nothing would be left
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(elvano::evaluation::withoutRoutineName(in), out) << in;
}

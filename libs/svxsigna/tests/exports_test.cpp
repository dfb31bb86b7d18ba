// The exports through their C interface, on small hand-made cases.
#include <gtest/gtest.h>

#include <cmath>

#include "libs/svxsigna/signa_io.h"
#include "libs/svxsigna/svxsigna.h"
#include "libs/svxsigna/tests/signa_fixture.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using signatest::mess;
using signatest::readPairs;

namespace {

// Every export clears the status on entry, so this check must follow its call directly; a later
// export would wipe out the failure and its text.
#define EXPECT_SIGNA_OK() EXPECT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT()

TEST(ElutionVolume, ScalesAndShiftsInPlace)
{
    const std::vector<long double> t = {0.05L, 1.25L, 7.3L, 19.95L};
    auto a = mess(t);
    PMess p = a->first();
    // Factor 1 and offset 0 must return each value bit for bit. This also leaves the array as it
    // was for the second call, which works in place on the same elements.
    ELUATION_VOLUME(&p, 1, 4, 0);
    EXPECT_SIGNA_OK();
    for (long i = 1; i <= 4; ++i) EXPECT_EQ((*a)[i].value(), Real(t[i - 1]).value());

    // With these values 1.25 becomes 1.25*0.8 + 0.000025 = 1.000025.
    ELUATION_VOLUME(&p, 0.8L, 4, 25e-6L);
    EXPECT_SIGNA_OK();
    for (long i = 1; i <= 4; ++i) EXPECT_NEAR_REAL((*a)[i].value(), t[i - 1] * 0.8L + 25e-6L, 2);
    EXPECT_EQ((*a)[5].value(), 0.0L);  // only 1..n are touched
}

TEST(MassNormalisation, DividesByTheInjectedMass)
{
    const std::vector<long double> y = {0.002L, 0.5L, -0.25L};
    auto a = mess(y);
    PMess p = a->first();
    // Dividing by 1e-4 turns 0.002 into 20 and -0.25 into -2500; the sign must survive, since the
    // absolute value is taken only in the later evaluation.
    MASSEN_NORMIERUNG(&p, 1e-4L, 3);
    EXPECT_SIGNA_OK();
    for (long i = 1; i <= 3; ++i) EXPECT_NEAR_REAL((*a)[i].value(), y[i - 1] / 1e-4L, 2);
}

TEST(Integration, ExportRunsTheSplineQuadrature)
{
    auto x = mess({0, 1, 2, 3, 4}), y = mess({1, 3, 5, 7, 9});  // y = 2x + 1
    Real result;
    INTEGRATION(x->first(), y->first(), 0.5L, 3.5L, &result, 5);
    EXPECT_SIGNA_OK();
    // The antiderivative x^2 + x gives 15.75 - 0.75 = 15. The next call reuses result, so its 0
    // has to overwrite this 15.
    EXPECT_NEAR_REL(result.value(), (3.5L * 3.5L + 3.5L) - (0.25L + 0.5L), 1e-10L);
    INTEGRATION(x->first(), y->first(), 2, 2, &result, 5);
    EXPECT_SIGNA_OK();
    EXPECT_EQ(result.value(), 0.0L);
}

// The framework builds a new fixture object for each test, so every test gets its own directory
// object and the file names may repeat from test to test.
class FileTest : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    std::string path(const std::string& name) const { return dir.file(name); }
};

TEST_F(FileTest, CalibrationLineOfEveryLine)
{
    signatest::writeCalibration(path("three.kal"), {{10, 6}, {12, 5}, {14, 4}});
    Real D, K;
    UNIVERSAL_CALIBRATION(&D, &K, path("three.kal").c_str());
    EXPECT_SIGNA_OK();
    // The line through these points is lg M = 11 - 0.5 v. The factor 2.302585 takes it to natural
    // logarithms: K = 1.1512925 and D = 25.328435.
    EXPECT_NEAR_REAL(K.value(), 0.5L * 2.302585L, 2);
    EXPECT_NEAR_REAL(D.value(), 11.0L * 2.302585L, 2);
    // The last line is fitted like the others: moving it moves the line
    // (through (10, 6), (12, 5), (14, 5): slope -0.25, intercept 25/3).
    signatest::writeCalibration(path("moved.kal"), {{10, 6}, {12, 5}, {14, 5}});
    UNIVERSAL_CALIBRATION(&D, &K, path("moved.kal").c_str());
    EXPECT_SIGNA_OK();
    EXPECT_NEAR_REL(K.value(), 0.25L * 2.302585L, 1e-10L);
    EXPECT_NEAR_REL(D.value(), (25.0L / 3) * 2.302585L, 1e-10L);
    // Two lines are enough for a line.
    signatest::writeCalibration(path("two.kal"), {{10, 6}, {12, 5}});
    UNIVERSAL_CALIBRATION(&D, &K, path("two.kal").c_str());
    EXPECT_SIGNA_OK();
    EXPECT_NEAR_REAL(K.value(), 0.5L * 2.302585L, 2);

    // A rising line keeps K and D positive: the sign of the slope is dropped.
    signatest::writeCalibration(path("rising.kal"), {{10, 2}, {12, 3}, {14, 4}, {16, 5}});
    UNIVERSAL_CALIBRATION(&D, &K, path("rising.kal").c_str());
    EXPECT_SIGNA_OK();
    EXPECT_NEAR_REAL(K.value(), 0.5L * 2.302585L, 4);
    // The fitted intercept is 2 - 0.5*10 = -3, so D is built from its magnitude just as K is from
    // that of the slope.
    EXPECT_NEAR_REAL(D.value(), 3.0L * 2.302585L, 4);

    // The calibration window's layout (fields side by side) reads the same.
    svxtest::writeText(path("window.kal"),
                       " 1.00000000000000E+0001 6.00000000000000E+0000\r\n"
                       " 1.20000000000000E+0001 5.00000000000000E+0000\r\n"
                       " 1.40000000000000E+0001 4.00000000000000E+0000\r\n");
    Real D2, K2;
    UNIVERSAL_CALIBRATION(&D2, &K2, path("window.kal").c_str());
    EXPECT_SIGNA_OK();
    EXPECT_NEAR_REAL(K2.value(), 0.5L * 2.302585L, 2);
    EXPECT_NEAR_REAL(D2.value(), 11.0L * 2.302585L, 2);
}

TEST_F(FileTest, CalibrationFitMatchesAnIndependentLeastSquaresLine)
{
    const std::vector<std::pair<long double, long double>> lines = {{11.2L, 6.31L}, {12.05L, 5.82L}, {13.1L, 5.2L},
                                                                    {14.4L, 4.55L}, {15.3L, 3.97L},  {16.0L, 3.61L},
                                                                    {17.2L, 2.93L}};
    signatest::writeCalibration(path("scatter.kal"), lines);
    std::vector<long double> x, y;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The reference fit gets the points rounded to Real, so a difference in the result comes
        // from the fitting and not from the precision of the input.
        x.push_back(Real(lines[i].first).value());
        y.push_back(Real(lines[i].second).value());
    }
    const auto [slope, intercept] = signatest::leastSquares(x, y);
    Real D, K;
    UNIVERSAL_CALIBRATION(&D, &K, path("scatter.kal").c_str());
    EXPECT_SIGNA_OK();
    // The slope of these falling points is negative, while the export returns magnitudes, hence
    // the absolute values on the reference side.
    EXPECT_NEAR_REL(K.value(), std::fabs(slope) * 2.302585L, 1e-9L);
    EXPECT_NEAR_REL(D.value(), std::fabs(intercept) * 2.302585L, 1e-9L);
}

// A small eluogram: a peak on a sloping baseline, a calibration line, limits
// inside the grid.
struct SmallRun {
    static constexpr long n = 60;
    std::unique_ptr<Mess> v, signal, baseline, masses, dist;
    // The sign places the peak above (+1) or below (-1) the baseline. The peak has height 1 at v =
    // 11.4, which is point 29, as 10 + 0.05*28 = 11.4; the grid ends at 12.95.
    SmallRun(long double sign)
    {
        std::vector<long double> vs, ss, bs;
        for (long i = 1; i <= n; ++i) {
            const long double vi = 10.0L + 0.05L * (i - 1);
            const long double base = 0.02L + 0.001L * vi;
            const long double peak = std::exp(-std::pow((vi - 11.4L) / 0.3L, 2));
            vs.push_back(vi);
            bs.push_back(base);
            ss.push_back(base + sign * peak);
        }
        v = mess(vs);
        signal = mess(ss);
        baseline = mess(bs);
        // The masses and the distribution are results, so they start without values and are filled
        // by evaluate; the tests read them from the run afterwards.
        masses = mess({});
        dist = mess({});
    }
    // The count may be smaller than n, in which case only the first points of the trace are
    // evaluated. The limits must enclose at least one of those points, or the export reports an
    // error.
    void evaluate(long count, long double vA, long double vB, const std::string& kal, const std::string& qzx, Real& mn,
                  Real& mw, Real& mz)
    {
        // The export takes the address of a PMess variable, so each array pointer needs a named
        // local here; the result of first() could not be passed directly.
        PMess pv = v->first(), ps = signal->first(), pb = baseline->first(), pm = masses->first(), pw = dist->first();
        E_V_BERECHNEN(&pv, &ps, &pb, &pm, &pw, static_cast<Integer>(count), 1e-4L, 1.0L, 0, vA, vB, &mn, &mw, &mz,
                      kal.c_str(), qzx.c_str());
    }
};

TEST_F(FileTest, NegativePeakGivesTheSameEluogramAsItsMirror)
{
    // These points lie on lg M = 11.5 - 0.5 v: v = 9 gives 7 and v = 17 gives 3. Several tests
    // below use the same line and compute their expected masses from it.
    signatest::writeCalibration(path("cal.kal"), {{9, 7}, {11, 6}, {13, 5}, {15, 4}, {17, 3}});
    SmallRun up(+1), down(-1);
    Real mn1, mw1, mz1, mn2, mw2, mz2;
    up.evaluate(SmallRun::n, 10.5L, 12.5L, path("cal.kal"), path("up.qzx"), mn1, mw1, mz1);
    EXPECT_SIGNA_OK();
    down.evaluate(SmallRun::n, 10.5L, 12.5L, path("cal.kal"), path("down.qzx"), mn2, mw2, mz2);
    EXPECT_SIGNA_OK();
    // |signal - baseline| of the two runs differ only by the rounding of the
    // signal values to Real.
    const auto a = readPairs(path("up.qzx")), b = readPairs(path("down.qzx"));
    // The sizes must agree before the loop, because it indexes b with the length of a.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first);
        EXPECT_NEAR(a[i].second, b[i].second, 1e-9L * (1 + std::fabs(a[i].second)));
    }
    EXPECT_NEAR_REL(mn1.value(), mn2.value(), 1e-9L);
    EXPECT_NEAR_REL(mw1.value(), mw2.value(), 1e-9L);
    EXPECT_NEAR_REL(mz1.value(), mz2.value(), 1e-9L);
}

TEST_F(FileTest, EluogramKeepsEveryPointButTheAveragesOnlyThoseInsideTheLimits)
{
    signatest::writeCalibration(path("cal.kal"), {{9, 7}, {11, 6}, {13, 5}, {15, 4}, {17, 3}});
    SmallRun run(+1);
    // The grid step is 0.05, so the points inside run from 11.25 (point 26) to 12.0 (point 41).
    // Limits between grid points keep the choice of points independent of rounding in the volumes.
    const long double vA = 11.225L, vB = 12.025L;  // between grid points
    Real mn, mw, mz;
    run.evaluate(SmallRun::n, vA, vB, path("cal.kal"), path("run.qzx"), mn, mw, mz);
    EXPECT_SIGNA_OK();

    const auto qzx = readPairs(path("run.qzx"));
    ASSERT_EQ(qzx.size(), std::size_t(SmallRun::n));
    // Each record is a pair of 6-byte Reals, hence 12 bytes per point and 720 for the whole trace.
    EXPECT_EQ(svxtest::readBytes(path("run.qzx")).size(), std::size_t(12 * SmallRun::n));
    // E(v) is the net signal over one common factor, outside the limits too.
    const long double factor = qzx[30].second / ((*run.signal)[31].value() - (*run.baseline)[31].value());
    for (long i = 1; i <= SmallRun::n; ++i) {
        const long double net = std::fabs((*run.signal)[i].value() - (*run.baseline)[i].value());
        EXPECT_EQ(qzx[std::size_t(i - 1)].first, (*run.v)[i].value());
        EXPECT_NEAR(qzx[std::size_t(i - 1)].second, net * factor, 1e-9L * net * factor + 1e-15L);
    }
    // Masses on the calibration line ln M = D - K v, D = 11.5*2.302585, K = 0.5*2.302585.
    std::vector<long double> v, m, w;
    for (long i = 1; i <= SmallRun::n; ++i) {
        v.push_back((*run.v)[i].value());
        m.push_back((*run.masses)[i].value());
        EXPECT_NEAR_REL(m.back(), std::exp(2.302585L * (11.5L - 0.5L * v.back())), 1e-9L);
        // The distribution of the normalised net signal (any common factor cancels).
        w.push_back(i == 1 ? 0.0L
                           : qzx[std::size_t(i - 1)].second * m.back() * 0.05L /
                                 std::fabs(m.back() - (*run.masses)[i - 1].value()));
        if (i >= 2) {
            // The library normalises the distribution a second time, so it may differ from this
            // weight by a factor close to 1. That factor cancels in the averages, which can
            // therefore be held to 1e-9 below.
            EXPECT_NEAR_REL((*run.dist)[i].value(), w.back(), 2e-3L);
        }
    }
    // The range starts at index 1, that is point 2, the first with a distribution value.
    const signatest::Moments inside = signatest::referenceAverages(v, m, w, 1, v.size() - 1, vA, vB);
    const signatest::Moments all = signatest::referenceAverages(v, m, w, 1, v.size() - 1, 0, 100);
    EXPECT_NEAR_REL(mn.value(), inside.mn, 1e-9L);
    EXPECT_NEAR_REL(mw.value(), inside.mw, 1e-9L);
    EXPECT_NEAR_REL(mz.value(), inside.mz, 1e-9L);
    // Without this check the comparisons above could pass even if the limits were ignored; Mw over
    // the whole trace has to differ visibly from Mw inside them.
    EXPECT_FALSE(svxtest::near_rel(mw.value(), all.mw, 1e-3L));
}

TEST_F(FileTest, OnePointInsideTheLimitsGivesEqualAverages)
{
    signatest::writeCalibration(path("cal.kal"), {{9, 7}, {11, 6}, {13, 5}, {15, 4}, {17, 3}});
    SmallRun run(+1);
    const long k = 29;  // v = 11.4
    const long double vk = (*run.v)[k].value();
    Real mn, mw, mz;
    // A half width of 0.02 is less than the grid step of 0.05, so only point 29 is inside. Its
    // weight cancels in all three quotients, which leaves its own mass.
    run.evaluate(SmallRun::n, vk - 0.02L, vk + 0.02L, path("cal.kal"), path("one.qzx"), mn, mw, mz);
    EXPECT_SIGNA_OK();
    const long double mk = (*run.masses)[k].value();
    EXPECT_NEAR_REAL(mn.value(), mk, 4);
    EXPECT_NEAR_REAL(mw.value(), mk, 4);
    EXPECT_NEAR_REAL(mz.value(), mk, 4);
}

TEST_F(FileTest, SecondEvaluationReplacesTheEluogramFile)
{
    signatest::writeCalibration(path("cal.kal"), {{9, 7}, {11, 6}, {13, 5}, {15, 4}, {17, 3}});
    SmallRun run(+1);
    Real mn, mw, mz;
    run.evaluate(SmallRun::n, 10.5L, 12.5L, path("cal.kal"), path("same.qzx"), mn, mw, mz);
    EXPECT_SIGNA_OK();
    // The second run is shorter on purpose: 40 points make 480 bytes, so appended records or a
    // remainder of the former 720 bytes would show in the size.
    run.evaluate(40, 10.5L, 11.8L, path("cal.kal"), path("same.qzx"), mn, mw, mz);
    EXPECT_SIGNA_OK();
    EXPECT_EQ(svxtest::readBytes(path("same.qzx")).size(), std::size_t(12 * 40));
}

TEST_F(FileTest, ExtrapolatedDistributionStartsItsSumsAtPointTwo)
{
    signatest::writeCalibration(path("cal.kal"), {{9, 7}, {11, 6}, {13, 5}, {15, 4}, {17, 3}});
    const std::vector<long double> v = {10.0L, 10.1L, 10.2L, 10.3L, 10.4L, 10.5L};
    // One negative value: the whole product is taken absolute.
    const std::vector<long double> s = {50.0L, 0.2L, 0.9L, -0.6L, 0.4L, 0.1L};
    auto V = mess(v), S = mess(s), M = mess({}), W = mess({});
    PMess pv = V->first(), ps = S->first(), pm = M->first(), pw = W->first();
    Real mn, mw, mz;
    EXTRAPOLATED_MMD(&pv, &ps, &pm, &pw, 6, v.front(), v.back(), &mn, &mw, &mz, path("cal.kal").c_str(), "");
    EXPECT_SIGNA_OK();
    std::vector<long double> m, w;
    for (std::size_t i = 0; i < v.size(); ++i) {
        m.push_back(std::exp(2.302585L * (11.5L - 0.5L * Real(v[i]).value())));
        EXPECT_NEAR_REL((*M)[long(i + 1)].value(), m.back(), 1e-9L);
        const long double dv = Real(v[1]).value() - Real(v[0]).value();
        // The masses fall with v, so the denominator is negative even for a positive signal. One
        // step of 0.1 gives m[i]/(m[i] - m[i-1]) = 1/(1 - 10^0.05), about -8.195, and the signal
        // 0.2 of point 2 becomes about 0.164.
        w.push_back(i == 0 ? 0.0L : std::fabs(s[i] * m[i] * dv / (m[i] - m[i - 1])));
        if (i > 0) {
            EXPECT_NEAR_REL((*W)[long(i + 1)].value(), w.back(), 1e-9L);
        }
    }
    EXPECT_EQ((*W)[1].value(), 0.0L);  // point 1 gets no value
    // Point 1 (with its large signal) lies inside the limits but does not count.
    const signatest::Moments ref = signatest::referenceAverages(v, m, w, 1, 5, v.front(), v.back());
    EXPECT_NEAR_REL(mn.value(), ref.mn, 1e-9L);
    EXPECT_NEAR_REL(mw.value(), ref.mw, 1e-9L);
    EXPECT_NEAR_REL(mz.value(), ref.mz, 1e-9L);
}

// Light-scattering values from a settings file and a scattering trace.
struct LallsCase {
    static constexpr long n = 30;
    std::unique_ptr<Mess> v, s, b;
    // The peak has height 0.2 at v = 11.5, point 16, on a flat baseline of 0.01. With sign = -1
    // the trace dips below the baseline, and only the absolute net signal makes it equal to its
    // mirror image.
    explicit LallsCase(long double sign = 1)
    {
        std::vector<long double> vs, ss, bs;
        for (long i = 1; i <= n; ++i) {
            const long double vi = 10.0L + 0.1L * (i - 1);
            vs.push_back(vi);
            bs.push_back(0.01L);
            ss.push_back(0.01L + sign * 0.2L * std::exp(-std::pow((vi - 11.5L) / 0.5L, 2)));
        }
        v = mess(vs);
        s = mess(ss);
        b = mess(bs);
    }
    void run(const std::string& qzy, long double c, Real& integral, long double junk = 0)
    {
        // The value junk fills all seven setting parameters. Its default 0 would also be G0 = 0, a
        // zero divisor, so a run succeeds only when the settings really come from the ".set" file
        // next to qzy, which must exist before the call.
        LALLS_BERECHNEN(v->first(), s->first(), b->first(), n, 1, 0, c, 10.2L, 12.7L, &integral, qzy.c_str(), junk,
                        junk, junk, junk, junk, junk, junk);
    }
};

TEST_F(FileTest, LightScatteringWithoutVirialTermIsProportionalToTheNetSignal)
{
    signatest::Settings set;
    // With A2 = 0 the denominator c*(K - 2*A2*R) no longer depends on R, so the molar mass becomes
    // a constant times the net signal.
    set.a2 = 0;
    signatest::writeSettings(path("ls.set"), set);
    LallsCase lc;
    Real integral;
    const long double c = 1e-4L;
    lc.run(path("ls.qzy"), c, integral);
    EXPECT_SIGNA_OK();
    const auto qzy = readPairs(path("ls.qzy"));
    ASSERT_EQ(qzy.size(), std::size_t(LallsCase::n));
    const long double K = 4.097E-06L * set.dndc * set.dndc * set.refIndex * set.refIndex;
    for (long i = 1; i <= LallsCase::n; ++i) {
        const long double net = std::fabs((*lc.s)[i].value() - (*lc.b)[i].value());
        // The g0 of the settings enters with the factor 0.001; the expected value here and in the
        // two tests that follow the same formula has to apply it as well.
        const long double expected = set.att * set.sigmaL * net / (set.g0 * 0.001L) / (c * K);
        EXPECT_EQ(qzy[std::size_t(i - 1)].first, (*lc.v)[i].value());
        EXPECT_NEAR_REL(qzy[std::size_t(i - 1)].second, expected, 1e-9L);
    }
}

TEST_F(FileTest, LightScatteringFollowsTheVirialRelation)
{
    signatest::Settings set;
    set.a2 = 5e-2L;  // large enough to matter
    signatest::writeSettings(path("ls.set"), set);
    LallsCase lc;
    Real integral;
    const long double c = 1e-4L;
    lc.run(path("ls.qzy"), c, integral);
    EXPECT_SIGNA_OK();
    const auto qzy = readPairs(path("ls.qzy"));
    const long double K = 4.097E-06L * set.dndc * set.dndc * set.refIndex * set.refIndex;
    for (long i = 1; i <= LallsCase::n; ++i) {
        const long double R =
            set.att * set.sigmaL * std::fabs((*lc.s)[i].value() - (*lc.b)[i].value()) / (set.g0 * 0.001L);
        // K c / R = 1/M + 2 A2 c, with the value per unit injected mass: M c = R / (K - 2 A2 R) ... / c
        const long double massTimesC = 1.0L / (K / R - 2.0L * set.a2);
        EXPECT_NEAR_REL(qzy[std::size_t(i - 1)].second, massTimesC / c, 1e-9L);
    }
}

TEST_F(FileTest, LightScatteringDependsOnlyOnTheSettingsFileAndNotOnTheAngle)
{
    signatest::Settings set;
    signatest::writeSettings(path("a.set"), set);
    set.angle = 90;
    signatest::writeSettings(path("b.set"), set);
    LallsCase lc, mirror(-1);
    Real i1, i2, i3, i4;
    lc.run(path("a.qzy"), 1e-4L, i1, 0);
    EXPECT_SIGNA_OK();
    lc.run(path("b.qzy"), 1e-4L, i2, 123.0L);  // other angle and other passed settings
    EXPECT_SIGNA_OK();
    // The two settings files differ only in the angle and the two calls only in the passed
    // settings, so equal bytes show that neither has an influence on the values.
    EXPECT_EQ(svxtest::readBytes(path("a.qzy")), svxtest::readBytes(path("b.qzy")));
    EXPECT_EQ(i1.value(), i2.value());
    lc.run(path("a.qzy"), 1e-4L, i3, -7.0L);
    EXPECT_SIGNA_OK();
    EXPECT_EQ(i1.value(), i3.value());
    // A trace below its baseline gives the values of its mirror image.
    mirror.run(path("a.qzy"), 1e-4L, i4);
    EXPECT_SIGNA_OK();
    const auto up = readPairs(path("b.qzy")), down = readPairs(path("a.qzy"));
    for (std::size_t i = 0; i < up.size(); ++i) EXPECT_NEAR(up[i].second, down[i].second, 1e-9L * up[i].second + 1e-6L);
}

TEST_F(FileTest, LightScatteringIntegralLeavesOutTheLastPoint)
{
    // A linear net signal makes M linear in v; the last point is far off
    // that line.  The spline through points 1..n-1 is the line, extended
    // to b by its last segment, so the integral is the line's area.
    signatest::Settings set;
    set.a2 = 0;
    signatest::writeSettings(path("lin.set"), set);
    const long n = 12;
    std::vector<long double> vs, ss, bs;
    for (long i = 1; i <= n; ++i) {
        vs.push_back(10.0L + 0.25L * (i - 1));
        bs.push_back(0);
        // The net signal rises by 0.01 per point up to 0.11 at point 11. Point 12 gets 5.0 where
        // the line would have 0.12, so including it in the spline would change the area far beyond
        // the tolerance.
        ss.push_back(i == n ? 5.0L : 0.01L * i);
    }
    auto v = mess(vs), s = mess(ss), b = mess(bs);
    Real integral;
    // The upper limit is the volume of the last point, 12.75, while the spline ends at 12.5. The
    // final 0.25 is thus covered only by extending the last segment.
    const long double c = 1e-4L, a = 10.0L, bb = vs.back();
    LALLS_BERECHNEN(v->first(), s->first(), b->first(), n, 1, 0, c, a, bb, &integral, path("lin.qzy").c_str(), 0, 0, 0,
                    0, 0, 0, 0);
    EXPECT_SIGNA_OK();
    const long double K = 4.097E-06L * set.dndc * set.dndc * set.refIndex * set.refIndex;
    const long double scale = set.att * set.sigmaL / (set.g0 * 0.001L) / (c * K);
    // net(v) = 0.01 * (1 + (v - 10)/0.25) = 0.04 v - 0.39
    auto prim = [](long double x) { return 0.02L * x * x - 0.39L * x; };
    // The area under the net line is (0.01 + 0.12)/2 * 2.75 = 0.17875, the same as prim(12.75) -
    // prim(10); scale turns it into the area of the molar masses.
    EXPECT_NEAR_REL(integral.value(), scale * (prim(bb) - prim(a)), 1e-8L);
}

TEST_F(FileTest, LightScatteringLineFileIsOneLineOfTwoScientificFields)
{
    svx::signa::writeLineFile(path("x.pka"), -0.5L, 25.0L);
    EXPECT_EQ(svxtest::readText(path("x.pka")), "-5.00000000000000E-0001  2.50000000000000E+0001\r\n");
    // Each field takes 23 characters, with a blank in place of a plus sign, and one blank
    // separates them: 23 + 1 + 23 = 47, plus the two characters of the line end.
    EXPECT_EQ(svxtest::readText(path("x.pka")).size(), std::size_t(47 + 2));
}

// A ".qzx" and a ".qzy" on the same grid: the spline meets its own nodes,
// so the light-scattering values of the combined trace are those of ".qzy".
TEST_F(FileTest, SameGridGivesTheLightScatteringValuesBackAndAllPointsCount)
{
    const long n = 60;
    std::vector<EV> ev;
    std::vector<Lalls> ls;
    std::vector<long double> v, m, w;
    // Concentration maximum at point 35, light-scattering maximum at 25.
    for (long i = 1; i <= n; ++i) {
        const long double vi = 10.0L + 0.05L * (i - 1);
        // The added 0.001 keeps the concentration well above 0 in the flanks, so the quotient of
        // the two curves has a logarithm everywhere.
        const long double e = std::exp(-std::pow((vi - 11.7L) / 0.4L, 2)) + 0.001L;
        const long double mass = std::exp(40.0L - 2.5L * vi);
        // The falling mass moves this maximum 0.2 below that of the concentration, to v = 11.5,
        // point 31. The ripple of at most 0.2 percent keeps the points slightly off a perfect
        // line, so the fit depends on which points are chosen.
        const long double d = e * mass * (1.0L + 0.002L * std::sin(3.0L * i));
        ev.push_back(EV{vi, e});
        ls.push_back(Lalls{vi, d});
    }
    // Both files must exist before the call, under the same base name: the export derives each
    // sibling from the one path it is given.
    svx::signa::writeEvFile(path("grid.qzx"), ev);
    svx::signa::writeLallsFile(path("grid.qzy"), ls);
    Real mn, mw, mz, unused = 0;
    Real lo = 5.0L, hi = 20.0L;  // beyond the grid on both sides
    MWD_BERECHNEN(&mn, &mw, &mz, &lo, &hi, &unused, path("grid.qzy").c_str());
    EXPECT_SIGNA_OK();

    const auto bytes = svxtest::readBytes(path("grid.qzz"));
    // A record of the combined trace holds three Reals of 6 bytes: the volume at offset 0, the
    // concentration at 6 and the light-scattering value at 12.
    ASSERT_EQ(bytes.size(), std::size_t(18 * n));
    for (long i = 0; i < n; ++i) {
        EXPECT_EQ(Real::fromBytes(&bytes[std::size_t(18 * i)]).value(), ev[std::size_t(i)].x.value());
        EXPECT_EQ(Real::fromBytes(&bytes[std::size_t(18 * i + 6)]).value(), ev[std::size_t(i)].y.value());
        EXPECT_NEAR_REL(Real::fromBytes(&bytes[std::size_t(18 * i + 12)]).value(), ls[std::size_t(i)].y.value(),
                        1e-10L);
    }

    // Reference: the line through the first cnt - 1 points between the two
    // maxima, found here by a plain scan.
    long iD = 0, iC = 0;
    // The scan leaves out the first nine and the last ten points, and >= lets a tie go to the
    // later point, the same rules the library's search follows.
    for (long i = 10; i <= n - 10; ++i) {
        if (iD == 0 || ls[std::size_t(i - 1)].y.value() >= ls[std::size_t(iD - 1)].y.value()) iD = i;
        if (iC == 0 || ev[std::size_t(i - 1)].y.value() >= ev[std::size_t(iC - 1)].y.value()) iC = i;
    }
    // The loop below collects points only if the light-scattering maximum comes first; otherwise
    // the reference fit would get no data.
    ASSERT_LT(iD, iC);
    std::vector<long double> fx, fy;
    for (long i = iD; i < iC; ++i) {  // iD..iC selected, the last one left out
        fx.push_back(ev[std::size_t(i - 1)].x.value());
        // The quotient of the two curves is the molar mass of the point, here exp(40 - 2.5 v)
        // times the ripple, so the fitted line has a slope near -2.5 and an intercept near 40.
        fy.push_back(std::log(ls[std::size_t(i - 1)].y.value() / ev[std::size_t(i - 1)].y.value()));
    }
    const auto [slope, intercept] = signatest::leastSquares(fx, fy);
    const std::string pka = svxtest::readText(path("grid.pka"));
    ASSERT_EQ(pka.size(), std::size_t(49));
    long double pSlope = 0, pIntercept = 0;
    ASSERT_TRUE(svx::parseNumber(pka.substr(0, 23), pSlope));
    // The second field starts at 24 because character 23 is the separating blank.
    ASSERT_TRUE(svx::parseNumber(pka.substr(24, 23), pIntercept));
    // Real sums over a few close volumes lose about seven digits; points
    // chosen differently would move the line by far more.
    EXPECT_NEAR_REL(pSlope, slope, 1e-5L);
    EXPECT_NEAR(pIntercept, intercept, 1e-4L);

    for (long i = 1; i <= n; ++i) {
        v.push_back(ev[std::size_t(i - 1)].x.value());
        // The masses come from the reference line and not from the written one, so the averages
        // are checked independently of the ".pka" file.
        m.push_back(std::exp(slope * v.back() + intercept));
        w.push_back(i == 1
                        ? 0.0L
                        : ev[std::size_t(i - 1)].y.value() * m.back() * 0.05L / std::fabs(m.back() - m[m.size() - 2]));
    }
    // The range may start at index 0 here because point 1 has the weight 0 and adds nothing to the
    // sums.
    const signatest::Moments ref = signatest::referenceAverages(v, m, w, 0, v.size() - 1, 0, 100);
    EXPECT_NEAR_REL(mn.value(), ref.mn, 1e-6L);
    EXPECT_NEAR_REL(mw.value(), ref.mw, 1e-6L);
    EXPECT_NEAR_REL(mz.value(), ref.mz, 1e-6L);
}

}  // namespace

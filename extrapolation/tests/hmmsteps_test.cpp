// The steps of the extrapolation run, each on its own, on small hand-made
// curves: unit area and resampling of straight lines (exact for Simpson's
// rule and the natural spline), the chart ranges and the averages of the
// combined curve worked out by hand, the records of the ".pex", the tail,
// and the refusals of the inputs with their messages in both languages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "extrapolation/core/hmmsteps.h"
#include "files/core/family.h"
#include "files/core/mmdfile.h"
#include "tests/support/testsupport.h"

using namespace elvano::extrapolation;
using elvano::resources::Msg;

namespace {

template <class F>
const HmmError thrown(F&& f)
{
    try {
        f();
    } catch (const HmmError& e) {
        return e;
    }
    ADD_FAILURE() << "no HmmError";
    return HmmError(Msg::Text, {"none"});
}

TEST(HmmSteps, UnitAreaOfAStraightLineIsItsClosedFormIntegral)
{
    // y = x on x = 1..30: between x[2] = 2 and x[28] = 28 the area is
    // (28^2 - 2^2) / 2 = 390.
    Mess x, y;
    for (Integer i = 1; i <= 30; ++i) {
        x[i] = Real(i);
        y[i] = Real(i);
    }
    const long double area = toUnitArea(x, y, 30, 2);
    EXPECT_NEAR(double(area), 390.0, 390 * 1e-9);
    for (Integer i = 1; i <= 30; ++i) EXPECT_NEAR(double(y[i].value()), i / 390.0, 1e-12) << i;
    Mess zero;
    const HmmError e = thrown([&] { toUnitArea(x, zero, 30, 5); });
    EXPECT_EQ(e.id(), Msg::HmmNoArea);
    EXPECT_EQ(e.message(100), "Flächennormierung: die Kurve hat keine Fläche");
}

TEST(HmmSteps, ResamplingOntoTheGridReproducesAStraightLine)
{
    // f = 2 v + 1 at v = 0..19 and a grid at the half points: the natural
    // spline through a line is that line.
    Mess v, f, grid;
    for (Integer i = 1; i <= 20; ++i) {
        v[i] = Real(i - 1);
        f[i] = Real(2 * (i - 1) + 1);
    }
    for (Integer i = 1; i <= 25; ++i) grid[i] = Real(i - 0.5L);
    resampleOnto(v, f, 20, grid, 25);
    for (Integer i = 1; i <= 20; ++i) {
        EXPECT_EQ(v[i].value(), grid[i].value());
        EXPECT_NEAR(double(f[i].value()), 2 * (i - 0.5) + 1, 1e-9) << i;
    }
    EXPECT_EQ(thrown([&] { resampleOnto(v, f, 20, grid, 19); }).id(), Msg::HmmCorrectedLonger);
}

TEST(HmmSteps, ChartRangesWorkedOutByHand)
{
    // ln M from 20 down to 5 over 31 points; the distribution peaks at 0.8
    // and falls to 0.0237 (rounded down to 0.020); its first and last
    // points are left out of the ranges.
    Mess v, f;
    const Integer n = 31;
    for (Integer i = 1; i <= n; ++i) {
        v[i] = Real(20 - 0.5L * (i - 1));
        f[i] = Real(0.0237L + (0.8L - 0.0237L) * (1 - std::fabs(i - 16) / 14.0L));
    }
    f[1] = Real(5);
    f[n] = Real(0);
    const ChartRanges c = chartRanges(v, f, n);
    EXPECT_NEAR(double(c.max.value()), 0.8, 1e-12);
    EXPECT_NEAR(double(c.min.value()), 0.02, 1e-12);
    EXPECT_EQ(c.xOffset, 2);               // trunc(5 / 2.302585)
    EXPECT_EQ(c.xTo, 7);                   // trunc(20 / 2.302585 - 2) + 1
    EXPECT_EQ(c.ySpan, 1822);              // trunc(0.8 * 2302.585) - 20
    EXPECT_EQ(c.yIncrement.value(), 250);  // 800 - 20 > 300
}

TEST(HmmSteps, AveragesOfTheCombinedCurveFromItsMolarMasses)
{
    // lg M = 3, 4, 5 with weights 1, 2, 1: Mn = 4 / (1e-3 + 2e-4 + 1e-5),
    // Mw = (1e3 + 2e4 + 1e5) / 4, Mz = (1e6 + 2e8 + 1e10) / (1e3 + 2e4 + 1e5).
    Mess M, W;
    const long double w[] = {1, 2, 1};
    for (Integer i = 1; i <= 3; ++i) {
        M[i] = Real(2 + i);
        W[i] = Real(w[i - 1]);
    }
    const std::optional<CurveAverages> a = curveAverages(M, W, 3);
    ASSERT_TRUE(a);
    // ln 10 is taken as 2.302585093: masses up to 1e5 are off by 5e-9.
    EXPECT_NEAR_REL(a->Mn.value(), 4 / (1e-3L + 2e-4L + 1e-5L), 2e-8L);
    EXPECT_NEAR_REL(a->Mw.value(), (1e3L + 2e4L + 1e5L) / 4, 2e-8L);
    EXPECT_NEAR_REL(a->Mz.value(), (1e6L + 2e8L + 1e10L) / (1e3L + 2e4L + 1e5L), 2e-8L);
    Mess none;
    EXPECT_FALSE(curveAverages(M, none, 3));
}

TEST(HmmSteps, ExtrapolatedRecordsTakeTheCombinedCurveOutsideTheMeasuredPart)
{
    const Integer n = 60, junction = 12;
    Mess M, W, v, f;
    for (Integer i = 1; i <= n; ++i) {
        M[i] = Real(6 - 0.05L * i);
        W[i] = Real(0.01L * i);
        v[i] = Real(100 + i);
        f[i] = Real(200 + i);
    }
    const std::vector<MMD> r = extrapolatedRecords(M, W, v, f, n, junction);
    ASSERT_EQ(r.size(), std::size_t(n - 2));  // points 2 .. n - 1
    for (Integer i = 2; i <= n - 1; ++i) {
        const MMD& m = r[std::size_t(i - 2)];
        if (i < junction || i > n - 35) {
            EXPECT_NEAR(double(m.x.value()), double(M[i].value() * Ln10), 1e-10) << i;
            EXPECT_NEAR(double(m.y.value()), double(W[i].value() / Ln10), 1e-12) << i;
        } else {
            EXPECT_EQ(m.x.value(), 100.0L + i) << i;
            EXPECT_EQ(m.y.value(), 200.0L + i) << i;
        }
    }
}

TEST(HmmSteps, TheTailAddsTenPointsBelowTheSmallestMolarMass)
{
    // A bell in lg M over 60 points from 6.5 down to 3.55.
    const Integer n = 60;
    Mess M, W;
    for (Integer i = 1; i <= n; ++i) {
        M[i] = Real(6.5L - 0.05L * (i - 1));
        W[i] = Real(std::exp(-std::pow((M[i].value() - 5) / 0.6L, 2)));
    }
    const Mess before = M;
    const Mess wBefore = W;
    const Integer m = lowMassTail(M, W, n);
    EXPECT_EQ(m, n + 10);
    for (Integer i = 1; i < m - 35; ++i) {
        EXPECT_TRUE(M[i].identical(before[i])) << i;
        EXPECT_TRUE(W[i].identical(wBefore[i])) << i;
    }
    // Spaced like the curve, on from its smallest lg M (3.55) downwards.
    for (Integer k = 1; k <= 11; ++k) EXPECT_NEAR(double(M[n - 1 + k].value()), 3.55 - 0.05 * k, 1e-9) << k;
    // Far below the maximum the fitted bell falls with every point.
    for (Integer i = m - 35; i < m; ++i) {
        EXPECT_GT(W[i].value(), W[i + 1].value()) << i;
        EXPECT_GT(W[i + 1].value(), 0) << i;
    }
}

TEST(HmmSteps, InputsAreRefusedWithTheirMessagesInBothLanguages)
{
    namespace fs = elvano::files;
    svxtest::TempDir dir;
    const std::string sample = dir.file("s.qzc");
    svxtest::writeText(sample, "x");
    const HmmError missing = thrown([&] { stageExtrapolation(sample); });
    EXPECT_EQ(missing.id(), Msg::HmmInputMissing);
    const std::string qzz = fs::companionPath(sample, fs::ext::DesmearTrace);
    EXPECT_EQ(missing.what(), "desmearing: the file " + qzz + " is missing");
    EXPECT_EQ(missing.message(100), "Entschmierung: die Datei " + qzz + " fehlt");

    // The measured distribution: all records but the last, negative values
    // as 0; fewer than 40 records are refused.
    std::vector<MMD> records;
    for (int i = 0; i < 45; ++i) records.push_back(MMD{Real(12 - 0.1L * i), Real(i == 7 ? -0.5L : 0.01L * i)});
    fs::writeMmdFile(fs::companionPath(sample, fs::ext::Distribution), records);
    Mess v, f;
    ASSERT_EQ(measuredDistribution(sample, v, f), 44);
    EXPECT_EQ(f[8].value(), 0);
    EXPECT_EQ(f[9].value(), records[8].y.value());
    EXPECT_EQ(v[44].value(), records[43].x.value());
    records.resize(39);
    fs::writeMmdFile(fs::companionPath(sample, fs::ext::Distribution), records);
    const HmmError few = thrown([&] { measuredDistribution(sample, v, f); });
    EXPECT_EQ(few.id(), Msg::HmmDistributionTooFew);
    EXPECT_NE(few.message(100).find("zu wenige Datensätze (39)"), std::string::npos) << few.message(100);
}

}  // namespace

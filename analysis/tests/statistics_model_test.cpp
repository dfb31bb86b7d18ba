// The statistics window's computations: cumulative curves, Gaussian fits,
// axis ends and the five tests.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/core/statisticsmodel.h"
#include "analysis/tests/oracles.h"
#include "libs/svxstat3/svxstat3.h"
#include "tests/support/testsupport.h"

using namespace elvano::analysis;

namespace {

// Builds the class records that computeNoiseStatistics takes, numbered from 1, with centres rising
// by 0.04 from -1.0. The third record therefore has its centre at -1.0 + 0.08 = -0.92, the value
// the cumulative test reads back.
std::vector<BaseLineData> records(const std::vector<int>& counts)
{
    std::vector<BaseLineData> r;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        BaseLineData b;
        b.Nr = Integer(i + 1);
        b.Anzahl = Integer(counts[i]);
        b.Median = -1.0L + 0.04L * double(i);
        r.push_back(b);
    }
    return r;
}

// A bell-shaped histogram of N classes centred at c with spread s.
std::vector<int> bell(int N, double c, double s, double height)
{
    // The loop counts classes from 1, as c does, so class i ends up at index i - 1. Rounding gives
    // whole counts: bell(25, 11, 3, 20) has 20 in class 11 and, one spread further on, 20 e^-0.5 =
    // 12.13, so 12, in class 14.
    std::vector<int> v;
    for (int i = 1; i <= N; ++i) v.push_back(int(std::lround(height * std::exp(-0.5 * std::pow((i - c) / s, 2)))));
    return v;
}

// Puts an unused 0 in front so that class i sits at index i, the numbering of the oracle's curves.
std::vector<int> oneBased(const std::vector<int>& v)
{
    std::vector<int> o{0};
    o.insert(o.end(), v.begin(), v.end());
    return o;
}

}  // namespace

TEST(NoiseStatistics, YMaximumIsRoundedUpToAMultipleOfFive)
{
    // The pairs cover both sides of a multiple: 7 rises to 10 and 11 to 15, while 5, 10 and 0 stay
    // as they are. An empty maximum thus gives 0, not 5.
    const std::vector<std::pair<int, int>> cases = {{7, 10}, {10, 10}, {1, 5}, {5, 5}, {11, 15}, {99, 100}, {0, 0}};
    for (auto [count, expected] : cases) EXPECT_EQ(roundUpToFive(Integer(count)), expected) << count;

    // Each side gets its own axis end: the left maximum 7 is rounded up to 10, and the right
    // maximum 10 already is a multiple and must not become 15.
    const NoiseStatistics st = computeNoiseStatistics(records({1, 3, 7, 2, 1}), records({2, 10, 4, 1, 0}));
    EXPECT_EQ(st.left.maxCount, 7);
    EXPECT_EQ(st.left.yMax.value(), 10);
    EXPECT_EQ(st.right.maxCount, 10);
    EXPECT_EQ(st.right.yMax.value(), 10);
}

TEST(NoiseStatistics, CumulativeMeasuredDistributionInPercent)
{
    // The counts add up to 20, so one count is worth 5 %: after class 3 the curve stands at (1 + 3
    // + 7) / 20 = 55 %. The empty class 6 must repeat the value of class 5, 14 / 20 = 70 %.
    const std::vector<int> l = {1, 3, 7, 2, 1, 0, 6};
    const NoiseStatistics st = computeNoiseStatistics(records(l), records({1, 1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(st.classes, 7);
    double run = 0;
    for (int i = 1; i <= 7; ++i) {
        // The running sum includes class i itself, so the curve is 100 % at the last class and not
        // one class later.
        run += l[std::size_t(i - 1)];
        // The right side has seven equal classes and rises by 100 / 7 each time, which would show
        // a total taken from the wrong side.
        EXPECT_NEAR_REAL(st.left.histogramSum[i].value(), 100.0 * run / 20.0, 4);
        EXPECT_NEAR_REAL(st.right.histogramSum[i].value(), 100.0 * i / 7.0, 4);
    }
    EXPECT_NEAR_REAL(st.left.total.value(), 20, 1);
    // Centres are read from the files.
    EXPECT_NEAR_REAL(st.left.centres[3].value(), -1.0 + 0.08, 2);
}

TEST(NoiseStatistics, GaussianFitsMatchAStraightforwardSearch)
{
    const int N = 50;
    const std::vector<int> l = bell(N, 22.5, 5, 30);
    const std::vector<int> r = bell(N, 27.0, 7, 18);
    const NoiseStatistics st = computeNoiseStatistics(records(l), records(r));

    // Both variables are passed by reference and carried from the left search into the right one,
    // so the two calls must keep this order. The left search starts from mu = 50 / 2 - 3 = 22 with
    // an error of 10000.
    double mu = N / 2.0 - 3, error = 10000;
    const oracle::GaussSide ol = oracle::gaussSearch(oneBased(l), mu, error);
    const oracle::GaussSide orr = oracle::gaussSearch(oneBased(r), mu, error);

    EXPECT_NEAR(double(st.left.mu.value()), ol.mu, 1e-9);
    EXPECT_NEAR(double(st.left.sigma.value()), ol.sigma, 1e-9);
    EXPECT_NEAR(double(st.left.width.value()), ol.width, 1e-9);
    EXPECT_NEAR(double(st.right.mu.value()), orr.mu, 1e-9);
    EXPECT_NEAR(double(st.right.width.value()), orr.width, 1e-9);
    // The cumulative curves are percentages of each Gaussian's own sum over the classes, so a
    // first pass must finish both sums before the second pass can divide by them.
    double lsum = 0, rsum = 0, lrun = 0, rrun = 0;
    for (int i = 1; i <= N; ++i) {
        lsum += ol.gauss[std::size_t(i)];
        rsum += orr.gauss[std::size_t(i)];
    }
    for (int i = 1; i <= N; ++i) {
        EXPECT_NEAR(double(st.left.gauss[i].value()), ol.gauss[std::size_t(i)], 1e-7) << i;
        EXPECT_NEAR(double(st.right.gauss[i].value()), orr.gauss[std::size_t(i)], 1e-7) << i;
        lrun += ol.gauss[std::size_t(i)];
        rrun += orr.gauss[std::size_t(i)];
        EXPECT_NEAR(double(st.left.gaussSum[i].value()), 100 * lrun / lsum, 1e-7) << i;
        EXPECT_NEAR(double(st.right.gaussSum[i].value()), 100 * rrun / rsum, 1e-7) << i;
    }
    // The fit keeps the total count.
    EXPECT_NEAR(double(st.left.gaussSum[N].value()), 100, 1e-9);
}

TEST(NoiseStatistics, RightCentreSearchGoesOnFromTheLeftCentre)
{
    // With the same histogram on both sides a fresh start would find the
    // same centre; going on from the left side's final centre and error, the
    // right side's first step is that centre plus 0.2.
    const std::vector<int> h = bell(25, 11.0, 3, 20);
    // Equal input on both sides leaves the carried centre and error as the cause of any difference
    // between the two fits.
    const NoiseStatistics st = computeNoiseStatistics(records(h), records(h));
    // For 25 classes the left search starts at 12.5 - 3 = 9.5 and has taken one step of 0.2, which
    // gives 9.7.
    EXPECT_NEAR(double(st.left.startCentre.value()), 25 / 2.0 - 3 + 0.2, 1e-10);
    EXPECT_NEAR(double(st.right.startCentre.value()), double(st.left.mu.value()) + 0.2, 1e-9);
    EXPECT_GT(st.right.mu.value(), st.left.mu.value());
}

TEST(NoiseStatistics, UnusableHistogramsAreRefused)
{
    // FAIL() ends the whole test when no exception comes, so a refusal missing here also keeps the
    // later cases from running. This case has a usable left side and an empty right side, and the
    // error must name the right one.
    try {
        computeNoiseStatistics(records({1, 2, 3}), records({0, 0, 0}));
        FAIL();
    } catch (const NoiseStatisticsError& e) {
        EXPECT_EQ(e.kind(), NoiseStatisticsError::EmptyHistogram);
        EXPECT_FALSE(e.leftSide());
    }
    // One class on each side is too few even though its count is positive. The side is left
    // unchecked because both are equally short.
    try {
        computeNoiseStatistics(records({4}), records({4}));
        FAIL();
    } catch (const NoiseStatisticsError& e) {
        EXPECT_EQ(e.kind(), NoiseStatisticsError::TooFewClasses);
    }
    // The counts still add up to 5, so a check of the total alone would let this histogram
    // through; the -1 itself has to be noticed.
    try {
        computeNoiseStatistics(records({4, -1, 2}), records({1, 1, 1}));
        FAIL();
    } catch (const NoiseStatisticsError& e) {
        EXPECT_EQ(e.kind(), NoiseStatisticsError::NegativeCount);
        EXPECT_TRUE(e.leftSide());
    }
}

TEST(NoiseTests, EachTestCallsItsLibraryRoutineOnTheRightCurves)
{
    NoiseStatistics st = computeNoiseStatistics(records(bell(50, 24, 6, 25)), records(bell(50, 20, 4, 40)));
    // Taken before the first test runs: the expected values and the final comparison need curves
    // that runNoiseTest has had no chance to change.
    const NoiseStatistics copy = st;
    NoiseTestResults results;

    // The values are compared with identical and not with a tolerance, because the test makes the
    // same library calls on the same curves. The limit 0.05 applies since runNoiseTest is called
    // here without a level.
    auto expectColumn = [](const TestColumn& c, Real stat, Real prob) {
        EXPECT_TRUE(c.statistic.identical(stat));
        EXPECT_TRUE(c.probability.identical(prob));
        EXPECT_TRUE(c.valid);
        EXPECT_EQ(c.accepted, prob.value() > 0.05L);
    };
    const SideNoise* sides[2] = {&copy.left, &copy.right};
    for (NoiseTest t : {NoiseTest::ChiSquare, NoiseTest::TTest, NoiseTest::FTest, NoiseTest::KolmogorovSmirnov}) {
        SCOPED_TRACE(int(t));
        const TestOutcome out = runNoiseTest(t, st, results);
        for (int c = 0; c < 2; ++c) {
            // Fresh copies for every call, because KSTWO sorts the arrays it is given. The
            // Gaussian curve goes in first and the measured one second, in each of the four calls.
            zahlarray g = sides[c]->gaussSum, h = sides[c]->histogramSum;
            Real stat, prob, freedom;
            switch (t) {
            case NoiseTest::ChiSquare: CHSONE(g.first(), h.first(), 50, 1, &freedom, &stat, &prob); break;
            case NoiseTest::TTest: TTEST(g.first(), 50, h.first(), 50, &stat, &prob); break;
            case NoiseTest::FTest: FTEST(g.first(), 50, h.first(), 50, &stat, &prob); break;
            // The default branch stands for Kolmogorov-Smirnov, the one value of the loop's list
            // without a case of its own.
            default: KSTWO(g.first(), 50, h.first(), 50, &stat, &prob); break;
            }
            expectColumn(out.column[c], stat, prob);
            // The same results object goes through all rounds, so this must be checked right after
            // each test, before the next one overwrites it.
            EXPECT_TRUE(results.probability[c].identical(prob));
        }
    }
    // The drift test compares the left side with the right side.
    const TestOutcome drift = runNoiseTest(NoiseTest::Drift, st, results);
    // The columns mean something else here: column 0 compares the Gaussian curves of the two sides
    // and column 1 their measured curves, both through TTEST.
    zahlarray gl = copy.left.gaussSum, gr = copy.right.gaussSum, hl = copy.left.histogramSum,
              hr = copy.right.histogramSum;
    Real t1, p1, t2, p2;
    TTEST(gl.first(), 50, gr.first(), 50, &t1, &p1);
    TTEST(hl.first(), 50, hr.first(), 50, &t2, &p2);
    expectColumn(drift.column[0], t1, p1);
    expectColumn(drift.column[1], t2, p2);
    // KSTWO sorted the window's curves in place, which leaves them as they were.
    for (int i = 1; i <= 50; ++i) EXPECT_TRUE(st.left.gaussSum[i].identical(copy.left.gaussSum[i]));
}

TEST(NoiseTests, ProbabilityFieldIsSharedByAllTests)
{
    NoiseStatistics st = computeNoiseStatistics(records(bell(25, 12, 3, 20)), records(bell(25, 10, 5, 12)));
    NoiseTestResults results;
    // The order matters: the F test runs last, so its probabilities are the ones the shared field
    // must hold, while the chi-square statistics survive in a field of their own.
    const TestOutcome chi = runNoiseTest(NoiseTest::ChiSquare, st, results);
    const TestOutcome f = runNoiseTest(NoiseTest::FTest, st, results);
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(results.probability[c].identical(f.column[c].probability));
        // The chi-square statistics stay until the next chi-square test.
        EXPECT_TRUE(results.chiSquare[c].identical(chi.column[c].statistic));
        EXPECT_TRUE(results.f[c].identical(f.column[c].statistic));
    }
    // Guards the checks above: if both tests happened to give the same probability, they would
    // pass even when nothing had been overwritten.
    EXPECT_FALSE(results.probability[0].identical(chi.column[0].probability));
}

TEST(NoiseTests, DecisionAtTheSignificanceLevel)
{
    // H0 is rejected when the probability is at most the level.
    struct Case {
        // The pairs lie just above and just below a level, and 0.17 appears twice to show that the
        // level decides: it is accepted at 0.05 and rejected at 0.2.
        long double p, level;
        bool accepted;
    } cases[] = {
        {0.17L, 0.05L, true},      {0.0500001L, 0.05L, true},  {0.0499999L, 0.05L, false}, {0.0L, 0.05L, false},
        {0.0100001L, 0.01L, true}, {0.0099999L, 0.01L, false}, {0.17L, 0.2L, false},       {0.75L, 0.5L, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hypothesisAccepted(Real(c.p), c.level), c.accepted) << double(c.p) << " at " << double(c.level);
    EXPECT_EQ(DefaultSignificanceLevel, 0.05L);
}

TEST(NoiseTests, ResultTextsAreCutToSixCharacters)
{
    // The value is rounded to two decimals first and then cut, not rounded again: 1234.5678
    // becomes 1234.57 and then "1234.5". A minus sign takes one of the six places.
    const std::vector<std::pair<long double, std::string>> stats = {{3.14159L, "3.14"},
                                                                    {12.126L, "12.13"},
                                                                    {1234.5678L, "1234.5"},
                                                                    {-0.5L, "-0.50"},
                                                                    {123456.7L, "123456"}};
    for (const auto& [v, text] : stats) EXPECT_EQ(statisticText(v), text) << double(v);
    // Probabilities have four decimals, so values from 0 to 1 fill exactly six characters and
    // nothing is cut: 0.98766 gives "0.9877".
    const std::vector<std::pair<long double, std::string>> probs = {{0.5L, "0.5000"},
                                                                    {0.0625L, "0.0625"},
                                                                    {1.0L, "1.0000"},
                                                                    {0.98766L, "0.9877"}};
    for (const auto& [v, text] : probs) EXPECT_EQ(probabilityText(v), text) << double(v);
}

// The internal routines of the statistical tests against independent
// reference values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "libs/svxstat3/stat3core.h"
#include "libs/svxstat3/tests/oracles.h"
#include "tests/support/testsupport.h"
#include "types/svxstatus.h"

namespace core = svx::stat3;

namespace {

// Relative accuracy the tolerances of the series and fractions reach.
constexpr long double kAlgorithmTolerance = 3.0E-7L;

TEST(LnGamma, AgreesWithTheLibraryGammaFunction)
{
    for (long double x : {0.5L, 1.0L, 1.5L, 2.0L, 2.5L, 3.7L, 5.0L, 10.0L, 24.5L, 49.5L, 100.0L, 1000.0L}) {
        SCOPED_TRACE(static_cast<double>(x));
        // The error bound is relative for large values but never below 2E-09, since ln Gamma
        // passes through zero at 1 and 2, where a relative bound would allow nothing.
        EXPECT_NEAR(core::LnGamma(x).value(), std::lgamma(x), 2e-9L * std::max(1.0L, std::fabs(std::lgamma(x))));
    }
}

TEST(LnGamma, ExactAtSmallIntegersWithinTheApproximation)
{
    // ln Gamma(1) = ln Gamma(2) = 0, ln Gamma(4) = ln 6.
    EXPECT_NEAR(core::LnGamma(1).value(), 0.0L, 1e-9L);
    EXPECT_NEAR(core::LnGamma(2).value(), 0.0L, 1e-9L);
    EXPECT_NEAR(core::LnGamma(4).value(), std::log(6.0L), 1e-9L);
}

TEST(IncompleteGamma, QMatchesClosedFormsForIntegerAndHalfIntegerOrders)
{
    // The orders are half the degrees of freedom; 49.5 is the largest that CHSONE reaches without
    // negative constraints, with 100 classes and freedom 99.
    const long double orders[] = {0.5L, 1.0L, 1.5L, 2.0L, 3.0L, 4.5L, 10.0L, 24.5L, 49.5L};
    for (long double a : orders) {
        // The points around a lie on both sides of x = a + 1, where GammaQ changes method; a + 1
        // itself already goes to the fraction.
        const long double xs[] = {0.01L,    0.1L,     0.5L,     1.0L, 2.0L,  a - 0.5L, a,
                                  a + 1.0L, a + 2.0L, 2.0L * a, 5.0L, 20.0L, 60.0L};
        for (long double x : xs) {
            // For a = 0.5 the entry a - 0.5 is 0, which has its own test below.
            if (x <= 0) continue;
            SCOPED_TRACE(testing::Message() << "a=" << double(a) << " x=" << double(x));
            const long double want = oracle::gammaQ(a, x);
            EXPECT_NEAR_REL(core::GammaQ(a, x).value(), want, kAlgorithmTolerance);
        }
    }
}

TEST(IncompleteGamma, QAtZeroIsOne)
{
    // Exact equality holds because the series returns exactly 0 for x = 0, and GammaQ subtracts
    // that from 1.
    for (long double a : {0.5L, 1.0L, 7.0L, 49.5L}) EXPECT_EQ(core::GammaQ(a, 0).value(), 1.0L);
}

TEST(IncompleteGamma, SeriesAndFractionAreComplementaryAndReturnLnGamma)
{
    // All four points lie below a + 1, where GammaQ would take the series. The fraction is thus
    // tried outside its usual region, and the bound is 1E-06 instead of 3E-07.
    for (auto [a, x] : {std::pair{2.5L, 2.0L}, {5.0L, 4.0L}, {1.0L, 1.5L}, {10.0L, 9.0L}}) {
        Real p, q, lg1, lg2;
        core::GammaSeries(a, x, p, lg1);
        core::GammaFraction(a, x, q, lg2);
        EXPECT_NEAR(p.value() + q.value(), 1.0L, 1e-6L);
        EXPECT_EQ(lg1.value(), core::LnGamma(a).value());
        // Exact, since both routines pass on the same LnGamma(a).
        EXPECT_EQ(lg2.value(), lg1.value());
        EXPECT_NEAR_REL(q.value(), oracle::gammaQ(a, x), 1e-6L);
    }
    Real p, lg;
    core::GammaSeries(3, 0, p, lg);
    EXPECT_EQ(p.value(), 0.0L);
    EXPECT_THROW(core::GammaSeries(3, -1, p, lg), svx::LibError);
}

TEST(Kolmogorov, AgreesWithTheThetaFunctionForm)
{
    // The range covers slow and fast sums: at 0.2 the sum tolerance is first met at term 16, while
    // at 3.5 the second term already stops the loop.
    for (long double l : {0.2L, 0.3L, 0.5L, 0.7L, 0.8L, 1.0L, 1.2L, 1.5L, 2.0L, 2.5L, 3.0L, 3.5L}) {
        SCOPED_TRACE(static_cast<double>(l));
        EXPECT_NEAR_REL(core::KsProbability(l).value(), oracle::ksQ(l), kAlgorithmTolerance);
    }
}

TEST(Kolmogorov, OracleFormsAgree)
{
    // The two reference forms are independent; where both converge they must agree.
    for (long double l : {0.8L, 1.0L, 1.5L, 2.0L})
        EXPECT_NEAR_REL(oracle::ksQTheta(l), oracle::ksQAlternating(l), 1e-14L);
}

TEST(Kolmogorov, PublishedCriticalValues)
{
    // Asymptotic critical values of the two-sided Kolmogorov-Smirnov test.
    const struct {
        long double lambda, alpha;
    } table[] = {{1.0727L, 0.20L},  {1.2238L, 0.10L}, {1.3581L, 0.05L},
                 {1.4802L, 0.025L}, {1.6276L, 0.01L}, {1.9495L, 0.001L}};
    // The table gives lambda to four decimals, an error of up to 5E-05. The slope of the
    // probability is steepest at the first row, about -0.86, which moves alpha by up to 4.3E-05;
    // the bound of 6E-05 leaves room for that.
    for (auto row : table) EXPECT_NEAR(core::KsProbability(row.lambda).value(), row.alpha, 1e-4L * 0.5L + 1e-5L);
}

TEST(Kolmogorov, ZeroAndTinyLambdaGiveOneAfterAHundredTerms)
{
    // lambda = 0: every term is +-2 and no tolerance ever holds.
    EXPECT_EQ(core::KsProbability(0).value(), 1.0L);
    // A lambda so small that term 100 is still above 1E-08 of the sum.
    EXPECT_EQ(core::KsProbability(0.01L).value(), 1.0L);
    // Here term 100 is 2 exp(-18), about 3E-08, so the loop still runs out.
    EXPECT_EQ(core::KsProbability(0.03L).value(), 1.0L);
    // Slightly larger: the sum tolerance is met between term 80 and 100, so
    // the partial sum is returned, not the fixed 1.
    const Real q = core::KsProbability(0.035L);
    // Term 89 is about 7.5E-09 and the first to pass. The alternating sum then misses 1 by roughly
    // half that term, which tells it apart from the fixed result.
    EXPECT_NE(q.value(), 1.0L);
    EXPECT_NEAR(q.value(), 1.0L, 2e-8L);
}

// The first term, 2 exp(-800), becomes 0 when stored as a Real. It then meets the ratio test
// against the initial previous of 0, and the sum 0 is returned at once.
TEST(Kolmogorov, LargeLambdaUnderflowsToZero) { EXPECT_EQ(core::KsProbability(20).value(), 0.0L); }

TEST(AverageVariance, TwoPassMeanAndSampleVariance)
{
    // A fixed seed makes every run use the same samples.
    std::mt19937 rng(7);
    std::normal_distribution<double> nd(50.0, 3.0);
    for (int n : {2, 3, 10, 57, 100}) {
        // Element 0 holds -999, far from the samples around 50, so a routine that read it would
        // miss the expected mean clearly.
        std::vector<Real> data(n + 1, Real(-999));
        std::vector<long double> v;
        for (int j = 1; j <= n; ++j) {
            data[j] = nd(rng);
            // The reference gets the value as rounded to a Real, so that the input rounding does
            // not count as an error of the routine.
            v.push_back(data[j].value());
        }
        Real ave, var;
        core::AverageVariance(data.data(), n, ave, var);
        long double m, s2;
        oracle::meanVariance(v, m, s2);
        EXPECT_NEAR_REL(ave.value(), m, 1e-11L);
        EXPECT_NEAR_REL(var.value(), s2, 1e-9L);
    }
}

TEST(IncompleteBeta, ReferenceSeriesAgreesWithClosedForms)
{
    // Guards the oracle itself before it is used on half-integer orders.
    for (int a : {1, 2, 5, 12})
        for (int b : {1, 3, 7, 20})
            for (long double x : {0.05L, 0.3L, 0.5L, 0.8L, 0.97L})
                EXPECT_NEAR_REL(oracle::beta(a, b, x), oracle::betaIntegers(a, b, x), 1e-14L);
    EXPECT_NEAR_REL(oracle::beta(0.5L, 0.5L, 0.3L), 2.0L / std::numbers::pi_v<long double> * std::asin(std::sqrt(0.3L)),
                    1e-14L);
}

TEST(IncompleteBeta, IntegerOrdersMatchTheBinomialSum)
{
    for (int a : {1, 2, 4, 9, 25, 49})
        for (int b : {1, 2, 5, 13, 49})
            for (long double x : {0.001L, 0.02L, 0.1L, 0.35L, 0.5L, 0.65L, 0.9L, 0.99L}) {
                SCOPED_TRACE(testing::Message() << a << " " << b << " " << double(x));
                const long double want = oracle::betaIntegers(a, b, x);
                if (want < 1e-30L) continue;  // below the range of a Real
                // IncompleteBeta only clears the flag, so it has to be true before every call.
                bool ok = true;
                EXPECT_NEAR_REL(core::IncompleteBeta(a, b, x, &ok).value(), want, kAlgorithmTolerance);
                EXPECT_TRUE(ok);
            }
}

// The orders 3.37 and 20.81 are neither whole nor half numbers, as happens with the fractional
// degrees of freedom in TTEST.
TEST(IncompleteBeta, HalfIntegerOrdersMatchTheSeries)
{
    // The orders of the t-test (b = 1/2) and of F-tests with odd freedom.
    for (long double a : {0.5L, 1.0L, 1.5L, 4.5L, 12.5L, 49.5L, 3.37L, 20.81L})
        for (long double b : {0.5L, 1.5L, 2.5L, 9.5L})
            for (long double x : {0.01L, 0.2L, 0.5L, 0.75L, 0.95L, 0.999L}) {
                SCOPED_TRACE(testing::Message() << double(a) << " " << double(b) << " " << double(x));
                const long double want = oracle::beta(a, b, x);
                if (want < 1e-30L) continue;
                EXPECT_NEAR_REL(core::IncompleteBeta(a, b, x).value(), want, kAlgorithmTolerance);
            }
}

TEST(IncompleteBeta, SimpleClosedForms)
{
    // These points use both branches. For orders 3.5 and 1 the bound is 4.5 / 6.5 = 0.69, so only
    // 0.77 is swapped; for 1 and 2.5 it is 2 / 5.5 = 0.36, so 0.4 and 0.77 are.
    for (long double x : {0.1L, 0.4L, 0.77L}) {
        EXPECT_NEAR_REL(core::IncompleteBeta(3.5L, 1, x).value(), std::pow(x, 3.5L), kAlgorithmTolerance);
        EXPECT_NEAR_REL(core::IncompleteBeta(1, 2.5L, x).value(), 1 - std::pow(1 - x, 2.5L), kAlgorithmTolerance);
    }
    // At both ends the common factor is 0, so the results are exact and can be compared without a
    // tolerance.
    EXPECT_EQ(core::IncompleteBeta(2, 3, 0).value(), 0.0L);
    EXPECT_EQ(core::IncompleteBeta(2, 3, 1).value(), 1.0L);
}

// The arguments are built as in TTEST and FTEST. The F value is a single upper tail, because the
// doubling takes place in FTEST and not here.
TEST(IncompleteBeta, PublishedTableValues)
{
    // Student t, 10 degrees of freedom: two-sided 5 % point 2.228.
    EXPECT_NEAR(core::IncompleteBeta(5, 0.5L, 10 / (10 + 2.228L * 2.228L)).value(), 0.05L, 2e-4L);
    // Student t, 4 degrees of freedom: two-sided 1 % point 4.604.
    EXPECT_NEAR(core::IncompleteBeta(2, 0.5L, 4 / (4 + 4.604L * 4.604L)).value(), 0.01L, 2e-5L);
    // F with 5 and 10 degrees of freedom: upper 5 % point 3.33.
    EXPECT_NEAR(core::IncompleteBeta(5, 2.5L, 10 / (10 + 5 * 3.326L)).value(), 0.05L, 2e-4L);
}

TEST(IncompleteBeta, OutsideTheUnitIntervalIsRejectedWithoutFault)
{
    EXPECT_THROW(core::IncompleteBeta(2, 3, -0.1L), svx::LibError);
    EXPECT_THROW(core::IncompleteBeta(2, 3, 1.5L), svx::LibError);
}

TEST(BetaFraction, NotConvergedAfterAHundredStepsGivesThousand)
{
    // Orders this large need far more than 100 steps near x = a / (a + b).
    const long double a = 5e4L, b = 5e4L, x = 0.49995L;
    // Starts as true so that the check below proves the routine cleared it.
    bool ok = true;
    EXPECT_EQ(core::BetaFraction(a, b, x, &ok).value(), 1000.0L);
    EXPECT_FALSE(ok);
    // The 1000 passes unchanged into the incomplete beta function.
    const long double bt = std::exp(std::lgamma(a + b) - 2 * std::lgamma(a) + a * std::log(x) + b * std::log1p(-x));
    ok = true;
    // x lies just below (a + 1) / (a + b + 2) = 0.5, so the call takes the direct branch with the
    // same a, b and x, and divides by a.
    const Real ib = core::IncompleteBeta(a, b, x, &ok);
    EXPECT_FALSE(ok);
    // ln Gamma of these orders is rounded to a Real: about 1E-07 absolute.
    EXPECT_NEAR_REL(ib.value(), bt * 1000.0L / a, 1e-5L);
    // bt is about 63, so the result is about 63 * 1000 / 50000 = 1.26, which no probability can
    // reach.
    EXPECT_GT(ib.value(), 1.0L);
}

TEST(BetaFraction, ConvergedFractionMatchesTheIncompleteBeta)
{
    // Starts as false here: BetaFraction writes the flag in both cases, while IncompleteBeta never
    // sets it to true.
    bool ok = false;
    const long double a = 3, b = 4, x = 0.2L;
    const Real cf = core::BetaFraction(a, b, x, &ok);
    EXPECT_TRUE(ok);
    const long double bt =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    // Puts the incomplete beta together from the fraction by hand. x = 0.2 is below the bound 4 /
    // 9, so this is the direct form without the swap.
    EXPECT_NEAR_REL(bt * cf.value() / a, oracle::betaIntegers(3, 4, x), kAlgorithmTolerance);
}

TEST(HeapSort, SortsAscendingWithinOneToN)
{
    std::mt19937 rng(11);
    // Only six different values, so the longer cases are full of duplicates.
    std::uniform_int_distribution<int> small(0, 5);
    std::uniform_real_distribution<double> real(-100, 100);
    std::vector<std::vector<long double>> cases =
        {{}, {4}, {2, 1}, {1, 2}, {3, 3, 3}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6}, {2, 9, 2, 9, 2, 9, 2}};
    for (int n : {17, 64, 100}) {
        std::vector<long double> v, w;
        for (int i = 0; i < n; ++i) {
            // Rounded through a Real first; otherwise the exact comparison after the sort would
            // fail on the rounding alone.
            v.push_back(Real(real(rng)).value());
            w.push_back(small(rng));
        }
        cases.push_back(v);
        cases.push_back(w);
    }
    for (const auto& c : cases) {
        const int n = int(c.size());
        zahlarray a;
        // Every element starts as a large marker. A sort that read beyond element n would pull
        // 1E30 into the data, and one that wrote outside 1..n would destroy a marker.
        for (int i = 0; i <= 100; ++i) a[i] = Real(1e30);
        for (int i = 0; i < n; ++i) a[i + 1] = c[i];
        core::HeapSort(a.first(), n);
        std::vector<long double> want = c;
        std::sort(want.begin(), want.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(a[i + 1].value(), want[i]) << "n=" << n << " i=" << i + 1;
        EXPECT_EQ(a[0].value(), Real(1e30).value());
        // Together with element 0 this shows that the rest of the array is left alone, also for
        // the empty case, where all of 1..100 must keep the marker.
        for (int i = n + 1; i <= 100; ++i) EXPECT_EQ(a[i].value(), Real(1e30).value());
    }
}

}  // namespace

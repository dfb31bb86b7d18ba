// The four exported tests through the library's C interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "libs/svxstat3/svxstat3.h"
#include "libs/svxstat3/tests/oracles.h"
#include "tests/support/testsupport.h"

// Declared here and defined in another translation unit. Only CallableThroughTheCDeclaration calls
// through this pointer, so its parameter list has to stay in step with CHSONE: two arrays, class
// count, constraints, then the three results.
extern "C" void (*const svxstat3_c_chsone)(Real*, Real*, int16_t, int16_t, Real*, Real*, Real*);

namespace {

// Relative tolerance for probabilities compared with the oracles. The statistics are held to much
// tighter bounds, 1e-9 or smaller, while the F and Welch comparisons over random samples allow
// twice this value.
constexpr long double kAlgorithmTolerance = 3.0E-7L;

// Builds the 1-based array the routines take: v[0] lands in a[1], and unused elements up to 100
// are zero. Element 0 carries the marker -12345, which lets a test see whether a routine wrote
// below the first element. v must not hold more than 100 values.
zahlarray sample(const std::vector<long double>& v)
{
    zahlarray a;
    a[0] = Real(-12345);
    for (int i = 1; i <= 100; ++i) a[i] = Real(0);
    for (std::size_t i = 0; i < v.size(); ++i) a[long(i) + 1] = Real(v[i]);
    return a;
}

std::vector<long double> values(const zahlarray& a, int n)
{
    std::vector<long double> v;
    for (int i = 1; i <= n; ++i) v.push_back(a[i].value());
    return v;
}

// A fixed seed makes a sample repeatable with one standard library, but std::normal_distribution
// may give other numbers with another. Expected values therefore have to be derived from the
// returned sample, not hard-coded.
std::vector<long double> normalSample(unsigned seed, int n, double mean, double sd)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> nd(mean, sd);
    std::vector<long double> v;
    // The round trip through Real gives the oracles exactly the number the library will see, and
    // lets a later comparison of array contents use plain equality.
    for (int i = 0; i < n; ++i) v.push_back(Real(nd(rng)).value());
    return v;
}

void expectSucceeded()
{
    EXPECT_EQ(SVXSTAT3_LASTERROR(), SVX_OK);
    EXPECT_STREQ(SVXSTAT3_LASTERRORTEXT(), "");
}

// A failed call has to deliver statistic 0 and probability -1. The -1 lies outside 0 to 1, so a
// caller cannot take it for a result, while 0 alone could be a genuine statistic.
void expectFailed(int code, Real stat, Real prob)
{
    EXPECT_EQ(SVXSTAT3_LASTERROR(), code);
    EXPECT_STRNE(SVXSTAT3_LASTERRORTEXT(), "");
    EXPECT_EQ(stat.value(), 0.0L);
    EXPECT_EQ(prob.value(), -1.0L);
}

// ---------------------------------------------------------------- CHSONE

TEST(Chsone, IdenticalDistributionsGiveZeroAndProbabilityOne)
{
    auto o = sample({3, 8, 15, 22, 15, 8, 3, 1});
    auto e = o;
    Real freedom, chi, prob;
    CHSONE(o.first(), e.first(), 8, 1, &freedom, &chi, &prob);
    expectSucceeded();
    EXPECT_EQ(freedom.value(), 6.0L);
    EXPECT_EQ(chi.value(), 0.0L);
    EXPECT_EQ(prob.value(), 1.0L);
}

TEST(Chsone, StatisticIsThreeQuartersOfTheSumAndProbabilityIsTheGammaQ)
{
    struct Case {
        unsigned seed;
        int classes, constraints;
        double spread;
    };
    // The freedoms come to 8, 23, 47, 98, 3 and 8, so both the integer and the half-integer branch
    // of gammaQ are used. Seed 4 fills all 100 elements.
    for (Case c : {Case{1, 10, 1, 0.1}, Case{2, 25, 1, 0.3}, Case{3, 50, 2, 0.05}, Case{4, 100, 1, 0.2},
                   Case{5, 4, 0, 1.0}, Case{6, 12, 3, 0.6}}) {
        SCOPED_TRACE(c.seed);
        std::mt19937 rng(c.seed);
        // Expected counts start at 1, which keeps o + e above zero even for seed 5, where a factor
        // near 0 can make the observed count almost vanish.
        std::uniform_real_distribution<double> u(1.0, 60.0), f(1.0 - c.spread, 1.0 + c.spread);
        std::vector<long double> ov, ev;
        long double sum = 0;
        for (int j = 0; j < c.classes; ++j) {
            ev.push_back(Real(u(rng)).value());
            ov.push_back(Real(ev.back() * f(rng)).value());
            sum += (ov.back() - ev.back()) * (ov.back() - ev.back()) / (ov.back() + ev.back());
        }
        auto o = sample(ov), e = sample(ev);
        Real freedom, chi, prob;
        CHSONE(o.first(), e.first(), int16_t(c.classes), int16_t(c.constraints), &freedom, &chi, &prob);
        expectSucceeded();
        const int nu = c.classes - 1 - c.constraints;
        EXPECT_EQ(freedom.value(), nu);
        EXPECT_NEAR_REL(chi.value(), 0.75L * sum, 1e-10L);
        // The reference takes the returned chi rather than the sum above, so an error in the
        // statistic is not counted a second time against the probability.
        EXPECT_NEAR_REL(prob.value(), oracle::gammaQ(0.5L * nu, 0.5L * chi.value()), kAlgorithmTolerance);
        // Inputs are only read.
        EXPECT_EQ(values(o, c.classes), ov);
        EXPECT_EQ(values(e, c.classes), ev);
    }
}

TEST(Chsone, PublishedChiSquareTable)
{
    // A single class pair whose scaled statistic is the 5 % point of the
    // chi-square distribution with 1 degree of freedom (3.841): with
    // expected = 1 and 0.75 (o - 1)^2 / (o + 1) = 3.841.
    const long double target = 3.841L;
    const long double k = target / 0.75L;
    // (o - 1)^2 = k (o + 1)  ->  o^2 - (2 + k) o + 1 - k = 0
    const long double o1 = ((2 + k) + std::sqrt((2 + k) * (2 + k) - 4 * (1 - k))) / 2;
    // The two roots multiply to 1 - k, which is negative, so just the plus sign gives a positive
    // count: k is about 5.121 and o1 about 7.659. The second pair, 5 and 5, adds nothing to the
    // statistic but raises the freedom to 2 - 1 - 0 = 1.
    auto o = sample({o1, 5}), e = sample({1, 5});
    Real freedom, chi, prob;
    CHSONE(o.first(), e.first(), 2, 0, &freedom, &chi, &prob);
    expectSucceeded();
    EXPECT_NEAR(chi.value(), target, 1e-9L);
    EXPECT_NEAR(prob.value(), 0.05L, 1e-4L);
}

TEST(Chsone, OutsideTheDomainGivesTheFailureResult)
{
    auto o = sample({1, 2, 0, 4}), e = sample({1, 3, 0, 5});
    auto pos = sample({1, 2, 3, 4});
    Real freedom, chi, prob;

    CHSONE(o.first(), e.first(), 4, 1, &freedom, &chi, &prob);  // class 3: 0 + 0
    expectFailed(SVX_ERR_ARGUMENT, chi, prob);
    // The freedom is still delivered for this failure: 4 - 1 - 1 = 2.
    EXPECT_EQ(freedom.value(), 2.0L);

    CHSONE(pos.first(), pos.first(), 4, 3, &freedom, &chi, &prob);  // freedom 0
    expectFailed(SVX_ERR_ARGUMENT, chi, prob);
    EXPECT_EQ(freedom.value(), 0.0L);

    // With -3 constraints the freedom would be 0 - 1 + 3 = 2, so the refusal has to come from the
    // class count and not from the freedom.
    CHSONE(pos.first(), pos.first(), 0, -3, &freedom, &chi, &prob);  // no classes
    expectFailed(SVX_ERR_ARGUMENT, chi, prob);

    CHSONE(pos.first(), pos.first(), 101, 1, &freedom, &chi, &prob);  // beyond the array
    expectFailed(SVX_ERR_CAPACITY, chi, prob);

    CHSONE(nullptr, pos.first(), 4, 1, &freedom, &chi, &prob);
    expectFailed(SVX_ERR_ARGUMENT, chi, prob);

    CHSONE(pos.first(), pos.first(), 4, 1, &freedom, &chi, &prob);  // and a good call clears the status
    expectSucceeded();
}

TEST(Chsone, CallableThroughTheCDeclaration)
{
    auto o = sample({10, 20, 30}), e = sample({12, 18, 30});
    Real freedom, chi, prob;
    svxstat3_c_chsone(o.first(), e.first(), 3, 0, &freedom, &chi, &prob);
    expectSucceeded();
    // The terms are (10 - 12)^2 / 22 and (20 - 18)^2 / 38; the third class matches and adds
    // nothing. The statistic is about 0.2153.
    EXPECT_NEAR_REL(chi.value(), 0.75L * (4.0L / 22 + 4.0L / 38), 1e-10L);
}

// ---------------------------------------------------------------- KSTWO

// Largest distance of the two empirical distribution functions, evaluated at
// every sample value.
long double bruteForceD(const std::vector<long double>& a, const std::vector<long double>& b)
{
    std::vector<long double> all = a;
    all.insert(all.end(), b.begin(), b.end());
    long double d = 0;
    for (long double z : all) {
        // Counting with <= takes in the ties at z on both sides before the difference is formed.
        // For {1, 2, 2, 3, 3, 3, 4} against {2, 3, 3, 4, 4, 5} the largest gap is at z = 3: 6/7 -
        // 3/6 = 0.357.
        const long double fa =
            std::count_if(a.begin(), a.end(), [&](long double v) { return v <= z; }) / (long double)a.size();
        const long double fb =
            std::count_if(b.begin(), b.end(), [&](long double v) { return v <= z; }) / (long double)b.size();
        d = std::max(d, std::fabs(fa - fb));
    }
    return d;
}

TEST(Kstwo, IdenticalSamplesGiveZeroDistanceAndProbabilityOne)
{
    const auto v = normalSample(3, 40, 0, 1);
    auto a = sample(v), b = sample(v);
    Real d, prob;
    KSTWO(a.first(), 40, b.first(), 40, &d, &prob);
    expectSucceeded();
    EXPECT_EQ(d.value(), 0.0L);
    EXPECT_EQ(prob.value(), 1.0L);
}

TEST(Kstwo, DistanceAndProbabilityAgainstTheEmpiricalDistributions)
{
    struct Case {
        std::vector<long double> a, b;
    };
    std::vector<Case> cases = {
        {normalSample(1, 50, 0, 1), normalSample(2, 50, 0.5, 1)},
        {normalSample(3, 100, 0, 1), normalSample(4, 30, 0, 2)},
        {normalSample(5, 7, 1, 1), normalSample(6, 93, 0, 1)},
        {{1, 2, 2, 3, 3, 3, 4}, {2, 3, 3, 4, 4, 5}},  // ties across the samples
        {{1, 2, 3}, {10, 11, 12, 13}},                // disjoint: d = 1
        {{5}, {1, 2, 3, 4, 6, 7}},                    // a single value
    };
    for (const auto& c : cases) {
        const int n1 = int(c.a.size()), n2 = int(c.b.size());
        auto a = sample(c.a), b = sample(c.b);
        Real d, prob;
        KSTWO(a.first(), int16_t(n1), b.first(), int16_t(n2), &d, &prob);
        expectSucceeded();
        const long double want = bruteForceD(c.a, c.b);
        EXPECT_NEAR(d.value(), want, 1e-11L);
        // Scales the distance by the effective sample size: 3 and 4 disjoint values give sqrt(12 /
        // 7) * 1 = 1.309.
        const long double lambda = std::sqrt((long double)n1 * n2 / (n1 + n2)) * want;
        // At lambda = 0.05 the first theta term is already about exp(-493), so the probability
        // cannot be told from 1 in long double.
        if (lambda < 0.05L) {
            EXPECT_EQ(prob.value(), 1.0L);
        } else {
            EXPECT_NEAR_REL(prob.value(), oracle::ksQ(lambda), kAlgorithmTolerance);
        }
        // Both samples come back sorted ascending, element 0 untouched.
        auto sa = c.a, sb = c.b;
        std::sort(sa.begin(), sa.end());
        std::sort(sb.begin(), sb.end());
        EXPECT_EQ(values(a, n1), sa);
        EXPECT_EQ(values(b, n2), sb);
        EXPECT_EQ(a[0].value(), -12345.0L);
    }
}

TEST(Kstwo, DisjointSamplesHaveDistanceOne)
{
    auto a = sample({1, 2, 3, 4, 5, 6, 7, 8}), b = sample({20, 21, 22, 23, 24, 25, 26, 27});
    Real d, prob;
    KSTWO(a.first(), 8, b.first(), 8, &d, &prob);
    EXPECT_EQ(d.value(), 1.0L);
    // The lambda is sqrt(8 * 8 / 16) * 1 = 2.
    EXPECT_NEAR_REL(prob.value(), oracle::ksQ(2.0L), kAlgorithmTolerance);
}

TEST(Kstwo, CountsOutsideOneToHundredAreRefusedAndLeaveTheArrays)
{
    // Both samples are out of order, so if a refused call had sorted them first, the comparisons
    // at the end would show it.
    auto a = sample({3, 1, 2}), b = sample({6, 5, 4});
    Real d, prob;
    KSTWO(a.first(), 0, b.first(), 3, &d, &prob);
    expectFailed(SVX_ERR_ARGUMENT, d, prob);
    KSTWO(a.first(), 3, b.first(), 101, &d, &prob);
    expectFailed(SVX_ERR_CAPACITY, d, prob);
    EXPECT_EQ(values(a, 3), (std::vector<long double>{3, 1, 2}));
    EXPECT_EQ(values(b, 3), (std::vector<long double>{6, 5, 4}));
}

// ---------------------------------------------------------------- FTEST

TEST(Ftest, RatioOfTheLargerToTheSmallerVarianceAndTwoSidedProbability)
{
    // Odd sample sizes give even degrees of freedom, for which the incomplete
    // beta function is a finite binomial sum.
    struct Case {
        unsigned seed;
        int n1, n2;
        double sd1, sd2;
    };
    for (Case c : {Case{1, 11, 9, 1.0, 1.3}, Case{2, 21, 21, 2.0, 1.0}, Case{3, 5, 51, 1.0, 1.0},
                   Case{4, 99, 99, 1.0, 1.1}, Case{5, 3, 7, 5.0, 1.0}}) {
        SCOPED_TRACE(c.seed);
        const auto v1 = normalSample(c.seed, c.n1, 10, c.sd1), v2 = normalSample(c.seed + 100, c.n2, -3, c.sd2);
        long double m1, s1, m2, s2;
        oracle::meanVariance(v1, m1, s1);
        oracle::meanVariance(v2, m2, s2);
        // The larger variance goes on top and takes its own freedom along as df1, so F is at least
        // 1 whichever sample comes first.
        const bool firstLarger = s1 > s2;
        const long double fWant = firstLarger ? s1 / s2 : s2 / s1;
        const int df1 = firstLarger ? c.n1 - 1 : c.n2 - 1, df2 = firstLarger ? c.n2 - 1 : c.n1 - 1;
        // Twice the upper tail of F, written as I_x(df2 / 2, df1 / 2) with x = df2 / (df2 + df1
        // F). With equal freedoms and F = 1, x is 0.5 and the result is 1.
        long double pWant = 2 * oracle::betaIntegers(df2 / 2, df1 / 2, df2 / (df2 + df1 * fWant));
        // With unequal freedoms the tail can exceed one half although F is at least 1; a doubled
        // value of 1.2 then folds back to 0.8.
        if (pWant > 1) pWant = 2 - pWant;

        for (bool swapped : {false, true}) {
            auto a = sample(swapped ? v2 : v1), b = sample(swapped ? v1 : v2);
            Real f, prob;
            if (swapped)
                FTEST(a.first(), int16_t(c.n2), b.first(), int16_t(c.n1), &f, &prob);
            else
                FTEST(a.first(), int16_t(c.n1), b.first(), int16_t(c.n2), &f, &prob);
            expectSucceeded();
            EXPECT_GE(f.value(), 1.0L);
            EXPECT_LE(prob.value(), 1.0L);
            EXPECT_GE(prob.value(), 0.0L);
            EXPECT_NEAR_REL(f.value(), fWant, 1e-9L);
            EXPECT_NEAR_REL(prob.value(), pWant, kAlgorithmTolerance * 2);
        }
    }
}

TEST(Ftest, EqualVariancesGiveFOneAndProbabilityOne)
{
    auto a = sample({1, 2, 3, 4, 5}), b = sample({11, 12, 13, 14, 15});
    Real f, prob;
    FTEST(a.first(), 5, b.first(), 5, &f, &prob);
    expectSucceeded();
    EXPECT_EQ(f.value(), 1.0L);
    EXPECT_NEAR(prob.value(), 1.0L, 1e-9L);
}

TEST(Ftest, DegenerateSamplesGiveTheFailureResult)
{
    auto a = sample({1, 2, 3}), flat = sample({4, 4, 4});
    Real f, prob;
    FTEST(a.first(), 1, a.first(), 3, &f, &prob);
    expectFailed(SVX_ERR_ARGUMENT, f, prob);
    // A constant sample has variance 0, which would make the ratio of larger to smaller infinite;
    // with two of them, as in the next call, it would be 0 / 0.
    FTEST(a.first(), 3, flat.first(), 3, &f, &prob);
    expectFailed(SVX_ERR_ARGUMENT, f, prob);
    FTEST(flat.first(), 3, flat.first(), 3, &f, &prob);
    expectFailed(SVX_ERR_ARGUMENT, f, prob);
    FTEST(a.first(), 3, a.first(), 200, &f, &prob);
    expectFailed(SVX_ERR_CAPACITY, f, prob);
}

// ---------------------------------------------------------------- TTEST

TEST(Ttest, WelchStatisticWithSignAndTwoSidedProbability)
{
    struct Case {
        unsigned seed;
        int n1, n2;
        double mean1, sd1, mean2, sd2;
    };
    for (Case c : {Case{1, 20, 20, 0.0, 1.0, 0.5, 1.0}, Case{2, 10, 40, 3.0, 2.0, 2.0, 0.5},
                   Case{3, 100, 100, 1.0, 1.0, 1.05, 1.2}, Case{4, 5, 8, -2.0, 0.3, 1.0, 3.0},
                   Case{5, 2, 2, 0.0, 1.0, 3.0, 1.0}}) {
        SCOPED_TRACE(c.seed);
        const auto v1 = normalSample(c.seed, c.n1, c.mean1, c.sd1);
        const auto v2 = normalSample(c.seed + 50, c.n2, c.mean2, c.sd2);
        long double m1, s1, m2, s2;
        oracle::meanVariance(v1, m1, s1);
        oracle::meanVariance(v2, m2, s2);
        const long double q1 = s1 / c.n1, q2 = s2 / c.n2;
        const long double tWant = (m1 - m2) / std::sqrt(q1 + q2);
        // Welch's freedom is usually not an integer, which is why the general beta() is needed
        // below rather than betaIntegers().
        const long double nu = (q1 + q2) * (q1 + q2) / (q1 * q1 / (c.n1 - 1) + q2 * q2 / (c.n2 - 1));
        // Two-sided probability as I_x(nu / 2, 1 / 2) with x = nu / (nu + t^2); t = 0 gives x = 1
        // and probability 1.
        const long double pWant = oracle::beta(nu / 2, 0.5L, nu / (nu + tWant * tWant));

        auto a = sample(v1), b = sample(v2);
        Real t, prob;
        TTEST(a.first(), int16_t(c.n1), b.first(), int16_t(c.n2), &t, &prob);
        expectSucceeded();
        EXPECT_NEAR_REL(t.value(), tWant, 1e-9L);
        EXPECT_EQ(std::signbit(t.value()), std::signbit(m1 - m2));
        EXPECT_NEAR_REL(prob.value(), pWant, kAlgorithmTolerance * 2);

        // Swapping the samples flips the sign of t and keeps the probability.
        Real t2, prob2;
        TTEST(b.first(), int16_t(c.n2), a.first(), int16_t(c.n1), &t2, &prob2);
        EXPECT_NEAR_REL(t2.value(), -t.value(), 1e-11L);
        EXPECT_NEAR_REL(prob2.value(), prob.value(), 1e-9L);
    }
}

TEST(Ttest, EqualMeansGiveZeroAndProbabilityOne)
{
    auto a = sample({1, 2, 3, 4, 5}), b = sample({2, 3, 4});
    Real t, prob;
    TTEST(a.first(), 5, b.first(), 3, &t, &prob);
    expectSucceeded();
    EXPECT_EQ(t.value(), 0.0L);
    EXPECT_EQ(prob.value(), 1.0L);
}

TEST(Ttest, OneConstantSampleIsStillDefined)
{
    // Welch freedom reduces to n - 1 of the other sample.
    auto a = sample({7, 7, 7, 7}), b = sample({1, 2, 3, 4, 5, 6});
    Real t, prob;
    TTEST(a.first(), 4, b.first(), 6, &t, &prob);
    expectSucceeded();
    // The values 1 to 6 have mean 3.5 and variance 3.5, and the constant sample adds no error of
    // its own. That makes t^2 = 12.25 / 0.5833 = 21 with freedom 5, so x = 5 / 26.
    const long double tWant = (7 - 3.5L) / std::sqrt(3.5L / 6);
    EXPECT_NEAR_REL(t.value(), tWant, 1e-10L);
    EXPECT_NEAR_REL(prob.value(), oracle::beta(2.5L, 0.5L, 5 / (5 + tWant * tWant)), kAlgorithmTolerance);
}

TEST(Ttest, DegenerateSamplesGiveTheFailureResult)
{
    auto flat = sample({4, 4, 4}), flat2 = sample({5, 5});
    Real t, prob;
    // Two constant samples leave a standard error of 0, so t has no value even though the means 4
    // and 5 differ.
    TTEST(flat.first(), 3, flat2.first(), 2, &t, &prob);
    expectFailed(SVX_ERR_ARGUMENT, t, prob);
    TTEST(flat.first(), 3, flat2.first(), 1, &t, &prob);
    expectFailed(SVX_ERR_ARGUMENT, t, prob);
    TTEST(flat.first(), -4, flat2.first(), 2, &t, &prob);
    expectFailed(SVX_ERR_ARGUMENT, t, prob);
    // With no place for the statistic the call still has to mark the probability as failed, so
    // code and probability are checked here without expectFailed.
    TTEST(flat.first(), 3, flat2.first(), 2, nullptr, &prob);
    EXPECT_EQ(SVXSTAT3_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(prob.value(), -1.0L);
}

}  // namespace

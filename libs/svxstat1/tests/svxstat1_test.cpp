// Straight-line library: fits against a two-pass least-squares reference,
// exact lines, the residual measure, the histogram classes and the failure
// reports.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "libs/svxstat1/svxstat1.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/testsupport.h"

namespace {

using svxtest::kRealEps;

struct Data {
    std::unique_ptr<Mess> x = std::make_unique<Mess>();
    std::unique_ptr<Mess> y = std::make_unique<Mess>();
    std::unique_ptr<Mess> res = std::make_unique<Mess>();
    PMess px = x->first(), py = y->first(), pres = res->first();
    int n = 0;

    void set(const std::vector<long double>& xs, const std::vector<long double>& ys)
    {
        n = int(xs.size());
        for (int i = 1; i <= n; ++i) {
            (*x)[i] = Real(xs[i - 1]);
            (*y)[i] = Real(ys.empty() ? 0.0L : ys[i - 1]);
            (*res)[i] = Real(999);
        }
    }
    long double X(int i) const { return (*x)[i].value(); }
    long double Y(int i) const { return (*y)[i].value(); }
};

// Two-pass least squares about the means, in long double: an independent
// route to the same line.
struct RefLine {
    long double k = 0, d = 0, r = 0;
    explicit RefLine(const Data& a)
    {
        long double mx = 0, my = 0;
        for (int i = 1; i <= a.n; ++i) {
            mx += a.X(i);
            my += a.Y(i);
        }
        mx /= a.n;
        my /= a.n;
        long double sxx = 0, sxy = 0, syy = 0;
        for (int i = 1; i <= a.n; ++i) {
            const long double dx = a.X(i) - mx, dy = a.Y(i) - my;
            sxx += dx * dx;
            sxy += dx * dy;
            syy += dy * dy;
        }
        k = sxy / sxx;
        d = my - k * mx;
        r = sxy / std::sqrt(sxx * syy);
    }
};

// Realistic baseline segments: elution times on the 0.05 min grid with a
// slow drift and detector noise, in a few magnitudes.
Data baseline(int n, long double t0, long double slope, long double offset, long double noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0, 1);
    std::vector<long double> xs, ys;
    for (int i = 0; i < n; ++i) {
        const long double t = t0 + 0.05L * i;
        xs.push_back(t);
        ys.push_back(offset + slope * t + noise * g(rng));
    }
    Data a;
    a.set(xs, ys);
    return a;
}

void expectOk() { EXPECT_EQ(SVXSTAT1_LASTERROR(), 0) << SVXSTAT1_LASTERRORTEXT(); }

TEST(Line, AgreesWithTwoPassReferenceOnBaselineSegments)
{
    struct Case {
        int n;
        long double t0, slope, offset, noise;
    };
    const Case cases[] = {
        {40, 2.0L, 0.0021L, 0.051L, 0.0004L},    // refractive-index baseline in volts
        {200, 24.0L, -0.35L, 12.0L, 0.8L},       // light-scattering baseline in mV
        {1500, 1.0L, 3.1e-5L, -4.2e-3L, 1e-5L},  // long, tiny signal
        {3, 10.0L, 1.0L, 0.0L, 0.3L},            // minimal segment
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        Data a = baseline(c.n, c.t0, c.slope, c.offset, c.noise, seed++);
        const RefLine ref(a);
        // Sums are rounded to Real after each addition, and the normal
        // equations cancel: n*Sum(x^2) - Sum(x)^2 loses about
        // log2(n*Sum(x^2)/den) bits, which bounds the error of k.
        long double sx = 0, sxx = 0;
        for (int i = 1; i <= a.n; ++i) {
            sx += a.X(i);
            sxx += a.X(i) * a.X(i);
        }
        const long double cond = a.n * sxx / (a.n * sxx - sx * sx);
        const long double tol = 8 * a.n * kRealEps * cond;

        const long double k = K_BER(a.px, a.py, Integer(a.n)).value();
        expectOk();
        EXPECT_NEAR(k, ref.k, tol * (std::fabs(ref.k) + c.noise / (0.05L * a.n))) << "slope";
        const long double d = D_BER(a.px, a.py, Integer(a.n), Real(k)).value();
        // d follows from the rounded k: compare with the exact intercept for
        // that slope and with the reference line.
        long double my = 0, mx = 0;
        for (int i = 1; i <= a.n; ++i) {
            my += a.Y(i);
            mx += a.X(i);
        }
        EXPECT_NEAR(d, (my - k * mx) / a.n, 4 * a.n * kRealEps * (std::fabs(my) + std::fabs(k * mx)) / a.n);
        EXPECT_NEAR(d, ref.d, tol * (std::fabs(ref.d) + std::fabs(ref.k * mx / a.n)) + c.noise * 1e-6L);
        const long double r = KORRELATION(a.px, a.py, Integer(a.n)).value();
        expectOk();
        EXPECT_NEAR(r, ref.r, 1e-6L) << "correlation";
    }
}

TEST(Line, ExactLineHasZeroResiduals)
{
    // Integer data: every sum is exact, so are k, d, r and the residuals.
    Data a;
    std::vector<long double> xs, ys;
    for (int i = 1; i <= 10; ++i) {
        xs.push_back(i);
        ys.push_back(3 * i - 2);
    }
    a.set(xs, ys);
    EXPECT_EQ(K_BER(a.px, a.py, 10).value(), 3.0L);
    EXPECT_EQ(D_BER(a.px, a.py, 10, Real(3)).value(), -2.0L);
    EXPECT_EQ(KORRELATION(a.px, a.py, 10).value(), 1.0L);
    Real sigma(77);
    SIGMA_BER(a.px, a.py, 1, 10, &a.pres, &sigma);
    expectOk();
    EXPECT_EQ(sigma.value(), 0.0L);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ((*a.res)[i].value(), 0.0L) << i;

    // One point off the line by 2: its residual is exactly 2 minus the
    // shift of the least-squares line, and the other residuals are those of
    // the closed-form fit with one perturbed point.
    (*a.y)[4] = Real(3 * 4 - 2 + 2);
    SIGMA_BER(a.px, a.py, 1, 10, &a.pres, &sigma);
    const RefLine ref(a);
    long double ss = 0;
    for (int i = 1; i <= 10; ++i) {
        const long double e = a.Y(i) - (ref.k * a.X(i) + ref.d);
        EXPECT_NEAR((*a.res)[i].value(), e, 1e-10L) << i;
        ss += e * e;
    }
    EXPECT_NEAR(sigma.value(), std::sqrt(ss), 1e-10L);
}

TEST(Line, SigmaWithoutCalcMeasuresTheArrayAsItStands)
{
    Data a;
    a.set({1, 2, 3, 4, 5}, {9, 9, 9, 9, 9});
    const long double given[] = {3, 0, -4, 0, 0};
    for (int i = 1; i <= 5; ++i) (*a.res)[i] = Real(given[i - 1]);
    Real sigma(1);
    SIGMA_BER(a.px, a.py, 0, 5, &a.pres, &sigma);
    expectOk();
    EXPECT_EQ(sigma.value(), 5.0L);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ((*a.res)[i].value(), given[i - 1]) << "untouched " << i;
    // Degenerate abscissae do not matter when nothing is fitted.
    a.set({2, 2, 2}, {1, 2, 3});
    (*a.res)[1] = Real(1);
    (*a.res)[2] = Real(2);
    (*a.res)[3] = Real(2);
    SIGMA_BER(a.px, a.py, 0, 3, &a.pres, &sigma);
    expectOk();
    EXPECT_EQ(sigma.value(), 3.0L);
}

// ------------------------------------------------------------------ TIMES

struct Histogram {
    zahlarray median{};
    intervall zaehler{};
    Real max, min;
    void run(PMess x, int n, int anz)
    {
        for (int j = 0; j <= 100; ++j) median[j] = Real(-5);
        for (int j = 1; j <= 100; ++j) zaehler[j] = -1;
        TIMES(x, median.first(), &max, &min, zaehler.first(), Integer(n), Integer(anz), Real(123));
    }
};

TEST(Times, ClassesCountEveryValueOnce)
{
    // Reference: classify each value by exact rational comparison of
    // (v - min) / w against the integers.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int anz : {25, 50, 100, 7, 2}) {
        for (int trial = 0; trial < 40; ++trial) {
            SCOPED_TRACE("anz " + std::to_string(anz) + " trial " + std::to_string(trial));
            Data a;
            std::vector<long double> v;
            const int n = 50 + trial * 37;
            for (int i = 0; i < n; ++i) v.push_back(u(rng) * std::pow(10.0L, trial % 5 - 2));
            a.set(v, v);
            Histogram h;
            h.run(a.px, n, anz);
            expectOk();
            long double mx = a.X(1), mn = a.X(1);
            for (int i = 1; i <= n; ++i) {
                mx = std::max(mx, a.X(i));
                mn = std::min(mn, a.X(i));
            }
            EXPECT_EQ(h.max.value(), mx);
            EXPECT_EQ(h.min.value(), mn);
            int total = 0;
            for (int j = 1; j <= anz; ++j) total += h.zaehler[j];
            EXPECT_EQ(total, n);
            EXPECT_GE(h.zaehler[anz], 1) << "the maximum falls in the last class";
            EXPECT_GE(h.zaehler[1], 1) << "the minimum falls in the first class";
            std::vector<int> expect(anz + 1, 0);
            for (int i = 1; i <= n; ++i) {
                const long double q = (a.X(i) - mn) / (mx - mn) * (anz - 1);
                int j = int(std::floor(q)) + 1;
                if (std::fabs(q - std::nearbyint(q)) < 1e-9L) continue;  // on a bound: checked below
                expect[j]++;
            }
            for (int j = 1; j <= anz; ++j) EXPECT_GE(h.zaehler[j], expect[j]) << "class " << j;
            const long double w = (mx - mn) / (anz - 1);
            EXPECT_NEAR(h.median[1].value(), mn + w / 2, 4 * kRealEps * (std::fabs(mn) + w));
            for (int j = 1; j <= anz; ++j)
                EXPECT_NEAR(h.median[j].value(), mn + w / 2 + (j - 1) * w, 8 * kRealEps * (std::fabs(mn) + anz * w));
            EXPECT_EQ(h.median[0].value(), -5.0L) << "element 0 is never written";
            if (anz < 100) {
                EXPECT_EQ(h.zaehler[anz + 1], -1) << "no class beyond anz";
            }
        }
    }
}

TEST(Times, ValuesOnClassBoundsGoUp)
{
    // min 0, max 10, 11 classes: w = 1 and class j is [j-1, j); every
    // integer k lands in class k+1, the maximum in the last class.
    Data a;
    a.set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2.5L, 9.999L}, {});
    a.n = 13;
    Histogram h;
    h.run(a.px, a.n, 11);
    expectOk();
    const int expect[] = {0, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1};
    for (int j = 1; j <= 11; ++j) EXPECT_EQ(h.zaehler[j], expect[j]) << "class " << j;
    for (int j = 1; j <= 11; ++j) EXPECT_EQ(h.median[j].value(), j - 0.5L) << j;

    // A width that is not a binary fraction: min 0, max 1, 4 classes,
    // w = 1/3 rounded.  The maximum still lands in the last class.
    a.set({0, 1, 1.0L / 3, 2.0L / 3, 0.5L}, {});
    a.n = 5;
    h.run(a.px, a.n, 4);
    EXPECT_EQ(h.zaehler[4], 1);
    EXPECT_EQ(h.zaehler[1] + h.zaehler[2] + h.zaehler[3] + h.zaehler[4], 5);
}

TEST(Times, AllValuesEqualGiveEmptyClasses)
{
    Data a;
    a.set({0.7L, 0.7L, 0.7L, 0.7L}, {});
    a.n = 4;
    Histogram h;
    h.run(a.px, 4, 25);
    expectOk();
    for (int j = 1; j <= 25; ++j) {
        EXPECT_EQ(h.zaehler[j], 0) << j;
        EXPECT_EQ(h.median[j].value(), Real(0.7L).value()) << j;
    }
    EXPECT_EQ(h.max.value(), Real(0.7L).value());
    EXPECT_EQ(h.min.value(), Real(0.7L).value());
}

// ------------------------------------------------------ LINEAR_REGRESSION

TEST(LinearRegression, CombinesTheSteps)
{
    Data a = baseline(120, 3.0L, 0.004L, 0.2L, 0.001L, 99);
    Histogram h;
    Real sigma, k, d, r;
    LINEAR_REGRESSION(a.px, a.py, Integer(a.n), 1, &a.pres, &sigma, h.median.first(), &h.max, &h.min, h.zaehler.first(),
                      &k, &d, &r, 50);
    expectOk();
    EXPECT_EQ(k.value(), K_BER(a.px, a.py, Integer(a.n)).value());
    EXPECT_EQ(d.value(), D_BER(a.px, a.py, Integer(a.n), k).value());
    EXPECT_EQ(r.value(), KORRELATION(a.px, a.py, Integer(a.n)).value());
    // The residuals and the histogram are those of the separate calls.
    Data b = baseline(120, 3.0L, 0.004L, 0.2L, 0.001L, 99);
    Real sigma2;
    SIGMA_BER(b.px, b.py, 1, Integer(b.n), &b.pres, &sigma2);
    EXPECT_EQ(sigma.value(), sigma2.value());
    for (int i = 1; i <= a.n; ++i) ASSERT_EQ((*a.res)[i].value(), (*b.res)[i].value()) << i;
    Histogram h2;
    h2.run(b.pres, b.n, 50);
    for (int j = 1; j <= 50; ++j) {
        EXPECT_EQ(h.zaehler[j], h2.zaehler[j]) << j;
        EXPECT_EQ(h.median[j].value(), h2.median[j].value()) << j;
    }
    // Against the reference: residuals y - (k x + d) with the returned line.
    for (int i = 1; i <= a.n; ++i)
        EXPECT_NEAR((*a.res)[i].value(), a.Y(i) - (k.value() * a.X(i) + d.value()), 4 * kRealEps);
}

TEST(LinearRegression, CalcFalseKeepsTheCallersResiduals)
{
    // The second pass of the outlier cleaning: the line is refitted to the
    // changed y, but sigma and the histogram describe the residual array as
    // the caller left it.
    Data a = baseline(30, 5.0L, 0.01L, 1.0L, 0.01L, 5);
    for (int i = 1; i <= a.n; ++i) (*a.res)[i] = Real((i % 3) - 1);  // -1, 0, 1 pattern
    Histogram h;
    Real sigma, k, d, r;
    LINEAR_REGRESSION(a.px, a.py, Integer(a.n), 0, &a.pres, &sigma, h.median.first(), &h.max, &h.min, h.zaehler.first(),
                      &k, &d, &r, 3);
    expectOk();
    for (int i = 1; i <= a.n; ++i) EXPECT_EQ((*a.res)[i].value(), (i % 3) - 1.0L);
    EXPECT_EQ(sigma.value(), Real(std::sqrt(20.0L)).value());  // twenty entries of magnitude 1
    EXPECT_EQ(h.zaehler[1], 10);
    EXPECT_EQ(h.zaehler[2], 10);
    EXPECT_EQ(h.zaehler[3], 10);
    EXPECT_EQ(k.value(), K_BER(a.px, a.py, Integer(a.n)).value());
}

TEST(LinearRegression, FlatSignalIsAValidLine)
{
    // A quantised detector can deliver a baseline segment of one constant
    // value: slope 0, correlation 0, zero residuals, all classes empty.
    Data a;
    std::vector<long double> xs, ys;
    for (int i = 0; i < 20; ++i) {
        xs.push_back(2 + 0.05L * i);
        ys.push_back(0.00468L);
    }
    a.set(xs, ys);
    Histogram h;
    Real sigma, k, d, r;
    LINEAR_REGRESSION(a.px, a.py, 20, 1, &a.pres, &sigma, h.median.first(), &h.max, &h.min, h.zaehler.first(), &k, &d,
                      &r, 25);
    expectOk();
    EXPECT_EQ(r.value(), 0.0L);
    EXPECT_NEAR(k.value(), 0.0L, 1e-12L);
    EXPECT_NEAR(d.value(), 0.00468L, 1e-13L);
    EXPECT_EQ(KORRELATION(a.px, a.py, 20).value(), 0.0L);
    expectOk();
}

// --------------------------------------------------------------- failures

TEST(Failures, DegenerateInputIsReportedWithZeroResults)
{
    Data a;
    a.set({4, 4, 4, 4}, {1, 2, 3, 4});
    EXPECT_EQ(K_BER(a.px, a.py, 4).value(), 0.0L);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    EXPECT_NE(std::string(SVXSTAT1_LASTERRORTEXT()).find("K_BER"), std::string::npos);
    EXPECT_EQ(KORRELATION(a.px, a.py, 4).value(), 0.0L);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    EXPECT_EQ(K_BER(a.px, a.py, 1).value(), 0.0L);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_ZERO_DIVISOR);

    // 0.1 is not a binary fraction: rounded sums could leave a tiny
    // non-zero denominator, which must not pass as a slope.
    a.set({0.1L, 0.1L, 0.1L, 0.1L, 0.1L, 0.1L, 0.1L}, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(K_BER(a.px, a.py, 7).value(), 0.0L);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_ZERO_DIVISOR);

    Real sigma(5);
    SIGMA_BER(a.px, a.py, 1, 7, &a.pres, &sigma);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    EXPECT_EQ(sigma.value(), 0.0L);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ((*a.res)[i].value(), 0.0L);

    Histogram h;
    h.zaehler[1] = 42;
    Real k(1), d(1), r(1);
    LINEAR_REGRESSION(a.px, a.py, 7, 1, &a.pres, &sigma, h.median.first(), &h.max, &h.min, h.zaehler.first(), &k, &d,
                      &r, 25);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    EXPECT_EQ(k.value(), 0.0L);
    EXPECT_EQ(d.value(), 0.0L);
    EXPECT_EQ(r.value(), 0.0L);
    EXPECT_EQ(h.zaehler[1], 42) << "histogram untouched";

    EXPECT_EQ(D_BER(a.px, a.py, 0, Real(1)).value(), 0.0L);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(K_BER(a.px, a.py, 5001).value(), 0.0L);
    EXPECT_EQ(SVXSTAT1_LASTERROR(), SVX_ERR_CAPACITY);
    // A success clears the status.
    a.set({1, 2}, {1, 2});
    EXPECT_EQ(K_BER(a.px, a.py, 2).value(), 1.0L);
    expectOk();
    EXPECT_STREQ(SVXSTAT1_LASTERRORTEXT(), "");
}

TEST(Failures, HistogramClassCounts)
{
    Data a;
    a.set({1, 2, 3}, {});
    a.n = 3;
    struct Case {
        int n, anz, code;
    };
    const Case cases[] = {{3, 1, SVX_ERR_ARGUMENT},  {3, 0, SVX_ERR_ARGUMENT},     {3, 101, SVX_ERR_CAPACITY},
                          {0, 25, SVX_ERR_ARGUMENT}, {5001, 25, SVX_ERR_CAPACITY}, {3, 100, SVX_OK}};
    for (const auto& c : cases) {
        Histogram h;
        h.run(a.px, c.n, c.anz);
        EXPECT_EQ(SVXSTAT1_LASTERROR(), c.code) << c.n << " " << c.anz;
        if (c.code != SVX_OK) {
            EXPECT_EQ(h.zaehler[1], -1) << "nothing written";
        }
    }
}

TEST(LinearRegression, AllocatesNothing)
{
    Data a = baseline(3000, 2.0L, 0.001L, 0.3L, 0.002L, 8);
    Histogram h;
    Real sigma, k, d, r;
    svxtest::AllocationScope scope;
    LINEAR_REGRESSION(a.px, a.py, Integer(a.n), 1, &a.pres, &sigma, h.median.first(), &h.max, &h.min, h.zaehler.first(),
                      &k, &d, &r, 100);
    EXPECT_EQ(scope.count(), 0);
    expectOk();
}

}  // namespace

// The two peak fits on synthetic curves: known Gaussian peaks on straight
// baselines, skewed and cut-off peaks, and curves without a clear peak.
// Expected curves come from a second, plain long double construction in this
// file and from properties that hold independently of it (kept sum, bell
// shape inside the window, untouched points outside).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "libs/svxmath2/svxmath2.h"
#include "tests/support/testsupport.h"

namespace {

using Curve = std::vector<long double>;  // element 0 is point 1

struct Expected {
    long double median, width, area;
    int iL, iR;
    Curve y;
};

// The construction written out plainly, in long double throughout.
std::optional<Expected> reference(const Curve& x, const Curve& y0, bool baseline)
{
    const int n = int(x.size());
    auto X = [&](int i) { return x[i - 1]; };
    long double k = 0, d = 0;
    if (baseline) {
        long double sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (int i = 1; i <= n; ++i) {
            sx += X(i);
            sy += y0[i - 1];
            sxy += X(i) * y0[i - 1];
            sxx += X(i) * X(i);
        }
        const long double den = n * sxx - sx * sx;
        if (den == 0) return std::nullopt;
        k = (n * sxy - sx * sy) / den;
        std::vector<int> set;
        for (int i = 1; i <= std::min(100, n); ++i) set.push_back(i);
        for (int i = n - 1; i >= std::max(1, n - 20); --i) set.push_back(i);
        long double bx = 0, by = 0;
        for (int i : set) {
            bx += X(i);
            by += y0[i - 1];
        }
        d = (by - k * bx) / set.size();
    }
    Curve y(n);
    long double mx = y0[0] - d;
    int imax = 1;
    for (int i = 1; i <= n; ++i) {
        y[i - 1] = y0[i - 1] - (k * X(i) + d);
        if (y[i - 1] > mx) {
            mx = y[i - 1];
            imax = i;
        }
    }
    const long double median = X(imax);
    int iL = 0, iR = 0;
    for (int i = imax; i >= 1 && !iL; --i)
        if (y[i - 1] <= 0.1L * mx) iL = i;
    for (int i = imax; i <= n && !iR; ++i)
        if (y[i - 1] <= 0.1L * mx) iR = i;
    if (!iL && !iR) {
        iL = 1;
        iR = n;
    } else {
        if (!iR) iR = 2 * imax - iL;
        if (!iL) iL = 2 * imax - iR;
    }
    iL = std::max(iL, 1);
    iR = std::min(iR, n);
    if (iR - iL <= 1) return std::nullopt;
    long double s = 0, q = 0;
    for (int i = iL; i <= iR; ++i) {
        s += y[i - 1];
        q += (X(i) - median) * (X(i) - median);
    }
    const long double w = std::sqrt(q / (iR - iL - 1));
    long double g = 0;
    for (int i = iL; i <= iR; ++i) {
        const long double u = (X(i) - median) / w;
        y[i - 1] = std::exp(-u * u) / (w * std::sqrt(2 * std::numbers::pi_v<long double>));
        g += y[i - 1];
    }
    const int m = baseline ? 20 : 0;
    const int lo = std::max(1, iL - m), hi = std::min(n, iR + m);
    for (int i = 1; i <= n; ++i) y[i - 1] = (i >= lo && i <= hi) ? y[i - 1] * s / g + k * X(i) + d : y0[i - 1];
    long double t0 = 0, t1 = 0;
    for (int i = 0; i < n; ++i) {
        t0 += y0[i];
        t1 += y[i];
    }
    for (auto& v : y) v *= t0 / t1;
    long double area = 0;
    for (int i = iL; i <= iR; ++i) area += y[i - 1];
    return Expected{median, w, area, iL, iR, y};
}

enum class Fit { Gaussian, LowFraction };

struct Outcome {
    int status;
    Real median, width, area;
    Curve y;
};

// Calls the export on arrays of exactly n elements, so that any access past
// point n is caught by the address sanitizer.
Outcome run(Fit fit, const Curve& x, const Curve& y)
{
    const int n = int(x.size());
    std::vector<Real> xs(x.begin(), x.end()), ys(y.begin(), y.end());
    PMess px = xs.data(), py = ys.data();
    Outcome o;
    o.median = o.width = o.area = Real(-7);
    if (fit == Fit::Gaussian)
        GAUSSIAN_FIT(&px, &py, int16_t(n), &o.median, &o.width, &o.area);
    else
        LOWFRACTION_FIT(&px, &py, int16_t(n), &o.median, &o.width, &o.area);
    o.status = SVXMATH2_LASTERROR();
    for (const Real& r : ys) o.y.push_back(r.value());
    for (int i = 0; i < n; ++i) EXPECT_EQ(xs[i].value(), Real(x[i]).value()) << "X changed at " << i + 1;
    return o;
}

long double sum(const Curve& v)
{
    long double s = 0;
    for (long double a : v) s += a;
    return s;
}

// A curve rounded to Reals, as the library sees it.
Curve make(int n, const std::function<long double(int, long double)>& f, Curve* xs, long double dx = 0.05L,
           long double x0 = 0.0L)
{
    Curve x(n), y(n);
    for (int i = 1; i <= n; ++i) {
        x[i - 1] = Real(x0 + dx * i).value();
        y[i - 1] = Real(f(i, x[i - 1])).value();
    }
    *xs = x;
    return y;
}

void expectMatchesReference(Fit fit, const Curve& x, const Curve& y)
{
    const auto want = reference(x, y, fit == Fit::Gaussian);
    ASSERT_TRUE(want.has_value());
    const Outcome got = run(fit, x, y);
    ASSERT_EQ(got.status, SVX_OK) << SVXMATH2_LASTERRORTEXT();
    EXPECT_NEAR_REL(got.median.value(), want->median, 1e-12L);
    EXPECT_NEAR_REL(got.width.value(), want->width, 1e-10L);
    EXPECT_NEAR_REL(got.area.value(), want->area, 1e-9L);
    long double scale = 0;
    for (long double v : want->y) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(got.y[i], want->y[i], 1e-9L * scale) << "point " << i + 1;
    // The total of the curve is kept.
    EXPECT_NEAR(sum(got.y), sum(y), 1e-10L * std::max(1.0L, std::fabs(sum(y))) + 1e-9L * scale);
}

long double gauss(long double x, long double c, long double s) { return std::exp(-(x - c) * (x - c) / (2 * s * s)); }

// ------------------------------------------------------------ GAUSSIAN_FIT

TEST(GaussianFit, PeakOnASlopedBaseline)
{
    // Symmetric about the middle of the trace, so the least-squares slope over
    // all points is the baseline's own slope 0.4 and the intercept 3 comes back
    // from the baseline points.
    const int n = 601;
    Curve x;
    const long double c = 0.05L * 301;
    const Curve y = make(
        n, [&](int, long double v) { return 3 + 0.4L * v + 50 * gauss(v, c, 0.8L); }, &x);
    expectMatchesReference(Fit::Gaussian, x, y);

    const Outcome got = run(Fit::Gaussian, x, y);
    EXPECT_EQ(got.median.value(), x[300]);
    // Limits at a tenth of the height: |x - c| >= 0.8 sqrt(2 ln 10).
    const long double half = 0.8L * std::sqrt(2 * std::log(10.0L));
    int iL = 301, iR = 301;
    while (50 * gauss(x[iL - 1], c, 0.8L) > 5) --iL;
    while (50 * gauss(x[iR - 1], c, 0.8L) > 5) ++iR;
    EXPECT_NEAR(c - x[iL - 1], half, 0.05L);
    long double q = 0;
    for (int i = iL; i <= iR; ++i) q += (x[i - 1] - c) * (x[i - 1] - c);
    EXPECT_NEAR_REL(got.width.value(), std::sqrt(q / (iR - iL - 1)), 1e-9L);
    // Beyond the 20-point margins the input comes back, times the common
    // factor that keeps the sum.
    const long double factor = got.y[0] / y[0];
    for (int i = 1; i <= n; ++i)
        if (i < iL - 20 || i > iR + 20) {
            EXPECT_NEAR_REL(got.y[i - 1] / y[i - 1], factor, 1e-10L) << i;
        }
    // Inside the window: bell of width w on the baseline, times that factor.
    const long double w = got.width.value();
    std::vector<long double> ratio;
    for (int i = iL; i <= iR; ++i) {
        const long double u = (x[i - 1] - c) / w;
        ratio.push_back((got.y[i - 1] / factor - (3 + 0.4L * x[i - 1])) / std::exp(-u * u));
    }
    for (long double r : ratio) EXPECT_NEAR_REL(r, ratio[0], 1e-6L);
    long double area = 0;
    for (int i = iL; i <= iR; ++i) area += got.y[i - 1];
    EXPECT_NEAR_REL(got.area.value(), area, 1e-10L);
}

TEST(GaussianFit, MatchesThePlainConstruction)
{
    struct Case {
        const char* what;
        int n;
        std::function<long double(int, long double)> f;
    };
    const std::vector<Case> cases = {
        {"off-centre peak on a falling baseline", 1200,
         [](int, long double v) { return 10 - 0.1L * v + 80 * gauss(v, 20, 1.5L); }},
        {"two peaks, the larger wins", 900,
         [](int, long double v) { return 1 + 30 * gauss(v, 15, 1) + 60 * gauss(v, 30, 2); }},
        {"peak near the start: margins cut at point 1", 400,
         [](int, long double v) { return 0.5L + 40 * gauss(v, 0.6L, 0.3L); }},
        {"peak near the end: margins cut at point n", 400,
         [](int, long double v) { return 0.5L + 40 * gauss(v, 19.6L, 0.3L); }},
        {"short trace: baseline points overlap", 80, [](int, long double v) { return 2 + 20 * gauss(v, 2, 0.4L); }},
        {"very short trace", 25, [](int, long double v) { return 1 + 9 * gauss(v, 0.6L, 0.15L); }},
        {"cut off on the right", 500, [](int, long double v) { return 0.2L + 25 * gauss(v, 24, 2.5L); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Curve x;
        const Curve y = make(c.n, c.f, &x);
        expectMatchesReference(Fit::Gaussian, x, y);
    }
}

TEST(GaussianFit, RunningMaximumStartsAtTheFirstValueLessTheInterceptOnly)
{
    // Abscissae from 100 on and slope 0.4: the start value Y[1] - d carries
    // the baseline's 0.4 * X[1] = 40, more than the peak's height of 30, so
    // no baseline-free value exceeds it and the maximum stays at point 1.
    // Point 1 itself is then at or below a tenth of that maximum on both
    // sides, so the window is a single point and the curve is left alone.
    const int n = 601;
    Curve x;
    const long double c = 100 + 0.05L * 301;
    const Curve y = make(
        n, [&](int, long double v) { return 3 + 0.4L * v + 30 * gauss(v, c, 0.8L); }, &x, 0.05L, 100);
    EXPECT_FALSE(reference(x, y, true).has_value());
    const Outcome low = run(Fit::Gaussian, x, y);
    EXPECT_EQ(low.status, SVX_ERR_NUMERIC);
    EXPECT_EQ(low.y, y);
    // A peak above that start value is found as usual.
    const Curve high = make(
        n, [&](int, long double v) { return 3 + 0.4L * v + 60 * gauss(v, c, 0.8L); }, &x, 0.05L, 100);
    expectMatchesReference(Fit::Gaussian, x, high);
    EXPECT_EQ(run(Fit::Gaussian, x, high).median.value(), x[300]);
}

TEST(GaussianFit, EqualAbscissaeAreRefused)
{
    const Curve x(200, 3.0L);
    Curve y(200, 1.0L);
    y[100] = 5;
    const Outcome got = run(Fit::Gaussian, x, y);
    EXPECT_EQ(got.status, SVX_ERR_ZERO_DIVISOR);
    EXPECT_EQ(got.y, y);
    EXPECT_EQ(got.median.value(), 0.0L);
    EXPECT_EQ(got.width.value(), 0.0L);
    EXPECT_EQ(got.area.value(), 0.0L);
}

// --------------------------------------------------------- LOWFRACTION_FIT

TEST(LowFractionFit, OnlyTheWindowChangesApartFromTheCommonFactor)
{
    // Values designed so that the limits are exactly at a tenth of the
    // maximum: 10 at point 50, 1 at points 44 and 57.
    const int n = 120;
    Curve x, y = make(
                 n,
                 [](int i, long double) -> long double {
                     if (i == 50) return 10;
                     if (i == 44 || i == 57) return 1;
                     if (i > 44 && i < 57) return 10 - 0.6L * std::abs(i - 50);
                     return 0.5L + 0.001L * i;
                 },
                 &x);
    expectMatchesReference(Fit::LowFraction, x, y);
    const Outcome got = run(Fit::LowFraction, x, y);
    EXPECT_EQ(got.median.value(), x[49]);
    const long double factor = got.y[0] / y[0];
    for (int i = 1; i <= n; ++i) {
        if (i < 44 || i > 57) {
            EXPECT_NEAR_REL(got.y[i - 1], y[i - 1] * factor, 1e-11L) << "outside, point " << i;
        }
    }
    // Both limit points belong to the bell.
    const long double w = got.width.value();
    const long double top = got.y[49];
    for (int i : {44, 45, 50, 56, 57}) {
        const long double u = (x[i - 1] - x[49]) / w;
        EXPECT_NEAR_REL(got.y[i - 1], top * std::exp(-u * u), 1e-10L) << "inside, point " << i;
    }
    long double q = 0;
    for (int i = 44; i <= 57; ++i) q += (x[i - 1] - x[49]) * (x[i - 1] - x[49]);
    EXPECT_NEAR_REL(w, std::sqrt(q / 12), 1e-10L);
    EXPECT_NEAR(sum(got.y), sum(y), 1e-10L * sum(y));
}

TEST(LowFractionFit, RightLimitMissingMirrorsTheLeftOne)
{
    // A steep rise to the maximum at point 40, a slow tail that stays above a
    // tenth up to point n: iR = 2 * 40 - iL.
    const int n = 200;
    Curve x, y = make(
                 n,
                 [](int i, long double) -> long double {
                     if (i <= 30) return 0.2L;
                     if (i <= 40) return 0.2L + 9.8L * (i - 30) / 10.0L;  // point 31 is the first above 1
                     return 10 * std::exp(-(i - 40) / 120.0L);            // still 2.6 at point 200
                 },
                 &x);
    expectMatchesReference(Fit::LowFraction, x, y);
    const Outcome got = run(Fit::LowFraction, x, y);
    const int iL = 30, iR = 2 * 40 - iL;
    const long double factor = got.y[n - 1] / y[n - 1];
    for (int i = 1; i <= n; ++i) {
        const bool inside = i >= iL && i <= iR;
        const long double u = (x[i - 1] - x[39]) / got.width.value();
        if (inside) {
            EXPECT_NEAR_REL(got.y[i - 1], got.y[39] * std::exp(-u * u), 1e-10L) << i;
        } else {
            EXPECT_NEAR_REL(got.y[i - 1], y[i - 1] * factor, 1e-11L) << i;
        }
    }
}

TEST(LowFractionFit, NoLimitOnEitherSideUsesTheWholeCurve)
{
    const int n = 150;
    Curve x, y = make(
                 n, [](int, long double v) { return 5 + 3 * gauss(v, 3.5L, 1); }, &x);
    expectMatchesReference(Fit::LowFraction, x, y);
    const Outcome got = run(Fit::LowFraction, x, y);
    long double q = 0;
    for (int i = 1; i <= n; ++i) q += (x[i - 1] - got.median.value()) * (x[i - 1] - got.median.value());
    EXPECT_NEAR_REL(got.width.value(), std::sqrt(q / (n - 2)), 1e-10L);
    EXPECT_NEAR_REL(got.area.value(), sum(y), 1e-10L);
}

TEST(LowFractionFit, FallingCurveTakesTheMaximumAtPointOne)
{
    // No point exceeds the first value: the peak sits at point 1 and the
    // left limit mirrors the right one (and is cut to point 1).
    const int n = 100;
    Curve x, y = make(
                 n, [](int i, long double) { return 10 * std::exp(-(i - 1) / 8.0L); }, &x);
    expectMatchesReference(Fit::LowFraction, x, y);
    const Outcome got = run(Fit::LowFraction, x, y);
    EXPECT_EQ(got.median.value(), x[0]);
}

// ------------------------------------------------------------ both fits

TEST(PeakFits, KeepTheSumOfTheCurve)
{
    for (Fit fit : {Fit::Gaussian, Fit::LowFraction}) {
        for (long double centre : {8.0L, 12.5L, 30.0L}) {
            Curve x;
            const Curve y = make(
                800, [&](int, long double v) { return 2 + 0.01L * v + 100 * gauss(v, centre, 1.2L); }, &x);
            const Outcome got = run(fit, x, y);
            ASSERT_EQ(got.status, SVX_OK);
            EXPECT_NEAR_REL(sum(got.y), sum(y), 1e-10L);
        }
    }
}

TEST(PeakFits, CurvesWithoutAUsableWindowAreLeftAlone)
{
    struct Case {
        const char* what;
        Curve y;
    };
    const std::vector<Case> cases = {
        {"all zero", Curve(300, 0.0L)},
        {"single point", Curve{4.0L}},
        {"two points", Curve{1.0L, 3.0L}},
        {"negative constant", Curve(50, -2.0L)},
    };
    for (Fit fit : {Fit::Gaussian, Fit::LowFraction}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Curve x(c.y.size());
            for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.05L * (i + 1);
            if (fit == Fit::Gaussian && x.size() == 1) continue;  // covered by the slope test
            EXPECT_FALSE(reference(x, c.y, fit == Fit::Gaussian).has_value());
            const Outcome got = run(fit, x, c.y);
            EXPECT_EQ(got.status, SVX_ERR_NUMERIC) << SVXMATH2_LASTERRORTEXT();
            EXPECT_EQ(got.y, c.y);
            EXPECT_EQ(got.width.value(), 0.0L);
        }
    }
}

TEST(PeakFits, BadCountsAndPointersAreRefused)
{
    Mess xs, ys;
    for (int i = 1; i <= 5000; ++i) {
        xs[i] = Real(i);
        ys[i] = Real(i % 7);
    }
    PMess px = xs.first(), py = ys.first(), none = nullptr;
    Real m, w, a;
    for (int16_t n : {int16_t(0), int16_t(-3), int16_t(5001)}) {
        GAUSSIAN_FIT(&px, &py, n, &m, &w, &a);
        EXPECT_EQ(SVXMATH2_LASTERROR(), SVX_ERR_CAPACITY);
        LOWFRACTION_FIT(&px, &py, n, &m, &w, &a);
        EXPECT_EQ(SVXMATH2_LASTERROR(), SVX_ERR_CAPACITY);
    }
    GAUSSIAN_FIT(&px, &none, 100, &m, &w, &a);
    EXPECT_EQ(SVXMATH2_LASTERROR(), SVX_ERR_ARGUMENT);
    LOWFRACTION_FIT(nullptr, &py, 100, &m, &w, &a);
    EXPECT_EQ(SVXMATH2_LASTERROR(), SVX_ERR_ARGUMENT);
    GAUSSIAN_FIT(&px, &py, 100, nullptr, &w, &a);
    EXPECT_EQ(SVXMATH2_LASTERROR(), SVX_ERR_ARGUMENT);
    for (int i = 1; i <= 5000; ++i) EXPECT_EQ(ys[i].value(), i % 7);
    // The full capacity works and the status is cleared.
    LOWFRACTION_FIT(&px, &py, 5000, &m, &w, &a);
    EXPECT_EQ(SVXMATH2_LASTERROR(), SVX_OK);
    EXPECT_STREQ(SVXMATH2_LASTERRORTEXT(), "");
}

}  // namespace

// Interpolation library: the spline against an independent tridiagonal
// solution and closed forms, Neville's scheme against the Lagrange form and
// known polynomials, and the failure reports.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "libs/svxmath3/svxmath3.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/testsupport.h"

namespace {

using svxtest::kRealEps;

// A curve held in a caller-owned Mess, as the program's windows hold them.
struct Curve {
    std::unique_ptr<Mess> x = std::make_unique<Mess>();
    std::unique_ptr<Mess> y = std::make_unique<Mess>();
    std::unique_ptr<Mess> y2 = std::make_unique<Mess>();
    PMess px = x->first(), py = y->first(), py2 = y2->first();
    int n = 0;

    void set(const std::vector<long double>& xs, const std::vector<long double>& ys)
    {
        n = int(xs.size());
        for (int i = 1; i <= n; ++i) {
            (*x)[i] = Real(xs[i - 1]);
            (*y)[i] = Real(ys[i - 1]);
            (*y2)[i] = Real(12345);  // something SPLINE must overwrite
        }
    }
    long double X(int i) const { return (*x)[i].value(); }
    long double Y(int i) const { return (*y)[i].value(); }
    long double Y2(int i) const { return (*y2)[i].value(); }
    void spline(long double yp1 = 1E30L, long double ypn = 1E30L)
    {
        SPLINE(&px, &py, Integer(n), Real(yp1), Real(ypn), &py2);
    }
    long double value(long double at) { return SPLINEVALUE(&px, &py, &py2, Integer(n), Real(at)).value(); }
};

// Independent reference: the second derivatives M[1..n] from the textbook
// tridiagonal system in its symmetric form, solved by the Thomas algorithm in
// long double.  natural* selects M = 0 at that end, otherwise the end slope
// is clamped to the given derivative.
struct ReferenceSpline {
    std::vector<long double> x, y, M;

    ReferenceSpline(const Curve& c, bool naturalLow, long double yp1, bool naturalHigh, long double ypn)
    {
        const int n = c.n;
        x.assign(n + 1, 0);
        y.assign(n + 1, 0);
        for (int i = 1; i <= n; ++i) {
            x[i] = c.X(i);
            y[i] = c.Y(i);
        }
        std::vector<long double> sub(n + 1), diag(n + 1), sup(n + 1), rhs(n + 1);
        auto h = [&](int i) { return x[i + 1] - x[i]; };
        if (naturalLow) {
            diag[1] = 1;
        } else {
            diag[1] = 2 * h(1);
            sup[1] = h(1);
            rhs[1] = 6 * ((y[2] - y[1]) / h(1) - yp1);
        }
        for (int i = 2; i <= n - 1; ++i) {
            sub[i] = h(i - 1);
            diag[i] = 2 * (h(i - 1) + h(i));
            sup[i] = h(i);
            rhs[i] = 6 * ((y[i + 1] - y[i]) / h(i) - (y[i] - y[i - 1]) / h(i - 1));
        }
        if (naturalHigh) {
            diag[n] = 1;
        } else {
            sub[n] = h(n - 1);
            diag[n] = 2 * h(n - 1);
            rhs[n] = 6 * (ypn - (y[n] - y[n - 1]) / h(n - 1));
        }
        for (int i = 2; i <= n; ++i) {
            const long double f = sub[i] / diag[i - 1];
            diag[i] -= f * sup[i - 1];
            rhs[i] -= f * rhs[i - 1];
        }
        M.assign(n + 1, 0);
        M[n] = rhs[n] / diag[n];
        for (int i = n - 1; i >= 1; --i) M[i] = (rhs[i] - sup[i] * M[i + 1]) / diag[i];
    }

    long double value(long double t) const
    {
        const int n = int(x.size()) - 1;
        int i = 1;
        while (i < n - 1 && t >= x[i + 1]) ++i;
        const long double h = x[i + 1] - x[i];
        const long double l = x[i + 1] - t, r = t - x[i];
        return M[i] * l * l * l / (6 * h) + M[i + 1] * r * r * r / (6 * h) + (y[i] / h - M[i] * h / 6) * l +
               (y[i + 1] / h - M[i + 1] * h / 6) * r;
    }
};

long double maxAbs(const std::vector<long double>& v)
{
    long double m = 0;
    for (auto a : v) m = std::max(m, std::fabs(a));
    return m;
}

// The published benchmark run: elution volume (non-uniform steps) and the
// refractive-index height.
void loadBenchmark(std::vector<long double>& v, std::vector<long double>& h)
{
    std::ifstream f(svxtest::dataFile("gavrilov_monteiro_2015_benchmark.csv"));
    ASSERT_TRUE(f) << "cannot read the benchmark file";
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#' || line[0] == 'V') continue;
        std::istringstream s(line);
        long double a = 0, b = 0;
        char comma = 0;
        if (s >> a >> comma >> b) {
            v.push_back(a);
            h.push_back(b);
        }
    }
    ASSERT_GT(v.size(), 300u);
}

void expectOk(const char* what)
{
    EXPECT_EQ(SVXMATH3_LASTERROR(), 0) << what << ": " << SVXMATH3_LASTERRORTEXT();
    EXPECT_STREQ(SVXMATH3_LASTERRORTEXT(), "");
}

// ---------------------------------------------------------------- SPLINE

TEST(Spline, NaturalThroughCollinearPointsIsTheLineItself)
{
    // Exactly representable points on y = 2x + 1 with uneven spacing: every
    // slope is exactly 2, so every second derivative is exactly 0.
    Curve c;
    c.set({0, 1, 3, 4, 7, 7.5, 10}, {1, 3, 7, 9, 15, 16, 21});
    c.spline();
    expectOk("SPLINE");
    for (int i = 1; i <= c.n; ++i) EXPECT_EQ(c.Y2(i), 0.0L) << i;
    for (long double t : {-3.0L, 0.0L, 0.5L, 2.25L, 7.25L, 10.0L, 14.0L})
        EXPECT_NEAR(c.value(t), 2 * t + 1, 8 * kRealEps * 40) << t;

    // Decimal steps are not exact in binary: the second derivatives are then
    // the rounding noise of the ordinates and the line is reproduced to Real
    // precision between the nodes (outside, the end cubic magnifies that
    // noise by (a^3 - a)).
    std::vector<long double> xs, ys;
    for (int i = 0; i < 40; ++i) {
        xs.push_back(10.05L + 0.1L * i);
        ys.push_back(-0.37L * (10.05L + 0.1L * i) + 4.2L);
    }
    c.set(xs, ys);
    c.spline();
    for (int i = 1; i <= c.n; ++i) EXPECT_LT(std::fabs(c.Y2(i)), 1e-8L) << i;
    for (long double t : {10.05L, 10.1L, 11.333L, 13.0001L, 13.95L})
        EXPECT_NEAR(c.value(t), -0.37L * t + 4.2L, 64 * kRealEps * 5) << t;
}

TEST(Spline, AgreesWithAnIndependentSolutionOnRealisticData)
{
    // Four point sets: the published refractive-index run, a skewed peak on
    // a random uneven grid, a slowly varying calibration-like curve and a
    // minimal three-point set; natural and clamped ends.
    std::vector<std::pair<std::vector<long double>, std::vector<long double>>> sets;
    {
        std::vector<long double> v, h;
        loadBenchmark(v, h);
        sets.emplace_back(v, h);
    }
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> step(0.01, 0.09);
        std::vector<long double> x, y;
        long double t = 12.0L;
        for (int i = 0; i < 3000; ++i) {
            t += step(rng);
            x.push_back(t);
            const long double u = (t - 60) / 25;
            y.push_back(120 * std::exp(-u * u) * (1 + 0.3 * std::tanh(u)) + 0.02 * std::sin(7 * t));
        }
        sets.emplace_back(x, y);
    }
    {
        std::vector<long double> x, y;
        for (int i = 0; i < 25; ++i) {
            const long double v = 11 + 0.8L * i + 0.05L * (i % 3);
            x.push_back(v);
            y.push_back(9.1L - 0.31L * v + 0.004L * v * v - 1e-4L * v * v * v);
        }
        sets.emplace_back(x, y);
    }
    sets.push_back({{1.5L, 2.0L, 4.0L}, {3.0L, -1.0L, 2.5L}});

    for (std::size_t s = 0; s < sets.size(); ++s) {
        for (int ends = 0; ends < 2; ++ends) {
            SCOPED_TRACE("set " + std::to_string(s) + (ends ? " clamped" : " natural"));
            Curve c;
            c.set(sets[s].first, sets[s].second);
            const bool natural = ends == 0;
            const long double yp1 = natural ? 1E30L : Real(-0.75L).value();
            const long double ypn = natural ? 1E30L : Real(2.5L).value();
            c.spline(yp1, ypn);
            expectOk("SPLINE");
            ReferenceSpline ref(c, natural, yp1, natural, ypn);
            const long double mScale = maxAbs(ref.M);
            for (int i = 1; i <= c.n; ++i) ASSERT_NEAR(c.Y2(i), ref.M[i], 256 * kRealEps * mScale) << "y2[" << i << "]";
            long double yScale = 0;
            for (int i = 1; i <= c.n; ++i) yScale = std::max(yScale, std::fabs(c.Y(i)));
            const long double lo = c.X(1), hi = c.X(c.n);
            for (int k = 0; k <= 997; ++k) {
                const long double t = lo + (hi - lo) * k / 997.0L;
                ASSERT_NEAR(c.value(t), ref.value(Real(t).value()), 64 * kRealEps * yScale) << "at " << t;
            }
        }
    }
}

TEST(Spline, ClampedSplineReproducesACubic)
{
    // A clamped spline with the exact end slopes is the cubic itself, and
    // its second derivatives are the cubic's.
    auto p = [](long double t) { return 0.5L * t * t * t - 2 * t * t + 3 * t - 1; };
    auto dp = [](long double t) { return 1.5L * t * t - 4 * t + 3; };
    auto d2p = [](long double t) { return 3 * t - 4; };
    std::vector<long double> xs = {-2, -1.25L, 0, 0.5L, 2, 3.75L, 5}, ys;
    for (auto t : xs) ys.push_back(p(t));
    Curve c;
    c.set(xs, ys);
    c.spline(dp(-2), dp(5));
    for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(c.Y2(i), d2p(c.X(i)), 1e-9L) << i;
    for (long double t : {-2.0L, -1.9L, -0.3L, 1.1L, 3.0L, 4.99L, 5.0L}) EXPECT_NEAR(c.value(t), p(t), 1e-9L) << t;
}

TEST(Spline, EndMarkerIsNaturalOnlyAbove099E30)
{
    Curve c;
    c.set({0, 1, 2.5L, 3, 4.5L}, {0.3L, 1.1L, 0.2L, -0.7L, 0.9L});
    struct Case {
        long double yp1, ypn;
        bool naturalLow, naturalHigh;
    };
    const Case cases[] = {
        {1E30L, 1E30L, true, true}, {9.9E29L, 9.9E29L, false, false},  // a Real 9.9E29 is a clamped derivative
        {1E30L, 0.0L, true, false}, {-1E30L, 2.0L, false, false},      // a huge negative slope is clamped too
        {0.0L, 5E37L, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(double(k.yp1)) + " / " + std::to_string(double(k.ypn)));
        c.spline(k.yp1, k.ypn);
        expectOk("SPLINE");
        ReferenceSpline ref(c, k.naturalLow, Real(k.yp1).value(), k.naturalHigh, Real(k.ypn).value());
        const long double scale = maxAbs(ref.M);
        for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(c.Y2(i), ref.M[i], 64 * kRealEps * scale) << i;
        EXPECT_EQ(c.Y2(1) == 0.0L, k.naturalLow);
        EXPECT_EQ(c.Y2(c.n) == 0.0L, k.naturalHigh);
    }
}

TEST(Spline, TwoPointsGiveTheChord)
{
    Curve c;
    c.set({2, 6}, {1, -3});
    c.spline();
    EXPECT_EQ(c.Y2(1), 0.0L);
    EXPECT_EQ(c.Y2(2), 0.0L);
    EXPECT_EQ(c.value(4), -1.0L);
    EXPECT_EQ(c.value(0), 3.0L);
}

// ----------------------------------------------------------- SPLINEVALUE

TEST(SplineValue, NodesReturnTheirOrdinates)
{
    std::vector<long double> v, h;
    loadBenchmark(v, h);
    Curve c;
    c.set(v, h);
    c.spline();
    for (int i = 1; i <= c.n; ++i) ASSERT_EQ(c.value(c.X(i)), c.Y(i)) << "node " << i;
    expectOk("SPLINEVALUE");
}

TEST(SplineValue, ExtrapolatesWithTheEndCubics)
{
    Curve c;
    c.set({0, 1, 2.5L, 3, 4.5L}, {0.3L, 1.1L, 0.2L, -0.7L, 0.9L});
    c.spline(0.4L, -1.5L);
    // The reference's end pieces extended beyond the nodes.
    ReferenceSpline ref(c, false, Real(0.4L).value(), false, Real(-1.5L).value());
    for (long double t : {-2.0L, -0.5L, 4.75L, 6.0L}) EXPECT_NEAR(c.value(t), ref.value(t), 1e-9L) << t;
}

// ----------------------------------------------------------------- POLINT

struct Poly {
    std::unique_ptr<Mess> x = std::make_unique<Mess>();
    std::unique_ptr<Mess> y = std::make_unique<Mess>();
    int n = 0;
    void set(const std::vector<long double>& xs, const std::vector<long double>& ys)
    {
        n = int(xs.size());
        for (int i = 1; i <= n; ++i) {
            (*x)[i] = Real(xs[i - 1]);
            (*y)[i] = Real(ys[i - 1]);
        }
    }
    std::pair<long double, long double> at(long double t, int count = -1)
    {
        Real y0(777), dy(777);
        POLINT(x->first(), y->first(), Integer(count < 0 ? n : count), Real(t), &y0, &dy);
        return {y0.value(), dy.value()};
    }
    // Lagrange form of the same polynomial, in long double.
    long double lagrange(long double t) const
    {
        long double s = 0;
        for (int i = 1; i <= n; ++i) {
            long double l = 1;
            for (int j = 1; j <= n; ++j)
                if (j != i) l *= (t - (*x)[j].value()) / ((*x)[i].value() - (*x)[j].value());
            s += l * (*y)[i].value();
        }
        return s;
    }
};

TEST(Polint, ReproducesKnownPolynomials)
{
    // Degree n-1 through n points is exact; the last correction of a
    // polynomial of lower degree is 0 up to rounding.
    auto quintic = [](long double t) { return 2 - t + 0.5L * t * t - 0.25L * t * t * t + 0.125L * t * t * t * t * t; };
    Poly p;
    std::vector<long double> xs = {-1.5L, -0.5L, 0.25L, 1, 2, 3.5L}, ys;
    for (auto t : xs) ys.push_back(quintic(t));
    p.set(xs, ys);
    for (long double t : {-1.2L, 0.0L, 0.7L, 1.9L, 3.1L, 4.0L}) {
        auto [v, dy] = p.at(t);
        EXPECT_NEAR(v, quintic(t), 1e-9L) << t;
    }
    expectOk("POLINT");

    auto quadratic = [](long double t) { return 3 * t * t - 2 * t + 0.5L; };
    ys.clear();
    for (auto t : xs) ys.push_back(quadratic(t));
    p.set(xs, ys);
    for (long double t : {-1.0L, 0.3L, 2.7L}) {
        auto [v, dy] = p.at(t);
        EXPECT_NEAR(v, quadratic(t), 1e-9L) << t;
        EXPECT_NEAR(dy, 0.0L, 1e-9L) << t;
    }
}

TEST(Polint, AgreesWithTheLagrangeForm)
{
    Poly p;
    std::vector<long double> xs, ys;
    for (int i = 0; i < 9; ++i) {
        xs.push_back(12 + 0.9L * i + 0.07L * (i * i % 5));
        ys.push_back(std::log(xs.back()) * 3 + std::sin(xs.back()));
    }
    p.set(xs, ys);
    for (long double t = 11.5L; t < 20.5L; t += 0.37L) {
        auto [v, dy] = p.at(t);
        EXPECT_NEAR(v, p.lagrange(Real(t).value()), 1e-8L) << t;
    }
}

TEST(Polint, NodesAndTwoPoints)
{
    Poly p;
    p.set({1, 2.5L, 4, 7, 7.5L}, {0.1L, -2, 3.3L, 1.25L, 9});
    for (int i = 1; i <= p.n; ++i) {
        auto [v, dy] = p.at((*p.x)[i].value());
        EXPECT_NEAR(v, (*p.y)[i].value(), 16 * kRealEps * 10) << i;
    }
    // With two nodes: the straight line through the first two points, also
    // far outside them (the calibration window's polynomial fit).
    for (long double t : {-10.0L, 1.0L, 1.75L, 2.5L, 30.0L}) {
        auto [v, dy] = p.at(t, 2);
        EXPECT_NEAR(v, 0.1L + (-2 - 0.1L) / 1.5L * (t - 1), 1e-9L) << t;
    }
    // One node: the constant, with no correction.
    auto [v1, dy1] = p.at(5, 1);
    EXPECT_EQ(v1, Real(0.1L).value());
    EXPECT_EQ(dy1, 0.0L);
    expectOk("POLINT");
}

TEST(Polint, ErrorEstimateIsTheLastCorrection)
{
    // Through 0,1,2 with y = t^3 and x = 3 exactly outside: Neville's last
    // step adds the difference between the quadratic and the lower-degree
    // neighbour.  Independently: the quadratic through (0,0),(1,1),(2,8) is
    // 3t^2 - 2t, so at t = 3 it is 21; the line through (1,1),(2,8) gives 15,
    // so the last correction is 6.
    Poly p;
    p.set({0, 1, 2}, {0, 1, 8});
    auto [v, dy] = p.at(3);
    EXPECT_NEAR(v, 21.0L, 1e-9L);
    EXPECT_NEAR(dy, 6.0L, 1e-9L);
}

// ---------------------------------------------------------------- failures

TEST(Failures, ReportedAndOutputsDefined)
{
    Curve c;
    c.set({0, 1, 1, 2}, {1, 2, 3, 4});
    c.spline();
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    EXPECT_NE(std::string(SVXMATH3_LASTERRORTEXT()).find("SPLINE"), std::string::npos);
    for (int i = 1; i <= c.n; ++i) EXPECT_EQ(c.Y2(i), 12345.0L) << "y2 must stay untouched";

    c.set({0, 2, 1, 3}, {1, 2, 3, 4});
    c.spline();
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ARGUMENT);
    c.set({3, 2, 1, 1.5L}, {1, 2, 3, 4});
    c.spline();
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ARGUMENT);

    // A decreasing set is a valid point set: the same second derivatives
    // as in increasing order.
    Curve up, down;
    up.set({0, 1, 2.5L, 3, 4.5L}, {0.3L, 1.1L, 0.2L, -0.7L, 0.9L});
    down.set({4.5L, 3, 2.5L, 1, 0}, {0.9L, -0.7L, 0.2L, 1.1L, 0.3L});
    up.spline();
    down.spline();
    expectOk("SPLINE");
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(down.Y2(i), up.Y2(6 - i), 1e-10L) << i;

    c.set({0}, {1});
    c.spline();
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(c.value(0), 0.0L);
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ARGUMENT);

    c.set({0, 1, 2}, {1, 2, 3});
    SPLINE(&c.px, &c.py, 5001, Real(1E30L), Real(1E30L), &c.py2);
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_CAPACITY);
    SPLINE(&c.px, &c.py, -4, Real(1E30L), Real(1E30L), &c.py2);
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ARGUMENT);

    // SPLINEVALUE cannot check the whole set; a zero interval at x is
    // reported instead of dividing by it.
    c.spline();
    expectOk("SPLINE");
    (*c.x)[3] = Real(1);
    EXPECT_EQ(c.value(1.5L), 0.0L);
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    EXPECT_EQ(c.value(0.5L), Real(1.5L).value());  // a good interval still works
    expectOk("SPLINEVALUE");

    Poly p;
    p.set({1, 2, 1}, {1, 2, 3});
    auto [v, dy] = p.at(1.5L);
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    EXPECT_EQ(v, 0.0L);
    EXPECT_EQ(dy, 0.0L);
    p.at(1.5L, 0);
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ARGUMENT);

    SPLINE(nullptr, &c.py, 3, Real(1E30L), Real(1E30L), &c.py2);
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_ARGUMENT);
}

TEST(Failures, ValuesBeyondRealRangeAreReported)
{
    Curve c;
    c.set({0, 1e-30L, 2e-30L}, {1e30L, -1e30L, 1e30L});
    c.spline();
    EXPECT_EQ(SVXMATH3_LASTERROR(), SVX_ERR_REAL_RANGE);
}

}  // namespace

namespace {

TEST(SplineValue, AllocatesNothing)
{
    Curve c;
    std::vector<long double> xs, ys;
    for (int i = 0; i < 5000; ++i) {
        xs.push_back(10 + 0.05L * i);
        ys.push_back(std::sin(0.01L * i));
    }
    c.set(xs, ys);
    {
        svxtest::AllocationScope building;
        c.spline();
        EXPECT_GT(building.count(), 0) << "SPLINE has its work array; the counter sees the library";
    }
    long double sum = 0;
    svxtest::AllocationScope scope;
    for (int k = 0; k < 1000; ++k) sum += c.value(10 + 0.2499L * k);
    EXPECT_EQ(scope.count(), 0);
    EXPECT_NE(sum, 0.0L);
}

}  // namespace

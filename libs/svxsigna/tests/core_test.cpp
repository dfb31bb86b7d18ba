// The numerical steps on their own: the spline integration with its pass
// count, the peak maxima and the plain sums of the averages.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "libs/svxsigna/signa_core.h"
#include "libs/svxsigna/tests/signa_fixture.h"
#include "tests/support/testsupport.h"
#include "types/svxstatus.h"

using namespace svx::signa;
using signatest::mess;

namespace {

// The exact integral of the natural cubic spline through (x, y) from x[0] to
// x[n-1], with the second derivatives solved here by the tridiagonal
// (Thomas) algorithm: per segment h*(y0 + y1)/2 - h^3*(y2_0 + y2_1)/24.
long double exactSplineArea(const std::vector<long double>& x, const std::vector<long double>& y)
{
    const std::size_t n = x.size();
    // The start values b = 1 and a = c = r = 0 make the rows of both end nodes read m = 0, the
    // natural end condition, so the sweeps below need no special case for them. An empty x is not
    // allowed, since n - 1 would wrap around.
    std::vector<long double> a(n, 0), b(n, 1), c(n, 0), r(n, 0), m(n, 0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const long double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        a[i] = h0 / 6;
        b[i] = (h0 + h1) / 3;
        c[i] = h1 / 6;
        // The right side is the change of slope at node i. For x = 1, 2, 3 and y = 1, 4, 9 it is 5
        // - 3 = 2, the diagonal is 2/3, so m[1] = 3, and the area becomes 2.5 + 6.5 - 2*3/24 =
        // 8.75.
        r[i] = (y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0;
    }
    for (std::size_t i = 1; i < n; ++i) {  // forward sweep (rows 0 and n-1 are m = 0)
        const long double f = a[i] / b[i - 1];
        b[i] -= f * c[i - 1];
        r[i] -= f * r[i - 1];
    }
    m[n - 1] = 0;
    // The index is lowered inside the test, so the body runs from n - 2 down to 1 and m[0] keeps
    // its 0. Each step needs m[i + 1], hence the falling order.
    for (std::size_t i = n - 1; i-- > 1;) m[i] = (r[i] - c[i] * m[i + 1]) / b[i];
    long double area = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const long double h = x[i + 1] - x[i];
        area += h * (y[i] + y[i + 1]) / 2 - h * h * h * (m[i] + m[i + 1]) / 24;
    }
    return area;
}

TEST(SplineIntegration, StraightLineIsExactAndStopsInPassThree)
{
    struct Case {
        long double a, b;
    };
    // Limits on the nodes, and limits beyond them (the end segments extend the line).
    for (const Case c : {Case{1.0L, 9.0L}, Case{0.0L, 12.0L}, Case{2.5L, 7.25L}}) {
        std::vector<long double> xs, ys;
        for (int i = 1; i <= 9; ++i) {
            xs.push_back(i);
            ys.push_back(3.0L * i + 2.0L);
        }
        auto x = mess(xs), y = mess(ys);
        Real result;
        const int passes = integrateSpline(x->first(), y->first(), 9, c.a, c.b, result);
        // The antiderivative of 3x + 2 is 1.5x^2 + 2x: the limits 1..9 give 120 + 16 = 136, and
        // 0..12 gives 216 + 24 = 240, which is reached only if the line continues past the nodes 1
        // and 9.
        const long double exact = 1.5L * (c.b * c.b - c.a * c.a) + 2.0L * (c.b - c.a);
        EXPECT_EQ(passes, 3) << c.a << ".." << c.b;
        EXPECT_NEAR_REL(result.value(), exact, 1e-10L);
    }
}

TEST(SplineIntegration, EqualLimitsRunAllPassesAndGiveZero)
{
    auto x = mess({1, 2, 3, 4}), y = mess({1, 4, 9, 16});
    // The start value 5 makes the test fail if the call leaves the result untouched. With an area
    // of 0 the relative tolerance shrinks to 0 too, so the pass limit of 20 is what ends the
    // refinement.
    Real result = 5;
    EXPECT_EQ(integrateSpline(x->first(), y->first(), 4, 2.5L, 2.5L, result), 20);
    EXPECT_EQ(result.value(), 0.0L);
}

TEST(SplineIntegration, CurvedFunctionMatchesTheSplineAreaAndTheTrueArea)
{
    // sin over [0, pi] on 41 nodes: the spline's own area (solved here
    // independently) and the true area 2.
    std::vector<long double> xs, ys;
    const long double pi = std::numbers::pi_v<long double>;
    for (int i = 0; i <= 40; ++i) {
        const long double t = pi * i / 40;
        // Nodes and values are rounded to Real before they are stored, so the reference solver
        // works on the same numbers as the library and the comparison shows only the error of the
        // quadrature.
        xs.push_back(Real(t).value());
        ys.push_back(Real(std::sin(Real(t).value())).value());
    }
    auto x = mess(xs), y = mess(ys);
    Real result;
    const int passes = integrateSpline(x->first(), y->first(), 41, xs.front(), xs.back(), result);
    EXPECT_GT(passes, 3);
    // Fewer than 20 passes means that the tolerance ended the run and not the pass limit.
    EXPECT_LT(passes, 20);
    EXPECT_NEAR_REL(result.value(), exactSplineArea(xs, ys), 2e-5L);
    // This bound is wider than the one above because the spline through 41 nodes is itself only an
    // approximation of the sine.
    EXPECT_NEAR_REL(result.value(), 2.0L, 1e-4L);
}

TEST(SplineIntegration, RefusesTooFewPointsAndFallingAbscissae)
{
    auto x = mess({1, 3, 2}), y = mess({1, 1, 1});
    Real result;
    try {
        integrateSpline(x->first(), y->first(), 3, 1, 2, result);
        FAIL() << "falling abscissae accepted";
    } catch (const svx::LibError& e) {
        EXPECT_EQ(e.code(), SVX_ERR_ARGUMENT);
    }
    try {
        // The arrays are the same as before; the count of 1 alone has to cause the refusal.
        integrateSpline(x->first(), y->first(), 1, 1, 2, result);
        FAIL() << "one point accepted";
    } catch (const svx::LibError& e) {
        EXPECT_EQ(e.code(), SVX_ERR_ARGUMENT);
    }
}

TEST(PeakMaxima, SearchStartsAtPointTenAndTiesGoToTheLaterPoint)
{
    struct Case {
        const char* what;
        std::vector<std::pair<long, long double>> peaks;  // (index, value) set on a flat 1.0
        long last;
        bool found;
        long expected;
    };
    // With last = 30 the search covers the points 10 to 20, and a candidate must reach the value
    // of point 1. On the flat curve each searched point equals the one before, so the maximum
    // moves on to point 20.
    const std::vector<Case> cases = {
        {"single peak", {{15, 5}}, 30, true, 15},
        {"tie goes to the later point", {{12, 5}, {17, 5}}, 30, true, 17},
        {"peak before point 10 is passed over", {{5, 9}, {14, 4}}, 30, true, 14},
        {"peak in the last nine points is passed over", {{14, 4}, {21, 9}}, 30, true, 14},
        {"point 20 of 30 is the last one searched", {{14, 4}, {20, 9}}, 30, true, 20},
        {"flat curve equal to point 1 takes the last searched point", {}, 30, true, 20},
        {"point 1 above everything searched gives no maximum", {{1, 9}}, 30, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<long double> b, curve(40, 1.0L);
        for (int i = 1; i <= 40; ++i) b.push_back(i * 0.5L);
        for (auto [i, val] : c.peaks) curve[static_cast<std::size_t>(i - 1)] = val;
        // The same curve serves as C and D, so both searches must give the same answer. Point i
        // lies at 0.5*i, which turns the expected index 15 into the volume 7.5.
        auto B = mess(b), C = mess(curve), D = mess(curve);
        const PeakMaxima p = peakMaxima(B->first(), C->first(), D->first(), c.last);
        EXPECT_EQ(p.foundD, c.found) << c.what;
        EXPECT_EQ(p.foundC, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(p.vD.value(), c.expected * 0.5L) << c.what;
            EXPECT_EQ(p.vC.value(), c.expected * 0.5L) << c.what;
        }
    }
}

TEST(Averages, OnePointInsideGivesItsMassThreeTimesAndNoPointIsAnError)
{
    // Only v = 3 lies within 2.5..3.5. Its weight 7 cancels in each quotient, for instance Mn = 7
    // / (7/600) = 600.
    auto v = mess({1, 2, 3, 4}), m = mess({1000, 800, 600, 400}), w = mess({0, 3, 7, 2});
    const Averages a = averagesOver(v->first(), m->first(), w->first(), 2, 4, 2.5L, 3.5L);
    EXPECT_NEAR_REAL(a.mn.value(), 600.0L, 4);
    EXPECT_NEAR_REAL(a.mw.value(), 600.0L, 4);
    EXPECT_NEAR_REAL(a.mz.value(), 600.0L, 4);
    try {
        averagesOver(v->first(), m->first(), w->first(), 2, 4, 5.0L, 6.0L);
        FAIL() << "empty limits accepted";
    } catch (const svx::LibError& e) {
        EXPECT_EQ(e.code(), SVX_ERR_ARGUMENT);
    }
}

TEST(Averages, PlainSumsOverTheLimitsBothBoundsIncluded)
{
    const std::vector<long double> v = {1, 2, 3, 4, 5, 6}, m = {9e5, 5e5, 2e5, 1e5, 5e4, 2e4},
                                   w = {0.1L, 0.4L, 0.9L, 0.7L, 0.3L, 0.2L};
    auto V = mess(v), M = mess(m), W = mess(w);
    const Averages a = averagesOver(V->first(), M->first(), W->first(), 1, 6, 2.0L, 5.0L);
    // The reference counts from 0, so its range 1..4 means the points 2 to 5, whose outer volumes
    // are exactly the limits 2 and 5. Dropping either bound in the library would change the sums.
    const signatest::Moments ref = signatest::referenceAverages(v, m, w, 1, 4, 2.0L, 5.0L);
    EXPECT_NEAR_REL(a.mn.value(), ref.mn, 1e-10L);
    EXPECT_NEAR_REL(a.mw.value(), ref.mw, 1e-10L);
    EXPECT_NEAR_REL(a.mz.value(), ref.mz, 1e-10L);
}

}  // namespace

// The routines inside the desmearing library, checked against independent
// computations.  This file is compiled for both builds; the expectations that
// differ follow kSecondBuild.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "libs/svxhmm/desmear.h"
#include "libs/svxhmm/tests/desmear_reference.h"
#include "libs/svxhmm/tests/hmm_fixture.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"
#include "types/svxstatus.h"

using namespace svx::hmm;
using svxtest::TempDir;

namespace {

// The logarithm of the objective, written out independently.
long double oracleLog(long double x)
{
    if (kSecondBuild) return std::log(x);
    if (x == 0) return 1e-30L;
    return std::log(std::fabs(x)) * 0.43429L;
}

int errorCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const svx::LibError& e) {
        return e.code();
    }
    return SVX_OK;
}

// Natural cubic spline second derivatives by a dense solve of the continuity
// equations h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (slope
// differences), M[1] = M[n] = 0, with Gaussian elimination and pivoting.
std::vector<long double> denseNaturalSpline(const std::vector<long double>& x, const std::vector<long double>& y)
{
    const int n = int(x.size());
    std::vector<std::vector<long double>> A(std::size_t(n), std::vector<long double>(std::size_t(n + 1), 0));
    A[0][0] = 1;
    A[std::size_t(n - 1)][std::size_t(n - 1)] = 1;
    for (int i = 1; i < n - 1; ++i) {
        const long double h0 = x[std::size_t(i)] - x[std::size_t(i - 1)],
                          h1 = x[std::size_t(i + 1)] - x[std::size_t(i)];
        auto& row = A[std::size_t(i)];
        row[std::size_t(i - 1)] = h0;
        row[std::size_t(i)] = 2 * (h0 + h1);
        row[std::size_t(i + 1)] = h1;
        row[std::size_t(n)] =
            6 * ((y[std::size_t(i + 1)] - y[std::size_t(i)]) / h1 - (y[std::size_t(i)] - y[std::size_t(i - 1)]) / h0);
    }
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(A[std::size_t(r)][std::size_t(c)]) > std::fabs(A[std::size_t(piv)][std::size_t(c)])) piv = r;
        std::swap(A[std::size_t(c)], A[std::size_t(piv)]);
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const long double f = A[std::size_t(r)][std::size_t(c)] / A[std::size_t(c)][std::size_t(c)];
            for (int k = c; k <= n; ++k) A[std::size_t(r)][std::size_t(k)] -= f * A[std::size_t(c)][std::size_t(k)];
        }
    }
    std::vector<long double> M(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        M[std::size_t(i)] = A[std::size_t(i)][std::size_t(n)] / A[std::size_t(i)][std::size_t(i)];
    return M;
}

// Value of the cubic with second derivatives M on the interval [x[k], x[k+1]]
// (0-based), also outside it.
long double cubicOnInterval(const std::vector<long double>& x, const std::vector<long double>& y,
                            const std::vector<long double>& M, std::size_t k, long double t)
{
    const long double h = x[k + 1] - x[k];
    const long double A = (x[k + 1] - t) / h, B = (t - x[k]) / h;
    return A * y[k] + B * y[k + 1] + ((A * A * A - A) * M[k] + (B * B * B - B) * M[k + 1]) * h * h / 6;
}

}  // namespace

// ---------------------------------------------------------------- logarithm

TEST(Logarithm, FollowsTheBuild)
{
    struct Case {
        long double x;
    };
    for (const Case c : {Case{100.0L}, Case{1.0L}, Case{0.5L}, Case{2.5e7L}}) {
        SCOPED_TRACE(double(c.x));
        EXPECT_NEAR_REL(objectiveLog(c.x), oracleLog(c.x), 1e-18L);
    }
    // lg keeps its own rules in both builds: the absolute value and 1e-30 for 0.
    EXPECT_EQ(lg(0), 1e-30L);
    EXPECT_NEAR_REL(lg(-100), std::log(100.0L) * 0.43429L, 1e-18L);
    // The five-digit factor, not the exact 1/ln 10.
    EXPECT_LT(lg(100), 2.0L);
    EXPECT_GT(lg(100), 1.9999L);
    if (kSecondBuild) {
        EXPECT_EQ(errorCode([] { objectiveLog(0); }), SVX_ERR_ARGUMENT);
        EXPECT_EQ(errorCode([] { objectiveLog(-3); }), SVX_ERR_ARGUMENT);
    } else {
        EXPECT_EQ(objectiveLog(0), 1e-30L);
        EXPECT_NEAR_REL(objectiveLog(-3), std::log(3.0L) * 0.43429L, 1e-18L);
    }
}

TEST(Constants, ToleranceIsTheRealNearestAThousandth)
{
    const long double t = simplexTolerance().value();
    EXPECT_NE(t, 0.001L);
    EXPECT_NEAR(double(t), 0.00099999999999944, 1e-16);
}

// ---------------------------------------------------------------- spline

TEST(Spline, MatchesADenseNaturalSplineInsideAndBeyondTheNodes)
{
    // Uneven abscissae and a curved function.
    std::vector<long double> x, y;
    for (int i = 0; i < 12; ++i) {
        const long double xi = 1.0L + 0.4L * i + 0.05L * (i % 3);
        x.push_back(svx::roundToReal(xi));
        y.push_back(svx::roundToReal(std::exp(-0.3L * xi) * std::sin(xi) + 2));
    }
    auto xs = std::make_unique<Mess>(), ys = std::make_unique<Mess>(), y2 = std::make_unique<Mess>();
    svxtest::fill(*xs, x);
    svxtest::fill(*ys, y);
    const svx::MessView X(xs->first()), Y(ys->first()), Y2(y2->first());
    spline(X, Y, 12, kNaturalEnd, kNaturalEnd, Y2);
    const auto M = denseNaturalSpline(x, y);
    for (int i = 1; i <= 12; ++i) EXPECT_NEAR(double(Y2[i].value()), double(M[std::size_t(i - 1)]), 1e-9) << i;
    EXPECT_EQ(Y2[1].value(), 0);
    EXPECT_EQ(Y2[12].value(), 0);
    // Inside, at a node, and beyond both ends (the end cubics are extended).
    for (long double t : {0.5L, 1.0L, 1.3L, 2.7L, 4.0L, 5.5L, x[11], 6.3L}) {
        std::size_t k = 0;
        while (k + 2 < x.size() && t >= x[k + 1]) ++k;
        EXPECT_NEAR(double(splinevalue(X, Y, Y2, 12, t).value()), double(cubicOnInterval(x, y, M, k, t)), 1e-9)
            << double(t);
    }
}

TEST(Spline, RefusesAbscissaeThatDoNotIncrease)
{
    auto xs = std::make_unique<Mess>(), ys = std::make_unique<Mess>(), y2 = std::make_unique<Mess>();
    svxtest::fill(*xs, {1, 2, 2, 3});
    svxtest::fill(*ys, {1, 2, 3, 4});
    const svx::MessView X(xs->first()), Y(ys->first()), Y2(y2->first());
    EXPECT_EQ(errorCode([&] { spline(X, Y, 4, kNaturalEnd, kNaturalEnd, Y2); }), SVX_ERR_ZERO_DIVISOR);
    EXPECT_EQ(errorCode([&] { spline(X, Y, 1, kNaturalEnd, kNaturalEnd, Y2); }), SVX_ERR_ARGUMENT);
}

// ---------------------------------------------------------------- objective

TEST(Objective, EqualsTheSumWrittenOut)
{
    // A light-scattering column linear in v is reproduced exactly by the
    // natural spline, also beyond the last node, so the objective can be
    // written out in closed form.  The column drops below 1 at the start, so
    // the rule "a <= 0 gives 1" is met there.
    const int n = 40;
    const long double D = 20, K = 0.6;
    auto v = std::make_unique<Mess>(), E = std::make_unique<Mess>(), G = std::make_unique<Mess>(),
         G2 = std::make_unique<Mess>();
    std::vector<long double> vv, ee, gg;
    for (int i = 1; i <= n; ++i) {
        vv.push_back(svx::roundToReal(10 + 0.25L * (i - 1)));
        ee.push_back(svx::roundToReal(0.2L + 0.01L * i));
        gg.push_back(svx::roundToReal(-4.0L + 3000.0L * (i - 1)));
    }
    svxtest::fill(*v, vv);
    svxtest::fill(*E, ee);
    svxtest::fill(*G, gg);
    Sample s{svx::MessView(v->first()),
             svx::MessView(E->first()),
             svx::MessView(G->first()),
             svx::MessView(G2->first()),
             n,
             Real(D),
             Real(K),
             Real(vv[0]),
             Real(vv[29])};
    spline(s.v, s.G, n, kNaturalEnd, kNaturalEnd, s.G2);

    const long double slope = (gg[1] - gg[0]) / (vv[1] - vv[0]);
    for (long double sigma : {0.0L, 0.1L, 0.3L, 0.75L}) {
        long double sum = 0;
        for (int i = 0; i < n; ++i) {
            if (vv[std::size_t(i)] < vv[0] || vv[std::size_t(i)] > vv[29]) continue;  // points 1..30 only
            const long double w = vv[std::size_t(i)] + K * sigma * sigma;
            const long double g = gg[0] + slope * (w - vv[0]);
            if (kSecondBuild && g <= 0) continue;  // not reached for these sigmas (checked below)
            long double a = oracleLog(g);
            if (a <= 0) a = 1;
            const long double b =
                oracleLog(ee[std::size_t(i)] * std::exp(K * K * sigma * sigma / 2) * std::exp(D - K * w));
            sum += (a - b) * (a - b);
        }
        if (kSecondBuild && sigma == 0.0L) {
            // G(v[1]) = -4 has no natural logarithm.
            EXPECT_EQ(errorCode([&] { func(s, sigma); }), SVX_ERR_ARGUMENT);
            continue;
        }
        EXPECT_NEAR_REL(func(s, sigma).value(), sum, 1e-9L) << double(sigma);
    }
}

// ---------------------------------------------------------------- simplex

TEST(Simplex, RankingFollowsTheTieRules)
{
    struct Case {
        std::array<long double, 4> y;
        int ilo, ihi, inhi;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 1, 2, 1},                           // all equal: vertex 1 lowest, vertex 2 highest
        {{3, 1, 2, 0}, 4, 1, 3}, {{1, 2, 2, 1}, 1, 2, 3},  // equal lows: the earlier stays lowest
        {{2, 2, 5, 1}, 4, 3, 2},                           // a new highest makes the old one next highest
        {{5, 4, 4, 4}, 2, 1, 2},  // equal values below the highest: the first stays next highest
        {{1, 3, 3, 2}, 1, 2, 3},  // a value equal to the highest is not above it
    };
    for (const Case& c : cases) {
        Values y{};
        for (int i = 1; i <= 4; ++i) y[std::size_t(i)] = c.y[std::size_t(i - 1)];
        const Ranking r = rankVertices(y);
        EXPECT_EQ(r.ilo, c.ilo) << c.y[0] << c.y[1] << c.y[2] << c.y[3];
        EXPECT_EQ(r.ihi, c.ihi) << c.y[0] << c.y[1] << c.y[2] << c.y[3];
        EXPECT_EQ(r.inhi, c.inhi) << c.y[0] << c.y[1] << c.y[2] << c.y[3];
    }
}

TEST(Simplex, SpreadHasNoSmallConstant)
{
    EXPECT_EQ(relativeSpread(3, 1), 1.0L);
    EXPECT_EQ(relativeSpread(-1, -3), 1.0L);
    EXPECT_EQ(relativeSpread(1e-300L, 0), 2.0L);
    EXPECT_EQ(relativeSpread(0, 0), 0.0L);
}

TEST(Simplex, TrialStepMovesTheHighestVertexThroughTheCentroid)
{
    const auto linear = [](const Vertex& x) { return Real(x[1].value() + 2 * x[2].value() + 3 * x[3].value()); };
    for (long double factor : {-1.0L, 2.0L, 0.5L}) {
        Simplex p{};
        const long double start[5][4] = {{}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 2, 2, 2}};
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 3; ++j) p[std::size_t(i)][std::size_t(j)] = start[i][j];
        Values y{};
        for (int i = 1; i <= 4; ++i) y[std::size_t(i)] = linear(p[std::size_t(i)]);
        Vertex psum{};
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 4; ++i) psum[std::size_t(j)] = psum[std::size_t(j)].value() + start[i][j];
        // Centroid of the three other vertices: (1/3, 1/3, 1/3); expected trial
        // point centroid + factor * (highest - centroid).
        long double expect[4];
        for (int j = 1; j <= 3; ++j) expect[j] = 1.0L / 3 + factor * (2 - 1.0L / 3);
        int evaluations = 0;
        const Real ytry = amotry(p, y, psum, 4, factor, linear, evaluations);
        EXPECT_EQ(evaluations, 1);
        const long double fexpect = expect[1] + 2 * expect[2] + 3 * expect[3];
        EXPECT_NEAR(double(ytry.value()), double(fexpect), 1e-10);
        if (fexpect < 12) {  // better than the highest (value 12): replaced
            for (int j = 1; j <= 3; ++j) EXPECT_NEAR(double(p[4][std::size_t(j)].value()), double(expect[j]), 1e-10);
            EXPECT_NEAR(double(y[4].value()), double(fexpect), 1e-10);
        } else {
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(p[4][std::size_t(j)].value(), 2);
        }
        for (int j = 1; j <= 3; ++j) {
            long double sum = 0;
            for (int i = 1; i <= 4; ++i) sum += p[std::size_t(i)][std::size_t(j)].value();
            EXPECT_NEAR(double(psum[std::size_t(j)].value()), double(sum), 1e-10);
        }
    }
}

TEST(Simplex, FindsTheMinimumOfAKnownFunction)
{
    int calls = 0;
    const Objective bowl = [&calls](const Vertex& x) {
        ++calls;
        const long double a = x[1].value() - 1, b = x[2].value() + 0.5L, c = x[3].value() - 2;
        return Real(1 + a * a + 2 * b * b + 3 * c * c);
    };
    Simplex p{};
    for (int i = 2; i <= 4; ++i) p[std::size_t(i)][std::size_t(i - 1)] = 1;  // origin and the unit points
    Values y{};
    for (int i = 1; i <= 4; ++i) y[std::size_t(i)] = bowl(p[std::size_t(i)]);
    calls = 0;
    const int evaluations = amoeba(p, y, simplexTolerance().value(), bowl);
    EXPECT_EQ(evaluations, calls);
    EXPECT_LT(evaluations, kEvaluationLimit);
    const Ranking r = rankVertices(y);
    EXPECT_LT(relativeSpread(y[std::size_t(r.ihi)].value(), y[std::size_t(r.ilo)].value()), 0.001L);
    // Within the tolerance every vertex lies close to the minimum (1 at
    // (1, -0.5, 2)), and the stored values are those of the vertices.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_LT(y[std::size_t(i)].value(), 1.003L);
        EXPECT_EQ(y[std::size_t(i)].value(), bowl(p[std::size_t(i)]).value());
        EXPECT_NEAR(double(p[std::size_t(i)][1].value()), 1.0, 0.06);
        EXPECT_NEAR(double(p[std::size_t(i)][2].value()), -0.5, 0.06);
        EXPECT_NEAR(double(p[std::size_t(i)][3].value()), 2.0, 0.06);
    }
}

TEST(Simplex, StopsAfterTheEvaluationLimit)
{
    // Every evaluation returns a larger value than all before it, so each
    // round reflects, contracts and shrinks, and the spread never falls.
    int calls = 0;
    const Objective worse = [&calls](const Vertex&) { return Real(++calls); };
    Simplex p{};
    start_simplex(Real(5), Real(1), p);
    Values y{};
    for (int i = 1; i <= 4; ++i) y[std::size_t(i)] = worse(p[std::size_t(i)]);
    calls = 4;
    const int evaluations = amoeba(p, y, simplexTolerance().value(), worse);
    EXPECT_EQ(calls - 4, evaluations);
    EXPECT_GE(evaluations, kEvaluationLimit);
    EXPECT_LE(evaluations, kEvaluationLimit + kDims + 1);
    // The lowest vertex never moved.
    EXPECT_EQ(y[1].value(), 1);
    EXPECT_NEAR(double(p[1][1].value()), 0.1, 1e-12);
}

TEST(Simplex, StartVertices)
{
    Simplex p{};
    start_simplex(Real(25), Real(0.5L), p);
    const long double expect[5][4] = {{},
                                      {0, 0.1L, 24.5L, 0.0L},
                                      {0, 0.2L, 25.5L, 1.0L},
                                      {0, 0.3L, 24.8L, 0.3L},
                                      {0, 0.4L, 25.2L, 0.7L}};
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR_REAL(p[std::size_t(i)][std::size_t(j)].value(), expect[i][j], 2) << i << j;
}

// ---------------------------------------------------------------- column

TEST(Column, StartIndexIsTheLastFallingPositivePointOfTheFirstThirty)
{
    struct Case {
        const char* what;
        std::vector<long double> g;  // first values; the rest rises
        int k0;
    };
    auto rising = [](std::vector<long double> head) {
        long double last = head.empty() ? 0 : head.back();
        while (head.size() < 40) head.push_back(last += 1);
        return head;
    };
    std::vector<long double> falling;
    for (int i = 0; i < 40; ++i) falling.push_back(100 - i);
    std::vector<long double> fallAt30 = rising({});
    fallAt30[29] = fallAt30[30];  // G[30] = G[31]
    std::vector<long double> fallAt31 = rising({});
    fallAt31[30] = fallAt31[31] + 5;  // G[31] > G[32]: beyond the search
    std::vector<long double> negative = rising({-5, -6, -7, 1});
    std::vector<long double> mixed = rising({1, 2, 3, 3, 5, 4, 6, 7, 8, 9, 10, 11, 9, 12});
    const Case cases[] = {
        {"falling", falling, 30},       {"rising", rising({1}), 0}, {"equal at 30 and 31", fallAt30, 30},
        {"falling at 31", fallAt31, 0}, {"negative", negative, 0},  {"mixed", mixed, 12},
    };
    for (const Case& c : cases) {
        auto G = std::make_unique<Mess>();
        svxtest::fill(*G, c.g);
        EXPECT_EQ(startIndex(svx::MessView(G->first())), c.k0) << c.what;
    }
}

TEST(Column, ShiftMovesTowardsTheStartAndClearsBehind)
{
    auto G = std::make_unique<Mess>();
    for (int i = 1; i <= 5000; ++i) (*G)[i] = 7777;  // what the caller's array held before
    for (int i = 1; i <= 60; ++i) (*G)[i] = i;
    shiftColumn(svx::MessView(G->first()), 60, 12);
    for (int i = 1; i <= 48; ++i) EXPECT_EQ((*G)[i].value(), i + 12) << i;
    for (int i = 49; i <= 160; ++i) EXPECT_EQ((*G)[i].value(), 0) << i;
    EXPECT_EQ((*G)[161].value(), 7777);
}

// ---------------------------------------------------------------- files

TEST(Files, CalibrationIsFittedFromEveryLine)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
    };
    // (10, 6), (12, 5), (14, 4), (16, 3) lie on lg M = 11 - 0.5 v; every
    // line is fitted.
    const std::string f = svx::formatSci(10.0L) + " " + svx::formatSci(6.0L) + "\r\n" + svx::formatSci(12.0L) + " " +
                          svx::formatSci(5.0L) + "\r\n" + svx::formatSci(14.0L) + " " + svx::formatSci(4.0L) + "\r\n" +
                          svx::formatSci(16.0L) + " " + svx::formatSci(3.0L) + "\r\n";
    const std::string window = svx::formatSci(10.0L) + svx::formatSci(6.0L) + "\r\n" + svx::formatSci(12.0L) +
                               svx::formatSci(5.0L) + "\r\n" + svx::formatSci(14.0L) + svx::formatSci(4.0L) + "\r\n" +
                               svx::formatSci(16.0L) + svx::formatSci(3.0L);
    const Case cases[] = {
        {"dialog layout", f},
        {"window layout, no final line end", window},
        {"trailing empty lines", f + "\r\n\r\n"},
        {"short numbers and a tab", "10\t6\n12 5\n14 4 comment\n16 3\n"},
        {"a blank line between points", "10 6\r\n\r\n14 4\r\n16 3\r\n"},
    };
    for (const Case& c : cases) {
        svxtest::writeText(dir.file("c.kal"), c.text);
        const Calibration cal = ps_standard_calibration(dir.file("c.kal"));
        EXPECT_NEAR_REL(cal.K.value(), 0.5L * 2.302585L, 1e-11L) << c.what;
        EXPECT_NEAR_REL(cal.D.value(), 11.0L * 2.302585L, 1e-11L) << c.what;
    }
}

TEST(Files, MalformedCalibrationIsRefused)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        int code;
    };
    const Case cases[] = {
        {"one line", "10 6\r\n", SVX_ERR_FILE_READ},
        {"a word", "10 6\r\n12 five\r\n14 4\r\n16 3\r\n", SVX_ERR_FILE_READ},
        {"one number on a line", "10 6\r\n12\r\n14 4\r\n16 3\r\n", SVX_ERR_FILE_READ},
        {"one volume", "10 6\r\n10 5\r\n10 4\r\n10 3\r\n", SVX_ERR_ZERO_DIVISOR},
        {"a value too large", "10 6\r\n12 5e99\r\n14 4\r\n16 3\r\n", SVX_ERR_FILE_READ},
    };
    for (const Case& c : cases) {
        svxtest::writeText(dir.file("c.kal"), c.text);
        EXPECT_EQ(errorCode([&] { ps_standard_calibration(dir.file("c.kal")); }), c.code) << c.what;
    }
    EXPECT_EQ(errorCode([&] { ps_standard_calibration(dir.file("missing.kal")); }), SVX_ERR_FILE_OPEN);
}

// ---------------------------------------------------------------- whole run

namespace {

struct SampleRun {
    TempDir dir;
    hmmtest::Trace trace;
    std::string in, kal;
    std::unique_ptr<Mess> v = std::make_unique<Mess>(), ev = std::make_unique<Mess>(), grev = std::make_unique<Mess>();
    Result run() { return desmear_sample(in, kal, v->first(), ev->first(), grev->first()); }
};

constexpr long double kD = 25, kK = 0.5, kSigma = 0.27L;

}  // namespace

TEST(Desmear, RecoversTheBroadeningOfASmearedSample)
{
    SampleRun t;
    t.trace = hmmtest::smearedSample(200, 14.0L, 0.05L, kD, kK, kSigma);
    t.in = hmmtest::writeSample(t.dir.path().string(), "smeared", t.trace);
    t.kal = t.dir.file("ps.kal");
    hmmtest::writeKal(t.kal, kD, kK, {12, 15, 18, 21});
    const Result r = t.run();

    EXPECT_EQ(r.recordCount, 200);
    EXPECT_EQ(r.k0, 0);  // the light-scattering trace rises at the start
    EXPECT_EQ(r.n, 184);
    EXPECT_EQ(r.va.value(), Real(t.trace.v[0]).value());
    EXPECT_EQ(r.ve.value(), Real(t.trace.v[183]).value());
    EXPECT_NEAR_REL(r.D.value(), kD, 1e-9L);
    EXPECT_NEAR_REL(r.K.value(), kK, 1e-9L);
    EXPECT_LT(r.evaluations, kEvaluationLimit);
    EXPECT_NEAR(double(r.sigma.value()), double(kSigma), 2e-3);

    // The objective at the result is no larger than at any start vertex.
    auto E = std::make_unique<Mess>(), G2 = std::make_unique<Mess>();
    svxtest::fill(*E, t.trace.E);
    Sample s{svx::MessView(t.v->first()),
             svx::MessView(E->first()),
             svx::MessView(t.grev->first()),
             svx::MessView(G2->first()),
             r.n,
             r.D,
             r.K,
             r.va,
             r.ve};
    spline(s.v, s.G, s.n, kNaturalEnd, kNaturalEnd, s.G2);
    const long double best = func(s, r.sigma.value()).value();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_LE(best, r.startValues[std::size_t(i)].value()) << i;
        EXPECT_EQ(r.startValues[std::size_t(i)].value(), func(s, 0.1L * i).value()) << i;
    }

    // With the broadening found, the corrected trace is the light-scattering
    // trace taken back by K sigma^2 and freed of the broadening factor:
    // E(v + K (sigma^2 - sigma*^2)) e^(K^2 (sigma*^2 - sigma^2) / 2).
    const long double sg = r.sigma.value();
    for (int i = 1; i <= r.n; ++i) {
        const long double vi = t.trace.v[std::size_t(i - 1)] + kK * (sg * sg - kSigma * kSigma);
        const auto at = hmmtest::smearedSample(1, vi, 0, kD, kK, kSigma);
        const long double expect = at.E[0] * std::exp(kK * kK * (kSigma * kSigma - sg * sg) / 2);
        // The natural end conditions of the spline cost accuracy at the
        // first point and at the last three, which reach beyond the nodes.
        const long double tolerance = i == 1 || i > r.n - 3 ? 2e-2L : 1e-4L;
        EXPECT_NEAR_REL((*t.ev)[i].value(), expect, tolerance) << i;
    }
    // The points after n keep the eluogram, and the volumes are the records'.
    for (int i = r.n + 1; i <= 200; ++i) EXPECT_EQ((*t.ev)[i].value(), Real(t.trace.E[std::size_t(i - 1)]).value());
    for (int i = 1; i <= 200; ++i) EXPECT_EQ((*t.v)[i].value(), Real(t.trace.v[std::size_t(i - 1)]).value());

    // The peak file holds D, K and sigma.
    long double D = 0, K = 0, sigma = 0;
    std::string why;
    ASSERT_TRUE(hmmtest::readPka(t.dir.file("smeared.pka"), D, K, sigma, why)) << why;
    EXPECT_NEAR_REL(D, r.D.value(), 1e-14L);
    EXPECT_NEAR_REL(K, r.K.value(), 1e-14L);
    EXPECT_NEAR_REL(sigma, r.sigma.value(), 1e-14L);
}

TEST(Desmear, FallingColumnStartsAtThirtyOne)
{
    // 200 records whose third column falls from record 1 on.
    SampleRun t;
    for (int i = 0; i < 200; ++i) {
        const long double v = 14 + 0.05L * i;
        t.trace.v.push_back(v);
        t.trace.E.push_back(0.5L + 0.001L * i);
        t.trace.G.push_back(std::exp(kD - kK * v) * (1 + 0.2L * std::sin(v)));
    }
    t.in = hmmtest::writeSample(t.dir.path().string(), "falling", t.trace);
    t.kal = t.dir.file("ps.kal");
    hmmtest::writeKal(t.kal, kD, kK, {12, 15, 18});
    if (kSecondBuild) {
        // The zeros moved in behind the shifted column lie in the fit range;
        // they have no natural logarithm.
        EXPECT_EQ(errorCode([&] { t.run(); }), SVX_ERR_ARGUMENT);
        EXPECT_FALSE(std::filesystem::exists(t.dir.file("falling.pka")));
        return;
    }
    const Result r = t.run();
    EXPECT_EQ(r.k0, 30);
    EXPECT_EQ(r.n, 184);
    EXPECT_EQ(r.va.value(), Real(t.trace.v[30]).value());
    EXPECT_EQ(r.ve.value(), Real(t.trace.v[183]).value());
    EXPECT_TRUE(std::isfinite(double(r.sigma.value())));
    EXPECT_TRUE(std::filesystem::exists(t.dir.file("falling.pka")));
}

namespace {

// The objective written the direct way: both logarithms of every term kept in
// Real work arrays, the shifted volume and the sum kept as Reals.
Real directObjective(const Sample& s, long double sigma)
{
    auto ap = std::make_unique<Mess>(), bp = std::make_unique<Mess>();
    Mess &a = *ap, &b = *bp;
    const long double D = s.D.value(), K = s.K.value();
    const long double shift = K * sigma * sigma;
    const long double broadening = std::exp(K * K * sigma * sigma / 2.0L);
    Real sum = 0;
    for (int i = 1; i <= s.n; ++i) {
        const long double vi = s.v[i].value();
        if (vi < s.va.value() || vi > s.ve.value()) continue;
        const Real w = vi + shift;
        a[i] = objectiveLog(splinevalue(s.v, s.G, s.G2, s.n, w.value()).value());
        b[i] = objectiveLog(s.E[i].value() * broadening * std::exp(D - K * w.value()));
        if (a[i].value() <= 0) a[i] = 1;
        const long double d = a[i].value() - b[i].value();
        sum = sum.value() + d * d;
    }
    return sum;
}

}  // namespace

TEST(Objective, IsTheDirectSumBitForBit)
{
    // A smeared sample shifted like a run's column, at random sigmas over the
    // whole range the simplex visits, with random fit ranges.
    const int count = 400;
    const hmmtest::Trace t = hmmtest::smearedSample(count, 14.0L, 0.025L, 25, 0.5L, 0.27L);
    auto v = std::make_unique<Mess>(), E = std::make_unique<Mess>(), G = std::make_unique<Mess>(),
         G2 = std::make_unique<Mess>();
    svxtest::fill(*v, t.v);
    svxtest::fill(*E, t.E);
    svxtest::fill(*G, t.G);
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<long double> u(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        const int lo = 1 + int(rng() % 50), hi = count - int(rng() % 50);
        Sample s{svx::MessView(v->first()),
                 svx::MessView(E->first()),
                 svx::MessView(G->first()),
                 svx::MessView(G2->first()),
                 count,
                 Real(25 + u(rng)),
                 Real(0.4L + 0.2L * u(rng)),
                 (*v)[lo],
                 (*v)[hi]};
        if (trial == 0) spline(s.v, s.G, count, kNaturalEnd, kNaturalEnd, s.G2);
        const long double sigma = trial % 10 == 0 ? 0.0L : 1.5L * u(rng) - 0.2L;
        int codeOurs = SVX_OK, codeDirect = SVX_OK;
        Real ours, direct;
        codeOurs = errorCode([&] { ours = func(s, sigma); });
        codeDirect = errorCode([&] { direct = directObjective(s, sigma); });
        ASSERT_EQ(codeOurs, codeDirect) << double(sigma);
        ASSERT_TRUE(ours.identical(direct)) << double(sigma) << ": " << ours.value() << ", directly " << direct.value();
    }
}

namespace {

// What a call ended with: the library status it would report and the text.
struct Outcome {
    int code = SVX_OK;
    std::string text;
    bool operator==(const Outcome& o) const { return code == o.code && text == o.text; }
};

Outcome outcomeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const svx::LibError& e) {
        return {e.code(), e.what()};
    } catch (const svx::RealRangeError& e) {
        return {SVX_ERR_REAL_RANGE, e.what()};
    } catch (const svx::CapacityError& e) {
        return {SVX_ERR_CAPACITY, e.what()};
    }
    return {};
}

bool sameReals(const Mess& a, const Mess& b, int n)
{
    for (int i = 1; i <= n; ++i)
        if (!a[i].identical(b[i])) return false;
    return true;
}

// Random traces of the shapes a run meets and beyond: volumes on an even or
// an uneven grid (now and then not increasing), light-scattering values over
// many decades with zeros and negative values sprinkled in, eluograms with
// zeros and negative noise, random calibration lines, fit ranges and sigmas
// from 0 to far beyond the range where the exponentials of the objective fit
// a long double (and where the shifted volume leaves the range of Real).
struct RandomTrace {
    std::unique_ptr<Mess> v = std::make_unique<Mess>(), E = std::make_unique<Mess>(), G = std::make_unique<Mess>(),
                          G2 = std::make_unique<Mess>();
    int n = 0;
    bool increasing = true;
    Real D, K, va, ve;

    explicit RandomTrace(std::mt19937_64& rng)
    {
        std::uniform_real_distribution<long double> u(0, 1);
        n = rng() % 8 == 0 ? 2 + int(rng() % 4) : 10 + int(rng() % 600);
        const bool even = rng() % 2 == 0;
        const long double dv = 0.001L + 0.1L * u(rng);
        long double x = 5 + 20 * u(rng);
        const long double lg0 = 1 + 6 * u(rng), slope = 0.05L + 0.5L * u(rng);
        const bool sprinkle = rng() % 3 == 0;
        increasing = rng() % 12 != 0;
        for (int i = 1; i <= n; ++i) {
            (*v)[i] = x;
            x += even ? dv : dv * (0.05L + 2 * u(rng));
            if (!increasing && rng() % 7 == 0) x -= 2 * dv * u(rng);
            long double g = std::pow(10.0L, lg0 - slope * (x - 5)) * (1 + 0.01L * (u(rng) - 0.5L));
            long double e = std::exp(-(i - n / 2.0L) * (i - n / 2.0L) / (0.1L * n * n + 1)) + 1e-3L * (u(rng) - 0.3L);
            if (sprinkle && rng() % 9 == 0) g = rng() % 2 ? 0 : -g;
            if (sprinkle && rng() % 9 == 0) e = rng() % 2 ? 0 : -e;
            (*G)[i] = g;
            (*E)[i] = e;
        }
        if (increasing && n >= 2)
            hmmref::spline(svx::MessView(v->first()), svx::MessView(G->first()), n, kNaturalEnd, kNaturalEnd,
                           svx::MessView(G2->first()));
        else
            for (int i = 1; i <= n; ++i) (*G2)[i] = (u(rng) - 0.5L) * 1e3L;
        D = 15 + 20 * u(rng);
        K = 0.3L + 1.7L * u(rng);
        const int lo = 1 + int(rng() % std::uint64_t(std::max(1, n / 4)));
        const int hi = n - int(rng() % std::uint64_t(std::max(1, n / 4)));
        va = (*v)[lo];
        ve = (*v)[std::max(lo, hi)];
    }

    Sample sample(Mess& e) const
    {
        return Sample{svx::MessView(v->first()),
                      svx::MessView(e.first()),
                      svx::MessView(G->first()),
                      svx::MessView(G2->first()),
                      n,
                      D,
                      K,
                      va,
                      ve};
    }
};

long double randomSigma(std::mt19937_64& rng)
{
    std::uniform_real_distribution<long double> u(0, 1);
    switch (rng() % 8) {
    case 0: return 0;
    case 1: return -u(rng);
    case 2: return 1 + 60 * u(rng);       // spread and shift beyond the fast range
    case 3: return 1e19L * (1 + u(rng));  // shift beyond the range of Real
    case 4: return 1e-12L * u(rng);
    default: return 0.8L * u(rng);
    }
}

}  // namespace

TEST(Reference, ObjectiveAndCorrectionAreTheFormerOnesBitForBit)
{
    std::mt19937_64 rng(2027);
    int failures = 0, compared = 0;
    for (int trial = 0; trial < 160; ++trial) {
        const RandomTrace t(rng);
        auto E = std::make_unique<Mess>(*t.E);
        const Sample s = t.sample(*E);
        const svx::hmm::PreparedSample p = prepareSample(s);
        for (int k = 0; k < 8; ++k) {
            const long double sigma = randomSigma(rng);
            Real ours, former;
            const Outcome o = outcomeOf([&] { ours = func(p, sigma); });
            const Outcome f = outcomeOf([&] { former = hmmref::func(s, sigma); });
            ASSERT_EQ(o, f) << trial << " sigma " << double(sigma) << ": " << o.text << " / " << f.text;
            ASSERT_TRUE(ours.identical(former)) << trial << " sigma " << double(sigma) << ": " << double(ours.value())
                                                << " / " << double(former.value());
            failures += o.code != SVX_OK;
            ++compared;
            // Single terms, where a term one Real off shows in the sum.
            for (int w = 0; w < 12; ++w) {
                const long i = 1 + long(rng() % std::uint64_t(t.n));
                svx::hmm::PreparedSample p1 = p;
                Sample s1 = s;
                p1.va = p1.ve = (*t.v)[i].value();
                s1.va = s1.ve = (*t.v)[i];
                const Outcome o1 = outcomeOf([&] { ours = func(p1, sigma); });
                const Outcome f1 = outcomeOf([&] { former = hmmref::func(s1, sigma); });
                ASSERT_EQ(o1, f1) << trial << " sigma " << double(sigma) << " point " << i;
                ASSERT_TRUE(ours.identical(former)) << trial << " sigma " << double(sigma) << " point " << i;
            }
        }
        // The correction factors, and how far they were filled when a value
        // had no Real form.
        const long double sigma = randomSigma(rng);
        auto fOurs = std::make_unique<Mess>(*t.E), fFormer = std::make_unique<Mess>(*t.E);
        const Outcome o = outcomeOf([&] { extrapolate_sample(p, sigma, svx::MessView(fOurs->first())); });
        const Outcome f = outcomeOf([&] { hmmref::extrapolate_sample(s, sigma, svx::MessView(fFormer->first())); });
        ASSERT_EQ(o, f) << trial << " sigma " << double(sigma) << ": " << o.text << " / " << f.text;
        ASSERT_TRUE(sameReals(*fOurs, *fFormer, t.n)) << trial << " sigma " << double(sigma);
    }
    // Both ends were met: runs that succeed and runs that fail.
    EXPECT_GT(failures, 0);
    EXPECT_GT(compared - failures, compared / 2);
}

TEST(Reference, ObjectiveOfARunIsTheFormerOneBitForBitAtEverySigma)
{
    // A smeared sample as a run sees it, at sigmas densely over the range
    // the simplex visits: nearly every term takes the fast ways here.
    const int count = 1000, n = count - 16;
    const hmmtest::Trace t = hmmtest::smearedSample(count, 14.0L, 0.01L, 29.5L, 1.05L, 0.35L);
    auto v = std::make_unique<Mess>(), E = std::make_unique<Mess>(), G = std::make_unique<Mess>(),
         G2 = std::make_unique<Mess>();
    svxtest::fill(*v, t.v);
    svxtest::fill(*E, t.E);
    svxtest::fill(*G, t.G);
    const Sample s{svx::MessView(v->first()),
                   svx::MessView(E->first()),
                   svx::MessView(G->first()),
                   svx::MessView(G2->first()),
                   n,
                   Real(29.5L),
                   Real(1.05L),
                   (*v)[1],
                   (*v)[n]};
    spline(s.v, s.G, n, kNaturalEnd, kNaturalEnd, s.G2);
    const svx::hmm::PreparedSample p = prepareSample(s);
    for (int k = 0; k <= 60; ++k) {
        const long double sigma = 0.01L * k;
        Real ours, former;
        const Outcome o = outcomeOf([&] { ours = func(p, sigma); });
        const Outcome f = outcomeOf([&] { former = hmmref::func(s, sigma); });
        ASSERT_EQ(o, f) << double(sigma) << ": " << o.text << " / " << f.text;
        ASSERT_TRUE(ours.identical(former)) << double(sigma);
    }
    auto fOurs = std::make_unique<Mess>(*E), fFormer = std::make_unique<Mess>(*E);
    extrapolate_sample(p, 0.35L, svx::MessView(fOurs->first()));
    hmmref::extrapolate_sample(s, 0.35L, svx::MessView(fFormer->first()));
    EXPECT_TRUE(sameReals(*fOurs, *fFormer, n));
}

TEST(Reference, SplineIsTheFormerOneBitForBit)
{
    std::mt19937_64 rng(3141);
    std::uniform_real_distribution<long double> u(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        RandomTrace t(rng);
        if (!t.increasing) continue;
        // Natural or clamped ends; now and then values so large that a
        // quantity of the solve has no Real form.
        const long double yp1 = rng() % 2 ? kNaturalEnd : 1e3L * (u(rng) - 0.5L);
        const long double ypn = rng() % 2 ? kNaturalEnd : 1e3L * (u(rng) - 0.5L);
        if (rng() % 10 == 0)
            for (int i = 1; i <= t.n; ++i) (*t.G)[i] = (i % 2 ? 1 : -1) * 1e37L * (1 + u(rng));
        auto ours = std::make_unique<Mess>(), former = std::make_unique<Mess>();
        for (int i = 1; i <= t.n; ++i) (*ours)[i] = (*former)[i] = u(rng);
        const svx::MessView x(t.v->first()), y(t.G->first());
        const Outcome o = outcomeOf([&] { spline(x, y, t.n, yp1, ypn, svx::MessView(ours->first())); });
        const Outcome f = outcomeOf([&] { hmmref::spline(x, y, t.n, yp1, ypn, svx::MessView(former->first())); });
        ASSERT_EQ(o, f) << trial << ": " << o.text << " / " << f.text;
        ASSERT_TRUE(sameReals(*ours, *former, t.n)) << trial;
    }
}

TEST(Reference, SplineValueIsTheBisectionsAtAnyPoint)
{
    // Points in rising order (the walk), in random order (the bisection
    // after a step back) and beyond both ends.
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<long double> u(0, 1);
    for (int trial = 0; trial < 60; ++trial) {
        RandomTrace t(rng);
        auto E = std::make_unique<Mess>(*t.E);
        const Sample s = t.sample(*E);
        const svx::hmm::PreparedSample p = prepareSample(s);
        const long double lo = (*t.v)[1].value(), hi = (*t.v)[t.n].value();
        int klo = 0;
        for (int k = 0; k < 300; ++k) {
            const long double at =
                k < 150 ? lo - 0.1L + (hi - lo + 0.2L) * k / 150 : lo - 0.1L + (hi - lo + 0.2L) * u(rng);
            const double x = Real(at).asDouble();
            double ours = 0;
            Real former;
            const Outcome o = outcomeOf([&] { ours = splineValue(p, x, klo); });
            const Outcome f = outcomeOf([&] { former = hmmref::splinevalue(s.v, s.G, s.G2, s.n, x); });
            ASSERT_EQ(o, f) << trial << " at " << x;
            ASSERT_EQ(ours, former.asDouble()) << trial << " at " << x;
        }
    }
}

namespace {

// True when v lies within about one part in 2^52 of the midpoint between two
// neighbouring Reals, where a value computed another way with an error of
// that size could round to the other Real.
bool nearMidpoint(long double v)
{
    std::uint64_t bits;
    const double d = static_cast<double>(v);
    std::memcpy(&bits, &d, sizeof bits);
    const int rem = int(bits & 0x1FFF);
    return rem >= 0x1000 - 1 && rem <= 0x1000 + 1;
}

// A Real near 10^(1..6) whose image under f lies near a midpoint.
template <class F>
Real hardReal(std::mt19937_64& rng, F f)
{
    std::uniform_real_distribution<long double> u(0, 1);
    for (;;) {
        const Real g = std::pow(10.0L, 1 + 5 * u(rng));
        if (nearMidpoint(f(g.value()))) return g;
    }
}

}  // namespace

TEST(Reference, TermsNearTheMidpointBetweenTwoRealsAreTheFormerOnes)
{
    // At sigma = 0 every shifted volume is a node, where the spline takes the
    // node's value, and the broadening is 1: the light-scattering values and
    // the eluogram are chosen so that every logarithm of the objective, or
    // every correction factor, lies next to a midpoint between two Reals,
    // where only the right margins keep the fast ways from the wrong Real.
    std::mt19937_64 rng(8128);
    const int n = 300;
    const long double D = 25, K = 0.5L;
    for (const bool factors : {false, true}) {
        auto v = std::make_unique<Mess>(), E = std::make_unique<Mess>(), G = std::make_unique<Mess>(),
             G2 = std::make_unique<Mess>();
        for (int i = 1; i <= n; ++i) {
            const long double vi = Real(10 + 0.02L * i).value();
            (*v)[i] = vi;
            const long double e = std::exp(D - K * vi);
            (*G)[i] = factors ? hardReal(rng, [&](long double g) { return g / (e * 1.0L); })
                              : hardReal(rng, [](long double g) { return objectiveLog(g); });
            (*E)[i] = hardReal(rng, [&](long double x) { return objectiveLog(x * 1.0L * e); });
        }
        const Sample s{svx::MessView(v->first()),
                       svx::MessView(E->first()),
                       svx::MessView(G->first()),
                       svx::MessView(G2->first()),
                       n,
                       Real(D),
                       Real(K),
                       (*v)[1],
                       (*v)[n]};
        spline(s.v, s.G, n, kNaturalEnd, kNaturalEnd, s.G2);
        const svx::hmm::PreparedSample p = prepareSample(s);
        EXPECT_TRUE(func(p, 0).identical(hmmref::func(s, 0))) << factors;
        // Every term alone, where one Real off shows in the sum.
        for (int i = 1; i <= n; ++i) {
            svx::hmm::PreparedSample p1 = p;
            Sample s1 = s;
            p1.va = p1.ve = (*v)[i].value();
            s1.va = s1.ve = (*v)[i];
            ASSERT_TRUE(func(p1, 0).identical(hmmref::func(s1, 0))) << factors << " point " << i;
        }
        auto fOurs = std::make_unique<Mess>(), fFormer = std::make_unique<Mess>();
        extrapolate_sample(p, 0, svx::MessView(fOurs->first()));
        hmmref::extrapolate_sample(s, 0, svx::MessView(fFormer->first()));
        EXPECT_TRUE(sameReals(*fOurs, *fFormer, n)) << factors;
    }
}

TEST(Reference, SplineValuesNearTheMidpointBetweenTwoRealsAreTheFormerOnes)
{
    // Points inside the intervals where the cubic in long double, or one of
    // its weights, lies next to a midpoint between two Reals.
    std::mt19937_64 rng(6174);
    std::uniform_real_distribution<long double> u(0, 1);
    RandomTrace t(rng);
    while (!t.increasing || t.n < 50) t = RandomTrace(rng);
    auto E = std::make_unique<Mess>(*t.E);
    const Sample s = t.sample(*E);
    const svx::hmm::PreparedSample p = prepareSample(s);
    int found = 0;
    for (int tries = 0; found < 400 && tries < 20000000; ++tries) {
        const int k = 1 + int(rng() % std::uint64_t(t.n - 1));
        const long double xk = s.v[k].value(), xk1 = s.v[k + 1].value();
        const Real x = xk + (xk1 - xk) * u(rng);
        const Real h = xk1 - xk;
        const long double A = Real((xk1 - x.value()) / h.value()).value(),
                          B = Real((x.value() - xk) / h.value()).value();
        const long double cubic = A * s.G[k].value() + B * s.G[k + 1].value() +
                                  ((A * A * A - A) * s.G2[k].value() + (B * B * B - B) * s.G2[k + 1].value()) *
                                      (h.value() * h.value()) / 6.0L;
        // Near a midpoint: the cubic, or one of the weights.
        if (!nearMidpoint(cubic) && !nearMidpoint((xk1 - x.value()) / h.value()) &&
            !nearMidpoint((x.value() - xk) / h.value()))
            continue;
        ++found;
        int klo = 0;
        const Real former = hmmref::splinevalue(s.v, s.G, s.G2, s.n, x.value());
        ASSERT_EQ(splineValue(p, x.asDouble(), klo), former.asDouble()) << x.value();
    }
    EXPECT_EQ(found, 400);
}

TEST(Reference, ShiftedVolumesNearTheMidpointBetweenTwoRealsAreTheFormerOnes)
{
    // Single terms at sigmas where the shifted volume v + K sigma^2 lies next
    // to a midpoint between two Reals.
    std::mt19937_64 rng(1729);
    std::uniform_real_distribution<long double> u(0, 1);
    RandomTrace t(rng);
    while (!t.increasing || t.n < 100) t = RandomTrace(rng);
    auto E = std::make_unique<Mess>(*t.E);
    Sample s = t.sample(*E);
    svx::hmm::PreparedSample p = prepareSample(s);
    const long double K = s.K.value();
    for (int k = 0; k < 200; ++k) {
        const long i = 1 + long(rng() % std::uint64_t(t.n - 10));
        long double sigma = 0;
        do sigma = 0.5L * u(rng);
        while (!nearMidpoint((*t.v)[i].value() + K * sigma * sigma));
        p.va = p.ve = (*t.v)[i].value();
        s.va = s.ve = (*t.v)[i];
        Real ours, former;
        const Outcome o = outcomeOf([&] { ours = func(p, sigma); });
        const Outcome f = outcomeOf([&] { former = hmmref::func(s, sigma); });
        ASSERT_EQ(o, f) << i << " sigma " << double(sigma);
        ASSERT_TRUE(ours.identical(former)) << i << " sigma " << double(sigma);
    }
}

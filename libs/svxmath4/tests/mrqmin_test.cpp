// MRQMIN through its C interface on synthetic Gaussian peaks with known
// parameters.  Curvature, gradient and chi-squared are recomputed here in
// long double from the model as documented in svxmath4.h.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "libs/svxmath4/svxmath4.h"
#include "tests/support/testsupport.h"

namespace {

using Mat6 = std::array<Real, 36>;

struct Data {
    std::vector<Real> x, y, sigma;
    int16_t count() const { return int16_t(x.size()); }
};

// y = a exp(-2 ((x - c) / w)^2) + optional noise, on n points over [lo, hi].
Data peak(int n, long double a, long double c, long double w, long double lo = 0, long double hi = 10,
          long double noise = 0, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> nd(0, 1);
    Data d;
    for (int i = 0; i < n; ++i) {
        const long double x = lo + (hi - lo) * i / (n - 1);
        const long double u = (x - c) / w;
        d.x.push_back(x);
        d.y.push_back(a * std::exp(-2 * u * u) + noise * nd(rng));
        d.sigma.push_back(noise > 0 ? noise : 1.0L);
    }
    return d;
}

struct Fit {
    std::array<Real, 6> params{};
    std::array<int16_t, 6> order{};
    Mat6 covariance{}, curvature{};
    Real chiSquared = 0, lambda = -1;
    int16_t paramCount = 3, fitCount = 3;

    int call(Data& d)
    {
        MRQMIN(d.x.data(), d.y.data(), d.sigma.data(), d.count(), params.data(), paramCount, order.data(), fitCount,
               covariance.data(), curvature.data(), &chiSquared, &lambda);
        return SVXMATH4_LASTERROR();
    }
    long double cov(int j, int k) const { return covariance[(j - 1) * 6 + (k - 1)].value(); }
    long double curv(int j, int k) const { return curvature[(j - 1) * 6 + (k - 1)].value(); }
    long double p(int j) const { return params[j - 1].value(); }
};

Fit start(long double a, long double c, long double w, std::initializer_list<int16_t> order = {1, 2, 3})
{
    Fit f;
    f.params[0] = a;
    f.params[1] = c;
    f.params[2] = w;
    f.fitCount = int16_t(order.size());
    int i = 0;
    for (int16_t o : order) f.order[i++] = o;
    return f;
}

// Curvature (in parameter numbering), gradient and chi-squared of the
// documented model and derivatives.
struct Reference {
    long double alpha[7][7] = {};
    long double beta[7] = {};
    long double chi = 0;
};

Reference reference(const Data& d, long double a, long double c, long double w)
{
    Reference r;
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        const long double u = (d.x[i].value() - c) / w, e = std::exp(-2 * u * u);
        const long double D[4] = {0, e, 2 * a * e * u / w, 2 * a * e * u * u / w};
        const long double s = d.sigma[i].value(), res = d.y[i].value() - a * e;
        for (int j = 1; j <= 3; ++j) {
            for (int k = 1; k <= 3; ++k) r.alpha[j][k] += D[j] * D[k] / (s * s);
            r.beta[j] += res * D[j] / (s * s);
        }
        r.chi += res * res / (s * s);
    }
    return r;
}

bool sameBytes(const Fit& a, const Fit& b)
{
    return std::memcmp(a.params.data(), b.params.data(), sizeof a.params) == 0 && a.order == b.order &&
           std::memcmp(a.covariance.data(), b.covariance.data(), sizeof a.covariance) == 0 &&
           std::memcmp(a.curvature.data(), b.curvature.data(), sizeof a.curvature) == 0 &&
           a.chiSquared.identical(b.chiSquared) && a.lambda.identical(b.lambda);
}

TEST(Mrqmin, InitialCallReturnsChiSquaredAndCovarianceAtTheStart)
{
    Data d = peak(80, 5, 4.2L, 1.3L, 0, 10, 0.05L, 3);
    Fit f = start(4.5L, 4.0L, 1.5L);
    ASSERT_EQ(f.call(d), SVX_OK) << SVXMATH4_LASTERRORTEXT();
    EXPECT_EQ(f.lambda.value(), 0.0L);
    EXPECT_EQ(f.p(1), Real(4.5L).value());
    EXPECT_EQ(f.p(2), Real(4.0L).value());
    EXPECT_EQ(f.p(3), Real(1.5L).value());
    const Reference r = reference(d, 4.5L, 4.0L, 1.5L);
    EXPECT_NEAR_REL(f.chiSquared.value(), r.chi, 1e-9L);
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(f.curv(j, k), r.alpha[j][k], 1e-9L * std::fabs(r.alpha[j][j]) + 1e-9L);
            // covariance is the inverse of the curvature
            long double e = 0;
            for (int l = 1; l <= 3; ++l) e += r.alpha[j][l] * f.cov(l, k);
            EXPECT_NEAR(e, j == k ? 1.0L : 0.0L, 1e-8L);
        }
    EXPECT_EQ((std::array<int16_t, 6>{1, 2, 3, 0, 0, 0}), f.order);
}

TEST(Mrqmin, IterationsFollowTheLambdaRuleAndReachTheTrueParameters)
{
    // Noise-free data: the least-squares parameters are the true ones.
    Data d = peak(100, 8, 5.0L, 1.2L);
    Fit f = start(6, 4.6L, 1.5L);
    ASSERT_EQ(f.call(d), SVX_OK);
    long double previous = f.chiSquared.value();
    f.lambda = 0.001L;
    int taken = 0, refused = 0;
    for (int it = 0; it < 400; ++it) {
        const Fit before = f;
        ASSERT_EQ(f.call(d), SVX_OK) << it;
        if (f.chiSquared.value() < previous) {
            ++taken;
            EXPECT_NEAR_REL(f.lambda.value(), before.lambda.value() * 0.1L, 1e-11L);
            // chi-squared reported is the one of the new parameters
            EXPECT_NEAR_REL(f.chiSquared.value(), reference(d, f.p(1), f.p(2), f.p(3)).chi, 1e-6L);
        } else {
            ++refused;
            EXPECT_NEAR_REL(f.lambda.value(), before.lambda.value() * 10, 1e-11L);
            EXPECT_EQ(f.chiSquared.value(), previous);
            EXPECT_TRUE(std::memcmp(f.params.data(), before.params.data(), sizeof f.params) == 0);
        }
        previous = f.chiSquared.value();
    }
    EXPECT_GT(taken, 100);
    EXPECT_GT(refused, 0);
    // The halved derivatives for centre and width make the convergence
    // linear: from 8 %..25 % off to well below 1 % in 400 calls.
    EXPECT_NEAR_REL(f.p(1), 8.0L, 1e-3L);
    EXPECT_NEAR_REL(f.p(2), 5.0L, 5e-3L);
    EXPECT_NEAR_REL(f.p(3), 1.2L, 5e-3L);
    EXPECT_LT(f.chiSquared.value(), 1e-3L * reference(d, 6, 4.6L, 1.5L).chi);

    // The last call with lambda = 0 gives the covariance of the final
    // parameters: the inverse of their curvature.
    f.lambda = 0;
    ASSERT_EQ(f.call(d), SVX_OK);
    const Reference r = reference(d, f.p(1), f.p(2), f.p(3));
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) {
            long double e = 0;
            for (int l = 1; l <= 3; ++l) e += r.alpha[j][l] * f.cov(l, k);
            EXPECT_NEAR(e, j == k ? 1.0L : 0.0L, 1e-6L);
        }
}

long double det3(const long double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TEST(Mrqmin, AStepSolvesTheDampedNormalEquations)
{
    // (alpha + lambda diag(alpha)) delta = beta, solved here by Cramer's rule.
    for (long double lambda : {0.5L, 1.0L, 4.0L}) {
        SCOPED_TRACE(static_cast<double>(lambda));
        Data d = peak(90, 5, 5, 1.5L, 0, 10, 0.03L, 4);
        Fit f = start(4.6L, 5.3L, 1.35L);
        ASSERT_EQ(f.call(d), SVX_OK);
        const Reference r = reference(d, f.p(1), f.p(2), f.p(3));
        long double a[3][3];
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) a[j][k] = r.alpha[j + 1][k + 1] * (j == k ? 1 + lambda : 1);
        const long double det = det3(a);
        long double delta[3];
        for (int c = 0; c < 3; ++c) {
            long double m[3][3];
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) m[j][k] = k == c ? r.beta[j + 1] : a[j][k];
            delta[c] = det3(m) / det;
        }
        const Fit before = f;
        f.lambda = lambda;
        ASSERT_EQ(f.call(d), SVX_OK);
        ASSERT_TRUE(svxtest::near_rel(f.lambda.value(), 0.1L * lambda, 1e-11L));  // the step was taken
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR_REL(f.p(j) - before.p(j), delta[j - 1], 1e-7L) << j;
    }
}

TEST(Mrqmin, AWorseStepRaisesLambdaAndKeepsTheParameters)
{
    Data d = peak(60, 3, 5, 1);
    Fit f = start(2.8L, 5.1L, 0.95L);
    ASSERT_EQ(f.call(d), SVX_OK);
    const long double chi0 = f.chiSquared.value();
    // A curvature a million times too small makes the step far too long.
    for (Real& c : f.curvature) c = c.value() * 1e-6L;
    f.lambda = 1e-6L;
    const Fit before = f;
    ASSERT_EQ(f.call(d), SVX_OK);
    EXPECT_NEAR_REL(f.lambda.value(), 1e-5L, 1e-11L);
    EXPECT_EQ(f.chiSquared.value(), chi0);
    EXPECT_TRUE(std::memcmp(f.params.data(), before.params.data(), sizeof f.params) == 0);
    EXPECT_TRUE(std::memcmp(f.curvature.data(), before.curvature.data(), sizeof f.curvature) == 0);
}

TEST(Mrqmin, OrderIsCompletedAndCovarianceSpreadToIt)
{
    // Fit parameter 3 and 1, keep the centre fixed; a fourth parameter that
    // does not enter the model rides along.
    Data d = peak(70, 4, 5, 1.4L, 0, 10, 0.02L, 8);
    Fit f = start(3.7L, 5.0L, 1.3L, {3, 1});
    f.paramCount = 4;
    f.params[3] = 42;
    ASSERT_EQ(f.call(d), SVX_OK) << SVXMATH4_LASTERRORTEXT();
    EXPECT_EQ((std::array<int16_t, 6>{3, 1, 2, 4, 0, 0}), f.order);
    // Curvature in fitted order: [1] = parameter 3, [2] = parameter 1.
    const Reference r = reference(d, 3.7L, 5.0L, 1.3L);
    EXPECT_NEAR_REL(f.curv(1, 1), r.alpha[3][3], 1e-9L);
    EXPECT_NEAR_REL(f.curv(1, 2), r.alpha[3][1], 1e-9L);
    EXPECT_NEAR_REL(f.curv(2, 2), r.alpha[1][1], 1e-9L);
    // Covariance at the parameter positions: inverse of the 2 x 2 block.
    const long double a = r.alpha[1][1], b = r.alpha[1][3], c = r.alpha[3][3], det = a * c - b * b;
    EXPECT_NEAR_REL(f.cov(1, 1), c / det, 1e-8L);
    EXPECT_NEAR_REL(f.cov(3, 3), a / det, 1e-8L);
    EXPECT_NEAR_REL(f.cov(1, 3), -b / det, 1e-8L);
    EXPECT_NEAR_REL(f.cov(3, 1), -b / det, 1e-8L);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(f.cov(2, k), 0.0L);
        EXPECT_EQ(f.cov(k, 2), 0.0L);
        EXPECT_EQ(f.cov(4, k), 0.0L);
        EXPECT_EQ(f.cov(k, 4), 0.0L);
    }
    // Steps move parameters 1 and 3 only.
    f.lambda = 0.01L;
    for (int it = 0; it < 300; ++it) ASSERT_EQ(f.call(d), SVX_OK);
    EXPECT_EQ(f.p(2), Real(5.0L).value());
    EXPECT_EQ(f.p(4), 42.0L);
    // Both fitted parameters come much closer to the peak's (3.7 and 1.3 at the start).
    EXPECT_LT(std::fabs(f.p(1) - 4.0L), 0.25L * 0.3L);
    EXPECT_LT(std::fabs(f.p(3) - 1.4L), 0.25L * 0.1L);
}

TEST(Mrqmin, RefusedCallsChangeNothing)
{
    Data d = peak(30, 2, 5, 1);
    struct Case {
        const char* what;
        std::initializer_list<int16_t> order;
        int16_t paramCount;
        int code;
    };
    const Case cases[] = {
        {"parameter named twice", {1, 1}, 3, SVX_ERR_ARGUMENT},
        {"parameter twice among three", {2, 3, 2}, 3, SVX_ERR_ARGUMENT},
        {"parameter outside the count", {1, 5}, 3, SVX_ERR_ARGUMENT},
        {"full order with an outsider", {1, 2, 3, 4, 5, 9}, 6, SVX_ERR_ARGUMENT},
        {"paramCount too large", {1, 2}, 7, SVX_ERR_ARGUMENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fit f = start(2, 5, 1, c.order);
        f.paramCount = c.paramCount;
        f.chiSquared = 123;
        for (int i = 0; i < 36; ++i) f.covariance[i] = f.curvature[i] = 7;
        const Fit before = f;
        EXPECT_EQ(f.call(d), c.code);
        EXPECT_STRNE(SVXMATH4_LASTERRORTEXT(), "");
        EXPECT_TRUE(sameBytes(f, before));
    }
}

TEST(Mrqmin, ZeroSigmaAndZeroWidthAreRefused)
{
    Data d = peak(30, 2, 5, 1);
    d.sigma[17] = 0;
    Fit f = start(2, 5, 1);
    Fit before = f;
    EXPECT_EQ(f.call(d), SVX_ERR_ZERO_DIVISOR);
    EXPECT_TRUE(sameBytes(f, before));

    Data good = peak(30, 2, 5, 1);
    Fit g = start(2, 5, 0);
    before = g;
    EXPECT_EQ(g.call(good), SVX_ERR_ZERO_DIVISOR);
    EXPECT_TRUE(sameBytes(g, before));
}

TEST(Mrqmin, ARefusedCallLeavesTheFitUnderWay)
{
    Data d = peak(50, 6, 5, 1.1L);
    Fit f = start(5.5L, 5.2L, 1.0L);
    ASSERT_EQ(f.call(d), SVX_OK);
    f.lambda = 0.001L;
    ASSERT_EQ(f.call(d), SVX_OK);
    // A refused initial call of another fit in between...
    Fit other = start(1, 1, 1, {2, 2});
    EXPECT_EQ(other.call(d), SVX_ERR_ARGUMENT);
    // ...and a later call with other counts are refused; the fit goes on.
    Fit wrong = f;
    wrong.fitCount = 2;
    EXPECT_EQ(wrong.call(d), SVX_ERR_ARGUMENT);
    const long double chi = f.chiSquared.value();
    for (int it = 0; it < 20; ++it) ASSERT_EQ(f.call(d), SVX_OK);
    EXPECT_LT(f.chiSquared.value(), chi);
}

TEST(Mrqmin, LaterCallWithoutAnInitialCallIsRefused)
{
    // The fit is kept per thread: a new thread has none under way.
    int code = -1;
    bool unchanged = false;
    std::thread t([&] {
        Data d = peak(30, 2, 5, 1);
        Fit f = start(2, 5, 1);
        f.lambda = 0.01L;
        const Fit before = f;
        code = f.call(d);
        unchanged = sameBytes(f, before);
    });
    t.join();
    EXPECT_EQ(code, SVX_ERR_ARGUMENT);
    EXPECT_TRUE(unchanged);
}

TEST(Mrqmin, FittingAParameterOutsideTheModelIsSingularButDefined)
{
    Data d = peak(40, 3, 5, 1);
    // The three model parameters alone, for comparison.
    Fit three = start(2.7L, 5.2L, 1.1L);
    ASSERT_EQ(three.call(d), SVX_OK);
    three.lambda = 0.001L;
    std::vector<std::array<Real, 6>> path;
    for (int it = 0; it < 30; ++it) {
        ASSERT_EQ(three.call(d), SVX_OK);
        path.push_back(three.params);
    }

    Fit f = start(2.7L, 5.2L, 1.1L, {1, 2, 3, 4});
    f.paramCount = 4;
    EXPECT_EQ(f.call(d), SVX_ERR_NUMERIC);
    EXPECT_EQ(f.lambda.value(), 0.0L);
    EXPECT_NEAR_REL(f.chiSquared.value(), reference(d, 2.7L, 5.2L, 1.1L).chi, 1e-9L);
    // The elimination stops at the zero row of parameter 4, after the three
    // model parameters are solved: the steps are those of the fit without it.
    f.lambda = 0.001L;
    for (int it = 0; it < 30; ++it) {
        EXPECT_EQ(f.call(d), SVX_ERR_NUMERIC);
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(f.p(j), path[it][j - 1].value()) << it << " " << j;
    }
    EXPECT_EQ(f.p(4), 0.0L);
    EXPECT_LT(f.chiSquared.value(), reference(d, 2.7L, 5.2L, 1.1L).chi);
}

TEST(Mrqmin, NullPointersAreRefused)
{
    Data d = peak(10, 1, 5, 1);
    Fit f = start(1, 5, 1);
    MRQMIN(d.x.data(), nullptr, d.sigma.data(), d.count(), f.params.data(), 3, f.order.data(), 3, f.covariance.data(),
           f.curvature.data(), &f.chiSquared, &f.lambda);
    EXPECT_EQ(SVXMATH4_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(f.lambda.value(), -1.0L);
}

}  // namespace

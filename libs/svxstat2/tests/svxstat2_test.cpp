// Curved baseline models: closed forms, an independent least-squares
// solution by orthogonalisation, the dispatcher and the failure outcomes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "libs/svxstat2/svxstat2.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/testsupport.h"

namespace {

using svxtest::kRealEps;

// About 9.3E-08 below ln 10, a relative difference of 4.04E-08. Keep the digits as they are: with
// the exact value here the tests would no longer describe the fits that the library computes.
constexpr long double umrech = 2.302585L;  // the library's decimal-log divisor
// Used for the way back, 10^u = e^(u * ln 10). The two constants are not interchangeable: models 1
// and 3 take logarithms with umrech and return to y with this one.
const long double ln10 = std::log(10.0L);
long double lgU(long double v) { return std::log(v) / umrech; }

// Holds the data and outputs of one regression call. The arrays live on the heap because a Mess
// has 5000 elements. The pointers are initialised from the arrays, so x, y and ab must stay
// declared before them. pab is a named member because the library takes the address of the
// caller's pointer.
struct Fit {
    std::unique_ptr<Mess> x = std::make_unique<Mess>();
    std::unique_ptr<Mess> y = std::make_unique<Mess>();
    std::unique_ptr<Mess> ab = std::make_unique<Mess>();
    PMess px = x->first(), py = y->first(), pab = ab->first();
    int n = 0;
    Real a{7}, b{7}, c{7}, res{7}, sigma{7};

    // Evaluates f at the abscissa after it has been stored as Real, so that the curve and the
    // library see the same x. The marks 999 in ab and 7 in the scalars let a test tell an output
    // that was not written from one that was set to zero. Elements beyond the new n keep what they
    // held.
    void set(const std::vector<long double>& xs, const std::function<long double(long double)>& f)
    {
        n = int(xs.size());
        for (int i = 1; i <= n; ++i) {
            (*x)[i] = Real(xs[i - 1]);
            (*y)[i] = Real(f((*x)[i].value()));
            (*ab)[i] = Real(999);
        }
        a = b = c = res = sigma = Real(7);
    }
    long double X(int i) const { return (*x)[i].value(); }
    long double Y(int i) const { return (*y)[i].value(); }
    long double A(int i) const { return (*ab)[i].value(); }
    // Goes through the dispatcher, where 4 means the quadratic and not LOG_REGRESSION_4. z, m and
    // 25 merely fill parameters that the fits do not use.
    void run(int steu)
    {
        intervall z{};
        zahlarray m{};
        NON_LINEAR_REGRESSION(px, py, &pab, Integer(n), &a, &b, &c, &res, Integer(steu), &sigma, 25, z.first(),
                              m.first());
    }
};

// Least squares by modified Gram-Schmidt on the basis functions, in long
// double: an independent route to the coefficients that minimise
// sum (Y - sum c_j phi_j(x))^2.
std::vector<long double> leastSquares(const std::vector<std::function<long double(long double)>>& basis,
                                      const std::vector<long double>& xs, const std::vector<long double>& ys)
{
    // Factors the basis matrix into orthonormal columns q and an upper triangle r, then solves r *
    // coef = q^T * ys. Example: basis 1 and t, xs 0, 1, 2 and ys 1, 3, 5 give r = [1.732 1.732; 0
    // 1.414] and qty = (5.196, 2.828), so coef[1] = 2 and coef[0] = (5.196 - 1.732 * 2) / 1.732 =
    // 1.
    const std::size_t m = basis.size(), n = xs.size();
    std::vector<std::vector<long double>> q(m, std::vector<long double>(n));
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = 0; i < n; ++i) q[j][i] = basis[j](xs[i]);
    std::vector<std::vector<long double>> r(m, std::vector<long double>(m, 0));
    for (std::size_t j = 0; j < m; ++j) {
        // The dot product is taken with column j as already reduced by the earlier columns, not
        // with the original column. This is the modified form, which loses less orthogonality to
        // rounding.
        for (std::size_t k = 0; k < j; ++k) {
            long double dot = 0;
            for (std::size_t i = 0; i < n; ++i) dot += q[k][i] * q[j][i];
            r[k][j] = dot;
            for (std::size_t i = 0; i < n; ++i) q[j][i] -= dot * q[k][i];
        }
        long double norm = 0;
        for (std::size_t i = 0; i < n; ++i) norm += q[j][i] * q[j][i];
        norm = std::sqrt(norm);
        // The norm is zero if the basis functions are linearly dependent on xs, and the division
        // below then has no meaning. Callers must supply at least as many distinct abscissae as
        // basis functions.
        r[j][j] = norm;
        for (std::size_t i = 0; i < n; ++i) q[j][i] /= norm;
    }
    std::vector<long double> qty(m, 0), coef(m, 0);
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = 0; i < n; ++i) qty[j] += q[j][i] * ys[i];
    // Back substitution from the last coefficient. The decrement sits in the condition because j
    // is unsigned and a test for j >= 0 would never end the loop.
    for (std::size_t j = m; j-- > 0;) {
        long double s = qty[j];
        for (std::size_t k = j + 1; k < m; ++k) s -= r[j][k] * coef[k];
        coef[j] = s / r[j][j];
    }
    return coef;
}

// The error code belongs to the latest library call, so this has to run before the next one. A
// mismatch is recorded but does not stop the test.
void expectOk() { EXPECT_EQ(SVXSTAT2_LASTERROR(), 0) << SVXSTAT2_LASTERRORTEXT(); }

// The common outputs against a model curve evaluated in the test: abstand,
// res and sigma as defined for every model.
void expectResiduals(const Fit& f, const std::function<long double(long double)>& yhat, long double tol)
{
    // The expected sum is built in long double from the stored x and y, not from abstand, so an
    // error in abstand cannot hide itself in res or sigma. A failed ASSERT in the loop leaves this
    // helper but not the calling test.
    long double ss = 0;
    for (int i = 1; i <= f.n; ++i) {
        const long double e = f.Y(i) - yhat(f.X(i));
        ASSERT_NEAR(f.A(i), e, tol) << "abstand[" << i << "]";
        ss += e * e;
    }
    // The first part of the tolerance grows with n and ss for the rounding after each addition.
    // The second, 4 * n * tol^2, takes over when the points lie almost on the curve and ss is
    // close to zero.
    EXPECT_NEAR(f.res.value(), ss, 8 * f.n * kRealEps * ss + f.n * tol * tol * 4) << "res";
    EXPECT_NEAR(f.sigma.value(), std::sqrt(ss), 8 * f.n * kRealEps * std::sqrt(ss) + tol * 2) << "sigma";
}

std::vector<long double> grid(int n, long double start, long double step)
{
    // Each point is computed from its index, so step errors do not add up. grid(60, 14, 0.05) runs
    // from 14.00 to 16.95; the end point start + n * step is not included.
    std::vector<long double> v;
    for (int i = 0; i < n; ++i) v.push_back(start + step * i);
    return v;
}

// ------------------------------------------------------ linearised models

TEST(LogModels, RecoverTheirCurveThroughTheLibraryLogarithm)
{
    // y built with the library's own lg (ln / 2.302585) on the model: the fit
    // returns the model's a and b, and the residuals are rounding only.
    struct Case {
        int steu;
        long double a0, b0;
        std::vector<long double> xs;
    };
    const Case cases[] = {
        {1, -1.3L, 0.021L, grid(60, 14.0L, 0.05L)},
        {2, 0.8L, -0.35L, grid(60, 14.0L, 0.05L)},
        {3, 2.1L, -1.7L, grid(80, 2.0L, 0.25L)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("steu " + std::to_string(c.steu));
        Fit f;
        const long double a0 = c.a0, b0 = c.b0;
        // Y in transformed coordinates is exactly a0 + b0*X.
        switch (c.steu) {
        // Multiplying by umrech cancels the division in the library's logarithm, so lg y comes
        // back as a0 + b0 * x. With ln 10 here, a would move by 1.3 * 4.04E-08 = 5.3E-08, more
        // than the 1E-08 allowed below.
        case 1: f.set(c.xs, [&](long double x) { return std::exp((a0 + b0 * x) * umrech); }); break;
        case 2: f.set(c.xs, [&](long double x) { return a0 + b0 * lgU(x); }); break;
        default: f.set(c.xs, [&](long double x) { return std::exp((a0 + b0 * lgU(x)) * umrech); }); break;
        }
        f.run(c.steu);
        expectOk();
        EXPECT_NEAR(f.a.value(), a0, 1e-8L);
        EXPECT_NEAR(f.b.value(), b0, 1e-8L);
        EXPECT_EQ(f.c.value(), 7.0L) << "c untouched for models 1 to 3";
    }
}

TEST(LogModels, UseTheDecimalConstantNotTheExactLn10)
{
    // y = 10^(a0 + b0 x) exactly: with lg = ln / 2.302585 the transformed
    // ordinates are scaled by ln 10 / 2.302585, and so are a and b; yhat is
    // then 10^(that), slightly away from y.
    const long double a0 = 0.5L, b0 = 0.03L, s = ln10 / umrech;
    Fit f;
    f.set(grid(50, 10.0L, 0.2L), [&](long double x) { return std::pow(10.0L, a0 + b0 * x); });
    LOG_REGRESSION_1(f.px, f.py, &f.pab, Integer(f.n), &f.a, &f.b, &f.res, &f.sigma);
    expectOk();
    // s is 1 + 4.04E-08, so a is expected at 0.5000000202. That is 2.0E-08 away from a0: far
    // outside this tolerance and above the 1E-08 that the later check demands.
    EXPECT_NEAR(f.a.value(), a0 * s, 1e-10L);
    EXPECT_NEAR(f.b.value(), b0 * s, 1e-11L);
    EXPECT_GT(std::fabs(f.a.value() - a0), 1e-8L) << "the exact ln 10 would give a0 itself";
    const long double a = f.a.value(), b = f.b.value();
    // The residuals do not vanish, because the logarithm and the power use different constants. At
    // x = 10, y is 6.3096 and the fitted exponent is 0.8 * s, which puts yhat about 4.7E-07 above
    // y. The tolerance of 1E-11 resolves this.
    expectResiduals(
        f, [&](long double x) { return std::exp((a + b * x) * ln10); }, 1e-12L * 10);
}

TEST(LogModels, AgreeWithOrthogonalLeastSquaresOnNoisyBaselines)
{
    // The fixed seed makes the noise repeatable. One generator serves the three models in turn, so
    // changing their order or the number of points changes the data of the later ones.
    std::mt19937 rng(21);
    std::normal_distribution<double> g(0, 1);
    for (int steu = 1; steu <= 3; ++steu) {
        SCOPED_TRACE("steu " + std::to_string(steu));
        const auto xs = grid(300, 15.0L, 0.05L);
        Fit f;
        // The curve belongs to none of the three models, so the minimum is a real compromise
        // between the points. It starts near 0.058 with noise of 1E-04, which keeps y positive for
        // the logarithms of models 1 and 3.
        f.set(xs, [&](long double x) { return 0.05L + 0.002L * std::sqrt(x) + 1e-4L * g(rng); });
        f.run(steu);
        expectOk();
        std::vector<long double> X, Y;
        // Repeats the transformation of each model: model 1 takes the logarithm of y, model 2 that
        // of x, model 3 both. The reference then minimises the squares in these coordinates, as
        // the library does, and not those of y itself.
        for (int i = 1; i <= f.n; ++i) {
            X.push_back(steu == 1 ? f.X(i) : lgU(f.X(i)));
            Y.push_back(steu == 2 ? f.Y(i) : lgU(f.Y(i)));
        }
        const auto coef = leastSquares({[](long double) { return 1.0L; }, [](long double t) { return t; }}, X, Y);
        // Sums rounded to Real over 300 points, normal equations with
        // cond ~ 1e4 (x in 15..30): 1e-7 relative is far below any
        // formula fault and above the rounding.
        EXPECT_NEAR(f.a.value(), coef[0], 1e-7L * (1 + std::fabs(coef[0])));
        EXPECT_NEAR(f.b.value(), coef[1], 1e-7L * (1 + std::fabs(coef[1])) * 10);
        // The curve uses the library's own coefficients rather than coef, so the tight residual
        // check does not depend on how closely the two solutions agree.
        const long double a = f.a.value(), b = f.b.value();
        std::function<long double(long double)> yhat;
        if (steu == 1) yhat = [=](long double x) { return std::exp((a + b * x) * ln10); };
        if (steu == 2) yhat = [=](long double x) { return a + b * lgU(x); };
        if (steu == 3) yhat = [=](long double x) { return std::exp((a + b * lgU(x)) * ln10); };
        expectResiduals(f, yhat, 4 * kRealEps * 0.1L);
    }
}

TEST(LogModels, FourthModelKeepsTheFitAndMeasuresAPowerCurve)
{
    Fit f;
    f.set(grid(40, 1.0L, 0.1L), [](long double x) { return 2.0L * std::pow(1.3L, x); });
    Fit g;
    g.set(grid(40, 1.0L, 0.1L), [](long double x) { return 2.0L * std::pow(1.3L, x); });
    LOG_REGRESSION_1(f.px, f.py, &f.pab, Integer(f.n), &f.a, &f.b, &f.res, &f.sigma);
    LOG_REGRESSION_4(g.px, g.py, &g.pab, Integer(g.n), &g.a, &g.b, &g.res, &g.sigma);
    // This sees the outcome of the LOG_REGRESSION_4 call alone; the first fit is covered by the
    // comparison of a and b that follows.
    expectOk();
    EXPECT_TRUE(f.a.identical(g.a));
    EXPECT_TRUE(f.b.identical(g.b));
    const long double a = g.a.value(), b = g.b.value();
    // The curve below takes ln b, so the test stops here if b is not positive.
    ASSERT_GT(b, 0);
    expectResiduals(
        g, [&](long double x) { return a * std::exp(x * std::log(b)); }, 1e-11L);
    // The fit returns logarithms, a = lg 2 = 0.301 and b = lg 1.3 = 0.114, and model 4 puts them
    // into a * b^x unchanged. At x = 1 that gives 0.034 against y = 2.6, a residual of about 2.57,
    // whereas model 1 passes almost through the points.
    EXPECT_GT(std::fabs(g.res.value() - f.res.value()), 1.0L) << "a different residual curve";
}

// ------------------------------------------------------- three-term models

TEST(SquareModels, ExactQuadraticOnIntegerAbscissae)
{
    // x = 0..3: every step of the elimination is exact, so are a, b, c,
    // and every point lies exactly on the fitted curve.
    Fit f;
    // y is 1, 6, 17, 34. The power sums 4, 6, 14, 36, 98 and the right-hand sides 58, 142, 380 are
    // integers, and elimination in the order 1, x, x^2 needs the multipliers 1.5, 3.5 and 3, which
    // binary numbers hold exactly. Other abscissae may not allow the EXPECT_EQ checks below.
    f.set({0, 1, 2, 3}, [](long double x) { return 1 + 2 * x + 3 * x * x; });
    SQUARE_REGRESSION_1(f.px, f.py, &f.pab, 4, &f.a, &f.b, &f.c, &f.res, &f.sigma);
    expectOk();
    EXPECT_EQ(f.a.value(), 1.0L);
    EXPECT_EQ(f.b.value(), 2.0L);
    EXPECT_EQ(f.c.value(), 3.0L);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.A(i), 0.0L) << i;
    EXPECT_EQ(f.res.value(), 0.0L);
    EXPECT_EQ(f.sigma.value(), 0.0L);
}

TEST(SquareModels, AgreeWithOrthogonalLeastSquares)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> g(0, 1);
    struct Case {
        int steu;
        std::vector<long double> xs;
        long double a0, b0, c0, noise;
    };
    const Case cases[] = {
        {4, grid(200, 2.0L, 0.05L), 0.2L, -0.01L, 0.0008L, 1e-4L},  // drifting RI baseline, minutes
        {4, grid(60, 24.0L, 0.05L), 3.0L, 0.5L, -0.02L, 0.05L},     // right-hand segment
        {4, {-2, -1, 0.5L, 1, 4}, 1, -2, 0.5L, 0.3L},               // few points, both signs
        {5, grid(200, 2.0L, 0.05L), 0.2L, -0.01L, 0.05L, 1e-4L},
        {5, {0, 1, 4, 9, 16, 25}, 1, 0.5L, -2, 0.1L},  // includes x = 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("steu " + std::to_string(c.steu) + " n " + std::to_string(c.xs.size()));
        Fit f;
        // The third basis function is the one difference between models 4 and 5. The same function
        // builds the data, the reference solution and the residual curve.
        auto third = c.steu == 4 ? std::function<long double(long double)>([](long double t) { return t * t; })
                                 : std::function<long double(long double)>([](long double t) { return std::sqrt(t); });
        f.set(c.xs, [&](long double x) { return c.a0 + c.b0 * x + c.c0 * third(x) + c.noise * g(rng); });
        f.run(c.steu);
        expectOk();
        std::vector<long double> X, Y;
        for (int i = 1; i <= f.n; ++i) {
            X.push_back(f.X(i));
            Y.push_back(f.Y(i));
        }
        const auto coef =
            leastSquares({[](long double) { return 1.0L; }, [](long double t) { return t; }, third}, X, Y);
        // The normal equations are solved in Real: their condition (up to
        // ~1e7 for these grids) times the Real precision bounds the
        // coefficient error; the fitted curve itself is far better
        // determined than its coefficients.
        EXPECT_NEAR(f.a.value(), coef[0], 2e-4L * (std::fabs(coef[0]) + 1));
        EXPECT_NEAR(f.b.value(), coef[1], 2e-4L * (std::fabs(coef[1]) + 1));
        EXPECT_NEAR(f.c.value(), coef[2], 2e-4L * (std::fabs(coef[2]) + 1));
        // refSS is the smallest sum of squares that the model can reach on these points. It gives
        // a sharper test than the coefficients, because errors in a, b and c can largely cancel in
        // the fitted curve.
        long double yScale = 0, refSS = 0;
        for (int i = 1; i <= f.n; ++i) {
            yScale = std::max(yScale, std::fabs(f.Y(i)));
            const long double e = f.Y(i) - (coef[0] + coef[1] * f.X(i) + coef[2] * third(f.X(i)));
            refSS += e * e;
        }
        for (int i = 1; i <= f.n; ++i) {
            const long double refFit = coef[0] + coef[1] * f.X(i) + coef[2] * third(f.X(i));
            ASSERT_NEAR(f.Y(i) - f.A(i), refFit, 1e-7L * yScale + c.noise * 1e-3L) << "fitted value " << i;
        }
        // A least-squares fit cannot beat the minimum; it reaches it closely.
        EXPECT_GE(f.res.value(), refSS * (1 - 1e-9L));
        EXPECT_LE(f.res.value(), refSS * (1 + 1e-5L) + 1e-20L);
        const long double a = f.a.value(), b = f.b.value(), cc = f.c.value();
        expectResiduals(
            f, [&](long double x) { return a + b * x + cc * third(x); }, 8 * kRealEps * yScale);
    }
}

// ------------------------------------------------------------- dispatcher

TEST(Dispatcher, RoutesEachModelAndLeavesOthersAlone)
{
    const auto xs = grid(30, 3.0L, 0.1L);
    auto curve = [](long double x) { return 0.4L + 0.1L * x + 0.01L * x * x; };
    // Stops at 4 because model 5 has no export of its own to compare with;
    // AgreeWithOrthogonalLeastSquares covers it. Both routes get the same data and start marks, so
    // the results are compared for identity without a tolerance.
    for (int steu = 1; steu <= 4; ++steu) {
        Fit viaDispatch, direct;
        viaDispatch.set(xs, curve);
        direct.set(xs, curve);
        viaDispatch.run(steu);
        expectOk();
        switch (steu) {
        case 1:
            LOG_REGRESSION_1(direct.px, direct.py, &direct.pab, 30, &direct.a, &direct.b, &direct.res, &direct.sigma);
            break;
        case 2:
            LOG_REGRESSION_2(direct.px, direct.py, &direct.pab, 30, &direct.a, &direct.b, &direct.res, &direct.sigma);
            break;
        case 3:
            LOG_REGRESSION_3(direct.px, direct.py, &direct.pab, 30, &direct.a, &direct.b, &direct.res, &direct.sigma);
            break;
        default:
            SQUARE_REGRESSION_1(direct.px, direct.py, &direct.pab, 30, &direct.a, &direct.b, &direct.c, &direct.res,
                                &direct.sigma);
            break;
        }
        EXPECT_TRUE(viaDispatch.a.identical(direct.a)) << steu;
        EXPECT_TRUE(viaDispatch.b.identical(direct.b)) << steu;
        EXPECT_TRUE(viaDispatch.c.identical(direct.c)) << steu;
        EXPECT_TRUE(viaDispatch.res.identical(direct.res)) << steu;
        EXPECT_TRUE(viaDispatch.sigma.identical(direct.sigma)) << steu;
        for (int i = 1; i <= 30; ++i) ASSERT_TRUE((*viaDispatch.ab)[i].identical((*direct.ab)[i])) << steu;
        // The comparison of c above would also pass if both routes overwrote it in the same way.
        // This check shows that the mark is still there.
        if (steu <= 3) {
            EXPECT_EQ(viaDispatch.c.value(), 7.0L);
        }
    }
    // An unknown model must differ from a failed fit: the marks 7 and 999 stay, where a failed fit
    // would write zeros. The values lie just outside 1..5 on both sides and further away.
    for (int steu : {0, 6, -1, 100}) {
        Fit f;
        f.set(xs, curve);
        f.run(steu);
        EXPECT_EQ(SVXSTAT2_LASTERROR(), SVX_ERR_ARGUMENT) << steu;
        for (const Real* r : {&f.a, &f.b, &f.c, &f.res, &f.sigma}) EXPECT_EQ(r->value(), 7.0L) << steu;
        for (int i = 1; i <= 30; ++i) ASSERT_EQ(f.A(i), 999.0L) << steu;
    }
}

// --------------------------------------------------------------- failures

TEST(Failures, DegenerateFitsLeaveZerosAndAReason)
{
    struct Case {
        int steu;  // 0: LOG_REGRESSION_4
        std::vector<long double> xs;
        std::function<long double(long double)> f;
        int code;
    };
    // The number of points does not decide success: x = 1, 2, 1, 2, 1 has five points but two
    // distinct abscissae, too few for a quadratic. In the two LOG_REGRESSION_4 cases the straight
    // line itself can be fitted, with b = 0 and b = -1, and the failure arises at the residuals;
    // the coefficients must still come back as zero.
    const Case cases[] = {
        {1, {1, 2, 3}, [](long double x) { return x - 2; }, SVX_ERR_ARGUMENT},  // lg of 0 and of -1
        {3, {1, 2, 3}, [](long double x) { return x - 1.5L; }, SVX_ERR_ARGUMENT},
        {2, {0, 1, 2}, [](long double x) { return x; }, SVX_ERR_ARGUMENT},  // lg 0
        {3, {-1, 1, 2}, [](long double) { return 1.0L; }, SVX_ERR_ARGUMENT},
        {5, {-0.5L, 1, 2, 3}, [](long double x) { return x; }, SVX_ERR_ARGUMENT},             // root of a negative
        {0, {1, 2, 3}, [](long double x) { return 0.0L * x + 1.0L; }, SVX_ERR_ARGUMENT},      // b = 0
        {0, {1, 2, 3}, [](long double x) { return std::pow(10.0L, -x); }, SVX_ERR_ARGUMENT},  // b < 0
        {1, {2, 2, 2}, [](long double x) { return x; }, SVX_ERR_NUMERIC},                     // no spread
        {2, {0.1L, 0.1L, 0.1L, 0.1L}, [](long double x) { return x; }, SVX_ERR_NUMERIC},
        {4, {1, 2, 1, 2, 1}, [](long double x) { return x * x; }, SVX_ERR_NUMERIC},  // two distinct x
        {4, {20, 21, 20, 21}, [](long double x) { return x; }, SVX_ERR_NUMERIC},
        {5, {4, 9, 4}, [](long double x) { return x; }, SVX_ERR_NUMERIC},
        {4, {5}, [](long double x) { return x; }, SVX_ERR_NUMERIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("steu " + std::to_string(c.steu) + " first x " + std::to_string(double(c.xs[0])));
        Fit f;
        f.set(c.xs, c.f);
        if (c.steu == 0)
            LOG_REGRESSION_4(f.px, f.py, &f.pab, Integer(f.n), &f.a, &f.b, &f.res, &f.sigma);
        else
            f.run(c.steu);
        EXPECT_EQ(SVXSTAT2_LASTERROR(), c.code) << SVXSTAT2_LASTERRORTEXT();
        if (c.code == SVX_OK) continue;
        EXPECT_STRNE(SVXSTAT2_LASTERRORTEXT(), "");
        EXPECT_EQ(f.a.value(), 0.0L);
        EXPECT_EQ(f.b.value(), 0.0L);
        EXPECT_EQ(f.res.value(), 0.0L);
        EXPECT_EQ(f.sigma.value(), 0.0L);
        // c is cleared by the three-term models. Models 1 to 3 leave it alone, and
        // LOG_REGRESSION_4, listed here as 0, has no such parameter, so the mark 7 remains.
        EXPECT_EQ(f.c.value(), c.steu >= 4 ? 0.0L : 7.0L);
        for (int i = 1; i <= f.n; ++i) EXPECT_EQ(f.A(i), 0.0L) << i;
    }

    // Counts outside the arrays: nothing is written.
    Fit f;
    f.set({1, 2, 3}, [](long double x) { return x; });
    // One Fit serves all three counts, which works because a rejected count leaves the marks in
    // place for the next round. 5001 is the first count beyond the arrays.
    for (int n : {0, -2, 5001}) {
        SQUARE_REGRESSION_1(f.px, f.py, &f.pab, Integer(n), &f.a, &f.b, &f.c, &f.res, &f.sigma);
        EXPECT_EQ(SVXSTAT2_LASTERROR(), n > 0 ? SVX_ERR_CAPACITY : SVX_ERR_ARGUMENT);
        EXPECT_EQ(f.a.value(), 7.0L);
        EXPECT_EQ(f.A(1), 999.0L);
    }
}

TEST(Dispatcher, FitsAllocateNothing)
{
    const auto xs = grid(3000, 3.0L, 0.01L);
    for (int steu = 1; steu <= 5; ++steu) {
        Fit f;
        f.set(xs, [](long double x) { return 0.4L + 0.1L * x + 0.01L * x * x; });
        intervall z{};
        zahlarray m{};
        // The scope opens after the Fit, its data and the unused arrays are set up, so their
        // allocations are not counted. The count is read before expectOk, which keeps the test's
        // own checks on the error state out of it.
        svxtest::AllocationScope scope;
        NON_LINEAR_REGRESSION(f.px, f.py, &f.pab, Integer(f.n), &f.a, &f.b, &f.c, &f.res, Integer(steu), &f.sigma, 25,
                              z.first(), m.first());
        EXPECT_EQ(scope.count(), 0) << steu;
        expectOk();
    }
}

}  // namespace

// SVXSTAT2: the curved baseline models, fitted by least squares either as a
// straight line in transformed coordinates or through the normal equations
// of a three-term model.  Sums are Real variables rounded after every
// addition; expressions run in long double.
#include "libs/svxstat2/svxstat2.h"

#include <cmath>
#include <string>

#include "libs/svxstat2/gauss.h"
#include "types/svxargs.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXSTAT2)

namespace {

using svx::LibError;
using svx::requireCount;
using svx::requirePointer;
using namespace svx::stat2;

// Gives a long double the precision of a Real, so running sums kept in long double variables still
// round after each addition.
inline long double R(long double v) { return svx::roundToReal(v); }

// The decimal logarithm of this library divides by this constant, not by
// the exact ln 10; the inverse uses the exact ln 10.
constexpr long double umrech = 2.302585L;
const long double kLn10 = std::log(10.0L);

// Because the two constants differ, pow10(lg(v)) does not return v exactly: for v = 1000 it gives
// about 1000.00028.
inline long double lg(long double v) { return std::log(v) / umrech; }
inline long double pow10(long double u) { return std::exp(u * kLn10); }

// True when x[1..n] holds at least `wanted` distinct values.
bool distinctAbscissae(const svx::MessView& x, int n, int wanted)
{
    // Room for three values, so wanted must not exceed 3; the count < wanted test keeps the writes
    // inside the array and ends the scan early. For x = 2, 2, 5 and wanted = 2, the second 2 is
    // skipped and 5 completes the count.
    long double seen[3];
    int count = 0;
    for (int i = 1; i <= n && count < wanted; ++i) {
        const long double v = x(i);
        bool fresh = true;
        for (int j = 0; j < count; ++j)
            if (seen[j] == v) fresh = false;
        if (fresh) seen[count++] = v;
    }
    return count >= wanted;
}

[[noreturn]] void tooFewAbscissae(int wanted)
{
    throw LibError(SVX_ERR_NUMERIC, "the fit needs at least " + std::to_string(wanted) + " distinct abscissae");
}

// Must run before a logarithm or square root is taken. Negative values fail in both cases, zero
// only for the logarithm, and the message names the first offending element by its 1-based index.
void requireDomain(const svx::MessView& v, int n, bool allowZero, const char* what)
{
    for (int i = 1; i <= n; ++i) {
        const long double e = v(i);
        if (e < 0.0L || (e == 0.0L && !allowZero))
            throw LibError(SVX_ERR_ARGUMENT, std::string(what) + "[" + std::to_string(i) +
                                                 "] = " + std::to_string(double(e)) + " is outside the domain of " +
                                                 (allowZero ? "the square root" : "the logarithm"));
    }
}

// The outputs of one fit, so that a failure can leave them defined.
struct Outputs {
    Real* a;
    Real* b;
    Real* c;  // null for the linearised models
    Real* res;
    Real* sigma;
    PMess abstand;
    int n;

    // Writes through the pointers without testing them, so they and n must have been checked
    // before; only c may be null.
    void zero() const
    {
        *a = Real();
        *b = Real();
        if (c) *c = Real();
        *res = Real();
        *sigma = Real();
        const svx::MessView ab(abstand, "abstand");
        for (int i = 1; i <= n; ++i) ab.set(i, 0.0L);
    }
};

// Residuals against yhat, their sum of squares into res and their root sum
// of squares into sigma.
template <class Model>
void residuals(const svx::MessView& x, const svx::MessView& y, const Outputs& out, Model yhat)
{
    const svx::MessView ab(out.abstand, "abstand");
    *out.res = Real();
    long double res = 0.0L, sum = 0.0L;
    for (int i = 1; i <= out.n; ++i) {
        const long double yi = y(i);
        const long double f = yhat(x(i));
        ab.set(i, yi - f);
        // res sums the squares of the unrounded differences, while sum uses the differences read
        // back from abstand after storage as Real, so sigma need not be exactly the square root of
        // res.
        res = R(res + (yi - f) * (yi - f));
        *out.res = Real(res);
        const long double e = ab(i);
        sum = R(sum + e * e);
    }
    *out.sigma = Real(std::sqrt(std::fabs(sum)));
}

// Models 1 to 4: a straight line Y = a + b*X in transformed coordinates.
void logRegression(int model, PMess xp, PMess yp, const Outputs& out)
{
    const int n = out.n;
    const svx::MessView x(xp, "x"), y(yp, "y");
    // Model 1 fits lg y against x, model 2 y against lg x, model 3 lg y against lg x, and model 4
    // uses the same coordinates as model 1.
    const bool logX = model == 2 || model == 3;
    const bool logY = model != 2;
    if (logY) requireDomain(y, n, false, "y");
    if (logX) requireDomain(x, n, false, "x");
    if (!distinctAbscissae(x, n, 2)) tooFewAbscissae(2);

    long double sX = 0, sY = 0, sXY = 0, sXX = 0;
    for (int i = 1; i <= n; ++i) {
        const long double X = logX ? lg(x(i)) : x(i);
        const long double Y = logY ? lg(y(i)) : y(i);
        sX = R(sX + X);
        sY = R(sY + Y);
        sXY = R(sXY + X * Y);
        sXX = R(sXX + X * X);
    }
    // For X = 1, 2, 3 and Y = 1, 4, 7 the sums are sX = 6, sY = 12, sXY = 30 and sXX = 14, so den
    // = 3*14 - 36 = 6, b = (90 - 72) / 6 = 3 and a = (12 - 18) / 3 = -2.
    const long double den = n * sXX - sX * sX;
    // Distinct abscissae can still lose their spread when the sums are rounded, so den may come
    // out as 0 or below; the negated test also rejects a NaN.
    if (!(den > 0.0L)) tooFewAbscissae(2);
    const long double b = R((n * sXY - sX * sY) / den);
    // Uses the rounded b, so the intercept belongs to the slope that is returned. If a later step
    // throws, runFit sets both back to 0.
    const long double a = R((sY - b * sX) / n);
    *out.b = Real(b);
    *out.a = Real(a);

    switch (model) {
    // Models 1 to 3 measure residuals in the original y, although for models 1 and 3 the line was
    // fitted to lg y; the fit therefore does not minimise res itself there.
    case 1: residuals(x, y, out, [&](long double v) { return pow10(a + b * v); }); break;
    case 2: residuals(x, y, out, [&](long double v) { return a + b * lg(v); }); break;
    case 3: residuals(x, y, out, [&](long double v) { return pow10(a + b * lg(v)); }); break;
    default: {
        if (!(b > 0.0L))
            throw LibError(SVX_ERR_ARGUMENT,
                           "the fitted b = " + std::to_string(double(b)) + " is not positive, so a * b^x is undefined");
        const long double lnb = std::log(b);
        residuals(x, y, out, [&](long double v) { return a * std::exp(v * lnb); });
        break;
    }
    }
}

// Models 4 and 5: y = a + b*x + c*x^2 (quadratic) or y = a + b*x + c*sqrt(x).
void threeTermRegression(bool withRoot, PMess xp, PMess yp, const Outputs& out)
{
    const int n = out.n;
    const svx::MessView x(xp, "x"), y(yp, "y");
    if (withRoot) requireDomain(x, n, true, "x");
    // With fewer than three distinct abscissae the matrix is singular in exact arithmetic, but
    // rounded sums could hide that from the solver.
    if (!distinctAbscissae(x, n, 3)) tooFewAbscissae(3);

    TNmatrix m{};
    TNvector k{}, solution{};
    if (!withRoot) {
        long double sx = 0, sx2 = 0, sx3 = 0, sx4 = 0, sy = 0, sxy = 0, sx2y = 0;
        for (int i = 1; i <= n; ++i) {
            const long double xi = x(i), yi = y(i);
            sx = R(sx + xi);
            sx2 = R(sx2 + xi * xi);
            sx3 = R(sx3 + xi * xi * xi);
            sx4 = R(sx4 + xi * xi * xi * xi);
            sy = R(sy + yi);
            sxy = R(sxy + xi * yi);
            sx2y = R(sx2y + xi * xi * yi);
        }
        // Each row belongs to one of the terms 1, x, x^2 and holds its summed products with all
        // three terms, then with y. For x = 1, 2, 3 and y = x^2 the rows are 3 6 14 14, 6 14 36 36
        // and 14 36 98 98, solved by a = 0, b = 0, c = 1.
        const long double rows[3][4] = {{static_cast<long double>(n), sx, sx2, sy},
                                        {sx, sx2, sx3, sxy},
                                        {sx2, sx3, sx4, sx2y}};
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) m[r + 1][col + 1] = Real(rows[r][col]);
            k[r + 1] = Real(rows[r][3]);
        }
    } else {
        long double sx = 0, sr = 0, sx15 = 0, sx2 = 0, sy = 0, sxy = 0, syr = 0;
        for (int i = 1; i <= n; ++i) {
            const long double xi = x(i), yi = y(i);
            const long double root = std::sqrt(xi);
            sx = R(sx + xi);
            sr = R(sr + root);
            sx15 = R(sx15 + std::sqrt(xi * xi * xi));
            sx2 = R(sx2 + xi * xi);
            sy = R(sy + yi);
            sxy = R(sxy + xi * yi);
            syr = R(syr + yi * root);
        }
        // The same scheme with the terms 1, x, sqrt(x). The square of sqrt(x) is x, so sx returns
        // as the last diagonal entry. A point at x = 4 adds 2 to sr, 8 to sx15 and 16 to sx2.
        const long double rows[3][4] = {{static_cast<long double>(n), sx, sr, sy},
                                        {sx, sx2, sx15, sxy},
                                        {sr, sx15, sx, syr}};
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) m[r + 1][col + 1] = Real(rows[r][col]);
            k[r + 1] = Real(rows[r][3]);
        }
    }
    Byte error = 0;
    Gaussian_Elimination(3, m, k, solution, error);
    // With three unknowns the only possible error is kSingular. The solver's limit is absolute, so
    // distinct abscissae that lie very close together can still end here.
    if (error != kSolved)
        throw LibError(SVX_ERR_NUMERIC,
                       "the normal equations are singular (solver error " + std::to_string(int(error)) + ")");
    const long double a = solution[1].value(), b = solution[2].value(), c = solution[3].value();
    *out.a = Real(a);
    *out.b = Real(b);
    *out.c = Real(c);
    if (!withRoot)
        residuals(x, y, out, [&](long double v) { return a + b * v + c * (v * v); });
    else
        residuals(x, y, out, [&](long double v) { return a + b * v + c * std::sqrt(v); });
}

// Runs one fit for an export: checks the arguments, and on any failure after
// that leaves every output at 0 before the failure is reported.
template <class Fit>
void runFit(PMess x, PMess y, PMess* abstand, int n, Real* a, Real* b, Real* c, bool needC, Real* res, Real* sigma,
            Fit fit)
{
    // These checks stay outside the try block: after a failure here zero() must not run, as it
    // would write through the pointer or count just rejected. abstand is checked before it is
    // dereferenced.
    requirePointer(x, "x");
    requirePointer(y, "y");
    requirePointer(abstand, "abstand");
    requirePointer(*abstand, "abstand");
    requirePointer(a, "a");
    requirePointer(b, "b");
    if (needC) requirePointer(c, "c");
    requirePointer(res, "res");
    requirePointer(sigma, "sigma");
    requireCount("point count", n, 1);
    const Outputs out{a, b, needC ? c : nullptr, res, sigma, *abstand, n};
    try {
        fit(out);
    } catch (...) {
        // Clears coefficients and residuals that the fit may have partly written, then passes the
        // same exception on to the svx::guarded call around runFit.
        out.zero();
        throw;
    }
}

void logExport(int model, const char* name, PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b,
               Real* res, Real* sigma)
{
    svx::guarded(SVXSTAT2_status(), name, [&] {
        runFit(x, y, abstand, index, a, b, nullptr, false, res, sigma,
               [&](const Outputs& out) { logRegression(model, x, y, out); });
    });
}

}  // namespace

namespace svx::stat2 {

// The fit y = a + b*x + c*sqrt(x), reached through NON_LINEAR_REGRESSION
// with steu = 5; failures go to the library status like the exports'.
void square_regression_2(PMess x, PMess y, PMess* abstand, Integer index, Real* a, Real* b, Real* c, Real* res,
                         Real* sigma)
{
    svx::guarded(SVXSTAT2_status(), "square_regression_2", [&] {
        runFit(x, y, abstand, index, a, b, c, true, res, sigma,
               [&](const Outputs& out) { threeTermRegression(true, x, y, out); });
    });
}

}  // namespace svx::stat2

SVX_API void LOG_REGRESSION_1(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res, Real* sigma)
{
    logExport(1, "LOG_REGRESSION_1", x, y, abstand, index, a, b, res, sigma);
}

SVX_API void LOG_REGRESSION_2(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res, Real* sigma)
{
    logExport(2, "LOG_REGRESSION_2", x, y, abstand, index, a, b, res, sigma);
}

SVX_API void LOG_REGRESSION_3(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res, Real* sigma)
{
    logExport(3, "LOG_REGRESSION_3", x, y, abstand, index, a, b, res, sigma);
}

// NON_LINEAR_REGRESSION does not lead here: its steu = 4 selects the quadratic fit.
SVX_API void LOG_REGRESSION_4(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res, Real* sigma)
{
    logExport(4, "LOG_REGRESSION_4", x, y, abstand, index, a, b, res, sigma);
}

SVX_API void SQUARE_REGRESSION_1(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* c, Real* res,
                                 Real* sigma)
{
    svx::guarded(SVXSTAT2_status(), "SQUARE_REGRESSION_1", [&] {
        runFit(x, y, abstand, index, a, b, c, true, res, sigma,
               [&](const Outputs& out) { threeTermRegression(false, x, y, out); });
    });
}

SVX_API void NON_LINEAR_REGRESSION(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* c,
                                   Real* res, int16_t steu, Real* sigma, int16_t /*anz*/, int16_t* /*zaehler*/,
                                   Real* /*median*/)
{
    // Needs no guard of its own for models 1 to 5, because each called function has one and passes
    // its own name to it. For steu 1 to 3, c is neither checked nor written.
    switch (steu) {
    case 1: LOG_REGRESSION_1(x, y, abstand, index, a, b, res, sigma); break;
    case 2: LOG_REGRESSION_2(x, y, abstand, index, a, b, res, sigma); break;
    case 3: LOG_REGRESSION_3(x, y, abstand, index, a, b, res, sigma); break;
    case 4: SQUARE_REGRESSION_1(x, y, abstand, index, a, b, c, res, sigma); break;
    case 5: svx::stat2::square_regression_2(x, y, abstand, index, a, b, c, res, sigma); break;
    default:
        // The throw needs a guard here because no fit is called. runFit is not entered either, so
        // the outputs keep their old values instead of being set to 0.
        svx::guarded(SVXSTAT2_status(), "NON_LINEAR_REGRESSION", [&] {
            throw LibError(SVX_ERR_ARGUMENT, "unknown model " + std::to_string(steu) + " (expected 1..5)");
        });
        break;
    }
}

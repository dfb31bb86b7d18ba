// SVXSTAT1: straight-line least squares, residuals and their histogram.
// Sums over the points are Real variables, rounded after every addition;
// the expressions in between run in long double.
#include "libs/svxstat1/svxstat1.h"

#include <cmath>
#include <string>

#include "types/svxargs.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXSTAT1)

namespace {

using svx::LibError;
using svx::requireCount;
using svx::requirePointer;

inline long double R(long double v) { return svx::roundToReal(v); }

constexpr int kMaxClasses = 100;  // capacity of an intervall / zahlarray

// n is held as long double so that products such as n * sxx run in floating point. syy stays 0
// unless accumulate() is asked for it.
struct Sums {
    long double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
};

Sums accumulate(PMess xp, PMess yp, int n, bool withYY)
{
    const svx::MessView x(xp, "x"), y(yp, "y");
    Sums s;
    s.n = n;
    for (int i = 1; i <= n; ++i) {
        // The products are added unrounded; only the running sums are rounded to Real.
        const long double xi = x(i), yi = y(i);
        s.sx = R(s.sx + xi);
        s.sy = R(s.sy + yi);
        s.sxy = R(s.sxy + xi * yi);
        s.sxx = R(s.sxx + xi * xi);
        if (withYY) s.syy = R(s.syy + yi * yi);
    }
    return s;
}

// Reads element 1 unconditionally, so n must be at least 1. The comparison is exact, without a
// tolerance.
bool allEqual(PMess p, int n)
{
    const svx::MessView v(p, "x");
    const long double first = v(1);
    for (int i = 2; i <= n; ++i)
        if (v(i) != first) return false;
    return true;
}

// The code thrown here is the one SIGMA_BER and LINEAR_REGRESSION look for when they decide to
// zero their results.
[[noreturn]] void noSpread()
{
    throw LibError(SVX_ERR_ZERO_DIVISOR, "the abscissae do not spread (fewer than two distinct values)");
}

// n*Sum(x^2) - Sum(x)^2, checked: it is positive whenever the abscissae
// spread; not positive means the slope is undefined.
long double xSpread(PMess x, const Sums& s)
{
    // Equal abscissae are tested on the values themselves, because rounding in the sums can leave
    // a small positive difference where the exact one is 0. A single point also ends here.
    if (allEqual(x, int(s.n))) noSpread();
    const long double den = s.n * s.sxx - s.sx * s.sx;
    // Written as a negation so that a NaN is rejected too.
    if (!(den > 0.0L)) noSpread();
    return den;
}

long double korrelation(PMess x, PMess y, int n)
{
    requireCount("point count", n, 1);
    const Sums s = accumulate(x, y, n, true);
    // Comes before the test of the ordinates, so abscissae without spread raise an error even when
    // y is flat as well.
    const long double denX = xSpread(x, s);
    const long double denY = s.n * s.syy - s.sy * s.sy;
    // Ordinates without spread: the line is flat and uncorrelated.
    if (allEqual(y, n) || !(denY > 0.0L)) return 0.0L;
    // Example: x = 1, 2, 3 and y = 2, 4, 7 give 15 / (sqrt(6) * sqrt(38)), about 0.993.
    return R((s.n * s.sxy - s.sx * s.sy) / (std::sqrt(denX) * std::sqrt(denY)));
}

long double kBer(PMess x, PMess y, int n)
{
    requireCount("point count", n, 1);
    const Sums s = accumulate(x, y, n, false);
    const long double den = xSpread(x, s);
    // For the same points the slope is 15 / 6 = 2.5.
    return R((s.n * s.sxy - s.sx * s.sy) / den);
}

// Puts the line of the given slope through the mean point, so k need not be the fitted slope and
// the abscissae need no spread. With k = 2.5 the points above give (13 - 15) / 3, about -0.667.
long double dBer(PMess x, PMess y, int n, long double k)
{
    requireCount("point count", n, 1);
    const Sums s = accumulate(x, y, n, false);
    return R((s.sy - k * s.sx) / s.n);
}

// Residuals (when calc) and the root of their sum of squares.  A fit that
// fails leaves zero residuals and a zero sigma.
long double sigmaBer(PMess xp, PMess yp, bool calc, int n, PMess ap)
{
    // Without calc the residuals already in abstand are summed, x and y are not read, and n = 0
    // gives sigma 0.
    requireCount("point count", n, calc ? 1 : 0);
    const svx::MessView x(xp, "x"), y(yp, "y"), abstand(ap, "abstand");
    long double k = 0, d = 0;
    if (calc) {
        try {
            k = kBer(xp, yp, n);
            d = dBer(xp, yp, n, k);
        } catch (const LibError&) {
            // The residuals are cleared before the error goes on, so none from an earlier fit
            // remain in the block.
            for (int i = 1; i <= n; ++i) abstand.set(i, 0.0L);
            throw;
        }
    }
    long double sum = 0;
    for (int i = 1; i <= n; ++i) {
        // The residual is stored first and then read back, so both modes sum what the block holds.
        // For the points above the residuals are about 0.167, -0.333 and 0.167, and sigma is about
        // 0.408, with no division by the number of points.
        if (calc) abstand.set(i, y(i) - (k * x(i) + d));
        const long double a = abstand(i);
        sum = R(sum + a * a);
    }
    return R(std::sqrt(std::fabs(sum)));
}

void times(PMess xp, Real* median, Real* maxOut, Real* minOut, Integer* zaehler, int n, int anz)
{
    requireCount("point count", n, 1);
    if (anz > kMaxClasses)
        throw LibError(SVX_ERR_CAPACITY, "class count " + std::to_string(anz) + " exceeds the capacity of " +
                                             std::to_string(kMaxClasses) + " classes");
    // The class width divides by anz - 1, so one class is not enough.
    if (anz < 2) throw LibError(SVX_ERR_ARGUMENT, "needs at least 2 classes, got " + std::to_string(anz));
    const svx::MessView x(xp, "x");
    long double mx = x(1), mn = x(1);
    for (int i = 1; i <= n; ++i) {
        const long double v = x(i);
        if (v > mx) mx = v;
        if (v < mn) mn = v;
    }
    const long double span = std::fabs(mx - mn);
    // Dividing by anz - 1 makes the last class start at the maximum and so contain it. Example:
    // values from 0 to 10 in 6 classes give w = 2, classes from [0, 2) to [10, 12) and midpoints
    // 1, 3, ..., 11.
    const long double w = R(span / (anz - 1));
    const long double m1 = R(mn + w / 2);
    for (int j = 1; j <= anz; ++j) {
        // The two arrays are indexed differently: counts start at zaehler[0], midpoints at
        // median[1], so median must reach index anz and its element 0 is left alone.
        zaehler[j - 1] = 0;
        median[j] = Real(m1 + (j - 1) * w);
    }
    // Class j is [min + (j-1)*w, min + j*w) with w = span/(anz-1); the bounds
    // are compared after multiplying through by (anz-1), which is exact, so
    // that rounding of w can move no value (least of all the maximum) out of
    // its class.
    for (int j = 1; j <= anz; ++j) {
        // In the same example the value 4 scales to 20 and falls in class 3, from 20 up to but not
        // including 30; the maximum 10 scales to 50, the lower bound of class 6. If the values are
        // all equal, both bounds are 0 and every count stays 0.
        const long double lower = (j - 1) * span, upper = j * span;
        int count = 0;
        for (int i = 1; i <= n; ++i) {
            const long double scaled = (x(i) - mn) * (anz - 1);
            if (lower <= scaled && scaled < upper) ++count;
        }
        zaehler[j - 1] = Integer(count);
    }
    *maxOut = Real(mx);
    *minOut = Real(mn);
}

}  // namespace

SVX_API Real KORRELATION(PMess x, PMess y, int16_t n)
{
    // Assigned only as the last step of the body, so a failure leaves it as constructed.
    Real r;
    svx::guarded(SVXSTAT1_status(), "KORRELATION", [&] {
        requirePointer(x, "x");
        requirePointer(y, "y");
        r = Real(korrelation(x, y, n));
    });
    return r;
}

SVX_API Real K_BER(PMess x, PMess y, int16_t n)
{
    Real k;
    svx::guarded(SVXSTAT1_status(), "K_BER", [&] {
        requirePointer(x, "x");
        requirePointer(y, "y");
        k = Real(kBer(x, y, n));
    });
    return k;
}

SVX_API Real D_BER(PMess x, PMess y, int16_t n, Real k)
{
    Real d;
    svx::guarded(SVXSTAT1_status(), "D_BER", [&] {
        requirePointer(x, "x");
        requirePointer(y, "y");
        d = Real(dBer(x, y, n, k.value()));
    });
    return d;
}

// A nonzero calc fits the line and overwrites the residuals; zero takes them from *abstand as
// input, which is why x and y are then not checked.
SVX_API void SIGMA_BER(PMess x, PMess y, uint8_t calc, int16_t n, PMess* abstand, Real* sigma)
{
    svx::guarded(SVXSTAT1_status(), "SIGMA_BER", [&] {
        requirePointer(sigma, "sigma");
        requirePointer(abstand, "abstand");
        requirePointer(*abstand, "abstand");
        if (calc) {
            requirePointer(x, "x");
            requirePointer(y, "y");
        }
        try {
            *sigma = Real(sigmaBer(x, y, calc != 0, n, *abstand));
        } catch (const LibError& e) {
            // Only missing spread sets sigma to zero; after other errors it keeps its former
            // value.
            if (e.code() == SVX_ERR_ZERO_DIVISOR) *sigma = Real();
            throw;
        }
    });
}

SVX_API void TIMES(PMess x, Real* median, Real* max, Real* min, int16_t* zaehler, int16_t n, int16_t anz,
                   Real /*unused*/)
{
    svx::guarded(SVXSTAT1_status(), "TIMES", [&] {
        requirePointer(x, "x");
        requirePointer(median, "median");
        requirePointer(max, "max");
        requirePointer(min, "min");
        requirePointer(zaehler, "zaehler");
        times(x, median, max, min, zaehler, n, anz);
    });
}

SVX_API void LINEAR_REGRESSION(PMess x, PMess y, int16_t n, uint8_t calc, PMess* abstand, Real* sigma, Real* median,
                               Real* max, Real* min, int16_t* zaehler, Real* k, Real* d, Real* r, int16_t anz)
{
    svx::guarded(SVXSTAT1_status(), "LINEAR_REGRESSION", [&] {
        requirePointer(x, "x");
        requirePointer(y, "y");
        requirePointer(abstand, "abstand");
        requirePointer(*abstand, "abstand");
        for (const void* p :
             {static_cast<const void*>(sigma), static_cast<const void*>(median), static_cast<const void*>(max),
              static_cast<const void*>(min), static_cast<const void*>(zaehler), static_cast<const void*>(k),
              static_cast<const void*>(d), static_cast<const void*>(r)})
            requirePointer(p, "a result");
        // Checked ahead of the try block, so a bad point count leaves the results and residuals
        // untouched.
        requireCount("point count", n, 1);
        // k has to be stored before d, which is computed from it.
        try {
            *r = Real(korrelation(x, y, n));
            *k = Real(kBer(x, y, n));
            *d = Real(dBer(x, y, n, k->value()));
            *sigma = Real(sigmaBer(x, y, calc != 0, n, *abstand));
        } catch (const LibError& e) {
            if (e.code() == SVX_ERR_ZERO_DIVISOR) {
                *r = *k = *d = *sigma = Real();
                // Without calc the residuals are the caller's input and stay as they are.
                if (calc) {
                    const svx::MessView a(*abstand, "abstand");
                    for (int i = 1; i <= n; ++i) a.set(i, 0.0L);
                }
            }
            // Rethrowing skips the histogram, so median, max, min and zaehler are not written
            // after a failed fit.
            throw;
        }
        // The histogram is taken over the residuals, not over x, so it has to follow sigmaBer(),
        // which fills them. anz is first checked in this call; a bad class count therefore fails
        // with r, k, d and sigma already set.
        times(*abstand, median, max, min, zaehler, n, anz);
    });
}

// SVXMATH3: cubic spline with natural or clamped ends, its evaluation, and
// Neville's polynomial interpolation.  Every quantity that the routines keep
// (array elements, scalar locals) is rounded to Real as it is stored; the
// expressions in between run in long double.
#include "svxmath3.h"

#include <cmath>
#include <string>
#include <vector>

#include "svxrealfast.h"
#include "svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH3)

namespace {

using svx::LibError;

// Rounds to the precision of a Real (throws svx::RealRangeError when the
// value has no Real representation).
inline long double R(long double v) { return svx::roundReal(v); }

// The natural-end marker test: an end derivative above this selects the
// natural end.  The bound is held as a Real so that a caller's 9.9E29, which
// rounds to the same Real, still counts as a clamped derivative.
const long double kNaturalBound = svx::roundReal(0.99E30L);

void requirePointer(const void* p, const char* what)
{
    if (p == nullptr) throw LibError(SVX_ERR_ARGUMENT, std::string("no array given for ") + what);
}

void requireCount(long n, long minimum)
{
    if (n > MessCapacity) svx::checkCount("point count", n);
    if (n < minimum)
        throw LibError(SVX_ERR_ARGUMENT,
                       "needs at least " + std::to_string(minimum) + " points, got " + std::to_string(n));
}

void spline(PMess xp, PMess yp, int n, long double yp1, long double ypn, PMess y2p)
{
    requireCount(n, 2);
    const svx::RealVec x(xp, "x"), y(yp, "y"), y2(y2p, "y2");
    // The abscissae are checked before anything is written, so that a
    // rejected call leaves y2 as it was.  Equal neighbours would divide by
    // zero; a change of direction makes the system meaningless.  A strictly
    // decreasing set is accepted: its second derivatives are those of the
    // same points in increasing order (only SPLINEVALUE needs increasing
    // abscissae).
    const bool rising = x(2) > x(1);
    for (int i = 1; i < n; ++i) {
        const long double lo = x(i), hi = x(i + 1);
        if (hi == lo)
            throw LibError(SVX_ERR_ZERO_DIVISOR, "abscissae " + std::to_string(i) + " and " +
                                                     std::to_string(i + 1) + " are equal");
        if ((hi > lo) != rising)
            throw LibError(SVX_ERR_ARGUMENT, "abscissae change direction at index " + std::to_string(i + 1));
    }

    std::vector<long double> u(static_cast<std::size_t>(n) + 1);
    if (!(yp1 <= kNaturalBound)) {
        y2.set(1, 0.0L);
        u[1] = 0.0L;
    } else {
        const long double h = x(2) - x(1);
        y2.set(1, -0.5L);
        u[1] = R((3.0L / h) * ((y(2) - y(1)) / h - yp1));
    }
    long double y2prev = y2(1);
    for (int i = 2; i <= n - 1; ++i) {
        const long double xm = x(i - 1), xi = x(i), xn = x(i + 1);
        const long double ym = y(i - 1), yi = y(i), yn = y(i + 1);
        const long double sig = R((xi - xm) / (xn - xm));
        const long double p = R(sig * y2prev + 2.0L);
        y2prev = R((sig - 1.0L) / p);
        y2.set(i, y2prev);
        const long double ui = R((yn - yi) / (xn - xi) - (yi - ym) / (xi - xm));
        u[i] = R((6.0L * ui / (xn - xm) - sig * u[i - 1]) / p);
    }
    long double qn = 0.0L, un = 0.0L;
    if (!(ypn <= kNaturalBound)) {
        qn = 0.0L;
        un = 0.0L;
    } else {
        const long double h = x(n) - x(n - 1);
        qn = 0.5L;
        un = R((3.0L / h) * (ypn - (y(n) - y(n - 1)) / h));
    }
    long double next = R((un - qn * u[n - 1]) / (qn * y2(n - 1) + 1.0L));
    y2.set(n, next);
    for (int k = n - 1; k >= 1; --k) {
        next = R(y2(k) * next + u[k]);
        y2.set(k, next);
    }
}

long double splineValue(PMess xap, PMess yap, PMess y2ap, int n, long double x)
{
    requireCount(n, 2);
    const svx::RealVec xa(xap, "xa"), ya(yap, "ya"), y2a(y2ap, "y2a");
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (xa(k) > x)
            khi = k;
        else
            klo = k;
    }
    const long double h = R(xa(khi) - xa(klo));
    if (h == 0.0L)
        throw LibError(SVX_ERR_ZERO_DIVISOR, "abscissae " + std::to_string(klo) + " and " +
                                                 std::to_string(khi) + " are equal");
    const long double a = R((xa(khi) - x) / h);
    const long double b = R((x - xa(klo)) / h);
    return a * ya(klo) + b * ya(khi) + ((a * a * a - a) * y2a(klo) + (b * b * b - b) * y2a(khi)) * (h * h) / 6.0L;
}

void polint(PMess xap, PMess yap, int n, long double x, long double& yOut, long double& dyOut)
{
    requireCount(n, 1);
    const svx::RealVec xa(xap, "xa"), ya(yap, "ya");
    std::vector<long double> c(static_cast<std::size_t>(n) + 1), d(static_cast<std::size_t>(n) + 1);
    int ns = 1;
    long double dif = R(std::fabs(x - xa(1)));
    for (int i = 1; i <= n; ++i) {
        const long double dift = R(std::fabs(x - xa(i)));
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[i] = ya(i);
        d[i] = ya(i);
    }
    long double y = ya(ns);
    long double dy = 0.0L;  // stays 0 for a single point: there is no correction
    ns = ns - 1;
    for (int m = 1; m <= n - 1; ++m) {
        for (int i = 1; i <= n - m; ++i) {
            const long double ho = R(xa(i) - x);
            const long double hp = R(xa(i + m) - x);
            const long double w = R(c[i + 1] - d[i]);
            if (ho - hp == 0.0L)
                throw LibError(SVX_ERR_ZERO_DIVISOR, "abscissae " + std::to_string(i) + " and " +
                                                         std::to_string(i + m) + " cannot be told apart");
            const long double den = R(w / (ho - hp));
            d[i] = R(hp * den);
            c[i] = R(ho * den);
        }
        if (2 * ns < n - m) {
            dy = c[ns + 1];
        } else {
            dy = d[ns];
            ns = ns - 1;
        }
        y = R(y + dy);
    }
    yOut = y;
    dyOut = dy;
}

}  // namespace

SVX_API void POLINT(PMess xa, PMess ya, int16_t n, Real x, Real* y, Real* dy)
{
    svx::guarded(SVXMATH3_status(), "POLINT", [&] {
        requirePointer(y, "y");
        requirePointer(dy, "dy");
        try {
            requirePointer(xa, "xa");
            requirePointer(ya, "ya");
            long double yv = 0.0L, dyv = 0.0L;
            polint(xa, ya, n, svx::realValue(x), yv, dyv);
            *y = svx::toReal(yv);
            *dy = svx::toReal(dyv);
        } catch (...) {
            *y = Real();
            *dy = Real();
            throw;
        }
    });
}

SVX_API void SPLINE(PMess* x, PMess* y, int16_t n, Real yp1, Real ypn, PMess* y2)
{
    svx::guarded(SVXMATH3_status(), "SPLINE", [&] {
        requirePointer(x, "x");
        requirePointer(y, "y");
        requirePointer(y2, "y2");
        requirePointer(*x, "x");
        requirePointer(*y, "y");
        requirePointer(*y2, "y2");
        spline(*x, *y, n, svx::realValue(yp1), svx::realValue(ypn), *y2);
    });
}

SVX_API Real SPLINEVALUE(PMess* xa, PMess* ya, PMess* y2a, int16_t n, Real x)
{
    Real result;
    svx::guarded(SVXMATH3_status(), "SPLINEVALUE", [&] {
        requirePointer(xa, "xa");
        requirePointer(ya, "ya");
        requirePointer(y2a, "y2a");
        requirePointer(*xa, "xa");
        requirePointer(*ya, "ya");
        requirePointer(*y2a, "y2a");
        result = svx::toReal(splineValue(*xa, *ya, *y2a, n, svx::realValue(x)));
    });
    return result;
}

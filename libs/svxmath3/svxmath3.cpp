// SVXMATH3: cubic spline with natural or clamped ends, its evaluation, and
// Neville's polynomial interpolation.  Every quantity that the routines keep
// (array elements, scalar locals) is rounded to Real as it is stored; the
// expressions in between run in long double.
#include "libs/svxmath3/svxmath3.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH3)

namespace {

using svx::LibError;

// Rounds to the precision of a Real (throws svx::RealRangeError when the
// value has no Real representation).
inline long double R(long double v) { return svx::roundToRealDouble(v); }

// The natural-end marker test: an end derivative above this selects the
// natural end.  The bound is held as a Real so that a caller's 9.9E29, which
// rounds to the same Real, still counts as a clamped derivative.
const long double kNaturalBound = svx::roundToReal(0.99E30L);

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

// The ordering of Reals as integers: the exponent byte above the 39-bit
// fraction, negated for a negative value; every zero pattern is 0.  Two Reals
// compare as their keys, so a search needs no conversion.
inline std::int64_t orderKey(const Real& r) noexcept
{
    std::uint32_t lo;
    std::uint16_t hi;
    std::memcpy(&lo, r.b, 4);
    std::memcpy(&hi, r.b + 4, 2);
    const std::uint64_t e = lo & 0xFFu;
    const std::uint64_t f = (lo >> 8) | (std::uint64_t{hi & 0x7FFFu} << 24);
    const auto mag = e != 0 ? static_cast<std::int64_t>((e << 39) | f) : std::int64_t{0};
    return (hi & 0x8000u) ? -mag : mag;
}

// p - q for doubles in *s; true when that difference is exact (Knuth's
// two-sum of p and -q has no error term).
inline bool exactDifference(double p, double q, double* s)
{
    *s = p - q;
    const double bb = *s - p;
    return (p - (*s - bb)) + (-q - bb) == 0;
}

// R((p - q) / h) for Reals p, q and h held as doubles: by way of double
// arithmetic when the difference is exact in double, else in long double.
inline long double ratio(double p, double q, double h)
{
    double s;
    if (exactDifference(p, q, &s)) return svx::roundRealQuotient(s, h);
    return R((static_cast<long double>(p) - q) / h);
}

// R((p - q) / (r - t)) for Reals held as doubles, likewise.
inline long double ratio(double p, double q, double r, double t)
{
    double s, d;
    if (exactDifference(p, q, &s) && exactDifference(r, t, &d)) return svx::roundRealQuotient(s, d);
    return R((static_cast<long double>(p) - q) / (static_cast<long double>(r) - t));
}

void spline(PMess xp, PMess yp, int n, long double yp1, long double ypn, PMess y2p)
{
    requireCount(n, 2);
    // The points are widened once into doubles, which hold every Real
    // exactly; y2 and u hold values rounded to Real (exact as doubles too), and y2
    // is packed into the caller's array only when the whole solution stands,
    // so a failed call leaves it as it was.  Arithmetic runs in long double:
    // every element is read into a long double first.
    std::vector<double> work(4 * (static_cast<std::size_t>(n) + 1));
    double* const xs = work.data();
    double* const ys = xs + n + 1;
    double* const u = ys + n + 1;
    double* const y2 = u + n + 1;
    for (int i = 1; i <= n; ++i) {
        xs[i] = xp[i - 1].asDouble();
        ys[i] = yp[i - 1].asDouble();
    }
    const auto x = [xs](int i) -> long double { return xs[i]; };
    const auto y = [ys](int i) -> long double { return ys[i]; };
    // The abscissae are checked before anything is written.  Equal
    // neighbours would divide by zero; a change of direction makes the
    // system meaningless.  A strictly decreasing set is accepted: its second
    // derivatives are those of the same points in increasing order (only
    // SPLINEVALUE needs increasing abscissae).
    const bool rising = x(2) > x(1);
    for (int i = 1; i < n; ++i) {
        const long double lo = x(i), hi = x(i + 1);
        if (hi == lo)
            throw LibError(SVX_ERR_ZERO_DIVISOR, "abscissae " + std::to_string(i) + " and " +
                                                     std::to_string(i + 1) + " are equal");
        if ((hi > lo) != rising)
            throw LibError(SVX_ERR_ARGUMENT, "abscissae change direction at index " + std::to_string(i + 1));
    }

    if (!(yp1 <= kNaturalBound)) {
        y2[1] = 0.0;
        u[1] = 0.0;
    } else {
        const long double h = x(2) - x(1);
        y2[1] = -0.5;
        u[1] = static_cast<double>(R((3.0L / h) * ((y(2) - y(1)) / h - yp1)));
    }
    long double y2prev = y2[1];
    long double uprev = u[1];
    for (int i = 2; i <= n - 1; ++i) {
        const long double xm = x(i - 1), xi = x(i), xn = x(i + 1);
        const long double ym = y(i - 1), yi = y(i), yn = y(i + 1);
        const long double sig = ratio(xs[i], xs[i - 1], xs[i + 1], xs[i - 1]);  // R((xi - xm) / (xn - xm))
        const long double p = R(sig * y2prev + 2.0L);
        y2prev = ratio(static_cast<double>(sig), 1.0, static_cast<double>(p));  // R((sig - 1) / p)
        y2[i] = static_cast<double>(y2prev);
        const long double ui = R((yn - yi) / (xn - xi) - (yi - ym) / (xi - xm));
        uprev = R((6.0L * ui / (xn - xm) - sig * uprev) / p);
        u[i] = static_cast<double>(uprev);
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
    const long double un1 = u[n - 1], y2n1 = y2[n - 1];
    long double next = R((un - qn * un1) / (qn * y2n1 + 1.0L));
    y2[n] = static_cast<double>(next);
    for (int k = n - 1; k >= 1; --k) {
        const long double y2k = y2[k], uk = u[k];
        next = R(y2k * next + uk);
        y2[k] = static_cast<double>(next);
    }
    // Every value is a Real already: packing cannot fail.
    for (int i = 1; i <= n; ++i) y2p[i - 1] = Real(y2[i]);
}

long double splineValue(PMess xa, PMess ya, PMess y2a, int n, const Real& xr)
{
    requireCount(n, 2);
    // Bisection on the stored abscissae by their integer keys.
    const std::int64_t key = orderKey(xr);
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (orderKey(xa[k - 1]) > key)
            khi = k;
        else
            klo = k;
    }
    const double xd = xr.asDouble(), lod = xa[klo - 1].asDouble(), hid = xa[khi - 1].asDouble();
    // h = R(xhi - xlo), a = R((xhi - x) / h), b = R((x - xlo) / h), in
    // double arithmetic where it gives the same Reals.
    const double hd = svx::roundRealSum(hid, -lod);
    const long double h = hd;
    if (h == 0.0L)
        throw LibError(SVX_ERR_ZERO_DIVISOR, "abscissae " + std::to_string(klo) + " and " +
                                                 std::to_string(khi) + " are equal");
    const long double a = ratio(hid, xd, hd);
    const long double b = ratio(xd, lod, hd);
    return a * ya[klo - 1].value() + b * ya[khi - 1].value() +
           ((a * a * a - a) * y2a[klo - 1].value() + (b * b * b - b) * y2a[khi - 1].value()) * (h * h) / 6.0L;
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
            polint(xa, ya, n, x.value(), yv, dyv);
            *y = Real(yv);
            *dy = Real(dyv);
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
        spline(*x, *y, n, yp1.value(), ypn.value(), *y2);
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
        result = Real(splineValue(*xa, *ya, *y2a, n, x));
    });
    return result;
}

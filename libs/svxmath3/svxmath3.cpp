// SVXMATH3: cubic spline with natural or clamped ends, its evaluation, and
// Neville's polynomial interpolation.  Every quantity that the routines keep
// (array elements, scalar locals) is rounded to Real as it is stored; the
// expressions in between run in long double.  SPLINE and SPLINEVALUE widen
// the caller's Reals once into doubles (which hold every Real exactly),
// round on the bits in registers, evaluate in double arithmetic wherever
// that provably gives the same Real as the long double expression, and pack
// once on exit.
#include "libs/svxmath3/svxmath3.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "types/svxargs.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH3)

namespace {

using svx::LibError;
using svx::requireCount;
using svx::requirePointer;

// Rounds to the precision of a Real (throws svx::RealRangeError when the
// value has no Real representation).
inline long double R(long double v) { return svx::roundToRealDouble(v); }

// The natural-end marker test: an end derivative above this selects the
// natural end.  The bound is held as a Real so that a caller's 9.9E29, which
// rounds to the same Real, still counts as a clamped derivative.
const long double kNaturalBound = svx::roundToReal(0.99E30L);

// The bits of the double v rounded to 40 significant bits: adding 0xFFF
// plus the lowest kept bit rounds the 52-bit fraction to 39 bits, to nearest
// with ties to even (the add carries exactly when the dropped 13 bits exceed
// half, or equal half with the kept part odd), and a carry out of the
// fraction steps the exponent, as in svx::detail::roundBits.
inline std::uint64_t roundedBits(double v) noexcept
{
    const std::uint64_t b = svx::detail::bitsOf(v);
    return (b + 0xFFFu + ((b >> 13) & 1u)) & ~std::uint64_t{0x1FFF};
}

// True when rounded bits (from roundedBits) hold a Real with an exponent
// byte (exponent field less 1023 - 129) of at least lowest, at most 255:
// then they are the Real nearest to the value, as Real's own conversion
// gives it.  Zero, values below 2^-128 or beyond the largest Real, and
// infinities or NaNs give false; callers then take the general conversion.
inline bool realFrom(std::uint64_t rounded, unsigned lowest = 1) noexcept
{
    const unsigned field = static_cast<unsigned>(rounded >> 52) & 0x7FFu;
    return field - (894u + lowest) <= 255u - lowest;
}

// R(v) as a double, with its common case inline: the double nearest to v
// rounded as roundedBits does, when that double is not exactly halfway
// between two Reals (where the remainder v - double(v) has to decide) and
// the result is a normal Real; everything else takes svx::roundToRealDouble.
inline double realOf(long double v)
{
    const double hi = static_cast<double>(v);
    const std::uint64_t r = roundedBits(hi);
    if ((svx::detail::bitsOf(hi) & 0x1FFFu) != 0x1000u && realFrom(r)) [[likely]]
        return svx::detail::doubleOf(r);
    return svx::roundToRealDouble(v);
}

// svx::roundRealQuotient(a, b), with its common case (a double quotient not
// halfway between two Reals that rounds to a normal Real) inline.
inline double realQuotient(double a, double b)
{
    const double t = a / b;
    const std::uint64_t r = roundedBits(t);
    if ((svx::detail::bitsOf(t) & 0x1FFFu) != 0x1000u && realFrom(r)) [[likely]]
        return svx::detail::doubleOf(r);
    return svx::roundRealQuotient(a, b);
}

// The Real whose value is the double with bits b, for which realFrom holds.
inline Real packNormal(std::uint64_t b) noexcept
{
    const std::uint64_t e = ((b >> 52) & 0x7FFu) - (1023 - svx::detail::kRealBias);
    const std::uint64_t f = (b >> 13) & ((std::uint64_t{1} << 39) - 1);
    const std::uint64_t bytes = e | (f << 8) | ((b >> 63) << 47);
    Real r;
    std::memcpy(r.b, &bytes, 6);  // little-endian, as the layout of Real
    return r;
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
inline double ratio(double p, double q, double h)
{
    double s;
    if (exactDifference(p, q, &s)) [[likely]]
        return realQuotient(s, h);
    return svx::roundToRealDouble((static_cast<long double>(p) - q) / h);
}

// R((p - q) / (r - t)) for Reals held as doubles, likewise.
inline double ratio(double p, double q, double r, double t)
{
    double s, d;
    if (exactDifference(p, q, &s) && exactDifference(r, t, &d)) [[likely]]
        return realQuotient(s, d);
    return svx::roundToRealDouble((static_cast<long double>(p) - q) / (static_cast<long double>(r) - t));
}

// The six bytes of a Real as the low 48 bits of an integer.  rawAt reads
// them with one 8-byte load and leaves the next element's two bytes above
// them (the element must not be the last of its array); rawBefore reads the
// 8 bytes that end with the element (it must not be the first); rawOf reads
// exactly the six bytes.
inline std::uint64_t rawAt(const Real* p) noexcept
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline std::uint64_t rawBefore(const Real* p) noexcept
{
    std::uint64_t w;
    std::memcpy(&w, reinterpret_cast<const std::uint8_t*>(p) - 2, 8);
    return w >> 16;
}
inline std::uint64_t rawOf(const Real& r) noexcept
{
    std::uint32_t lo;
    std::uint16_t hi;
    std::memcpy(&lo, r.b, 4);
    std::memcpy(&hi, r.b + 4, 2);
    return lo | (std::uint64_t{hi} << 32);
}

// The value of the Real in the low 48 bits of w (bits above are ignored), as
// Real::asDouble gives it: the fraction moves up by 5 bits into the double's
// fraction, the exponent byte plus 1023 - 129 into its exponent, the sign bit
// above it; exponent byte 0 is the value 0.
inline double valueOfRaw(std::uint64_t w) noexcept
{
    const std::uint64_t fraction = (w << 5) & 0x000FFFFFFFFFE000u;
    const std::uint64_t e = w & 0xFFu;
    const std::uint64_t top = (e + (1023 - svx::detail::kRealBias)) | ((w >> 36) & 0x800u);
    const std::uint64_t bits = fraction | (top << 52);
    return svx::detail::doubleOf(e != 0 ? bits : 0);
}

// --------------------------------------------- rounding in double arithmetic
//
// Several stores below round a long double expression of Reals to a Real.
// The same expression evaluated in double arithmetic gives a value d; by the
// standard error analysis of sums of products (Higham, Accuracy and
// Stability of Numerical Algorithms, 2nd ed., Lemma 3.1 and section 3.1), a
// value that passes through at most k roundings of unit roundoff w lies within
// k*w/(1-k*w) times the sum of the absolute values of its terms of the exact
// value; so do the long double value (w = 2^-64) and d (w = 2^-53).  When no
// rounding boundary of Real (a value halfway between two Reals) lies within
// that bound of d, the long double value rounds to the same Real as d, and
// the x87 arithmetic and its trips through memory are skipped.  Otherwise the
// caller evaluates the long double expression as before.  The model of one
// relative error per rounding holds throughout: every nonzero Real is at
// least 2^-128, so no product or quotient of the few Reals involved falls
// below the normal range of double, and a difference that small is exact;
// an overflow gives an infinity or a NaN, which fails the test.

// True, with *out the Real nearest to d (as a double), when every value
// within bound of d rounds to that Real: no halfway point between two Reals
// lies within bound, and the Real has an exponent byte of 2..255, so the
// flush to zero below 2^-128 lies beyond bound too (the overflow above the
// largest Real begins at such a halfway point).  A NaN or infinite d or
// bound gives false.
inline bool roundsAlikeExactly(double d, double bound, std::uint64_t* rounded) noexcept
{
    const std::uint64_t bits = svx::detail::bitsOf(d);
    // Distance to the halfway point of d's 40-bit cell, in units of d's last
    // bit (2^-52 of its binade); the halfway points of the neighbouring cells
    // lie at least 2^11 units away (half a cell of the binade below).
    std::int64_t m = static_cast<std::int64_t>(bits & 0x1FFFu) - 0x1000;
    m = m < 0 ? -m : m;
    m = m < 2048 ? m : 2048;
    // d's last bit: exponent field of d less 52 (d is normal when the rest holds).
    const double ulp = svx::detail::doubleOf(((bits & 0x7FF0000000000000u) - (std::uint64_t{52} << 52)));
    *rounded = roundedBits(d);
    return realFrom(*rounded, 2) && bound < static_cast<double>(m) * ulp;
}

// 2^-k as a double.
constexpr double pow2m(int k) { return k == 0 ? 1.0 : 0.5 * pow2m(k - 1); }

// roundsAlikeExactly with a cheaper test first: d more than 64 units of its
// last bit from the halfway point of its cell, and bound below |d| 2^-47,
// which is below 64 of those units (|d| < 2^(E+1) for the unit 2^(E-52)).
inline bool roundsAlike(double d, double bound, std::uint64_t* rounded) noexcept
{
    const std::uint64_t bits = svx::detail::bitsOf(d);
    *rounded = roundedBits(d);
    // (bits & 0x1FFF) - (0x1000 - 64), unsigned: at most 128 within 64 units.
    const bool far = (bits & 0x1FFFu) - 0xFC0u > 0x80u;
    if (far && bound < std::fabs(d) * pow2m(47) && realFrom(*rounded, 2)) [[likely]]
        return true;
    return roundsAlikeExactly(d, bound, rounded);
}

void spline(PMess xp, PMess yp, int n, long double yp1, long double ypn, PMess y2p)
{
    requireCount("point count", n, 2);
    // The points are widened once into doubles, which hold every Real
    // exactly; y2 and u hold values rounded to Real (exact as doubles too), and y2
    // is packed into the caller's array only when the whole solution stands,
    // so a failed call leaves it as it was.  Arithmetic runs in long double
    // (or in double where that gives the same Reals, see roundsAlike).
    std::vector<double> work(4 * (static_cast<std::size_t>(n) + 1));
    double* const xs = work.data();
    double* const ys = xs + n + 1;
    double* const u = ys + n + 1;
    double* const y2 = u + n + 1;
    for (int i = 1; i < n; ++i) {
        xs[i] = valueOfRaw(rawAt(xp + (i - 1)));
        ys[i] = valueOfRaw(rawAt(yp + (i - 1)));
    }
    xs[n] = xp[n - 1].asDouble();
    ys[n] = yp[n - 1].asDouble();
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
            throw LibError(SVX_ERR_ZERO_DIVISOR,
                           "abscissae " + std::to_string(i) + " and " + std::to_string(i + 1) + " are equal");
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
    // The decomposition: y2[i] = R((sig - 1) / p) stays in [-0.5, 0] (by
    // induction: p = R(sig * y2[i-1] + 2) lies in [1.5, 2] for sig in [0, 1]),
    // which the bounds below use only through the checked p >= 1.
    double y2prev = y2[1];
    double uprev = u[1];
    for (int i = 2; i <= n - 1; ++i) {
        const double xm = xs[i - 1], xi = xs[i], xn = xs[i + 1];
        const long double ym = y(i - 1), yi = y(i), yn = y(i + 1);
        const double sig = ratio(xi, xm, xn, xm);  // R((xi - xm) / (xn - xm))
        // p = R(sig * y2prev + 2): two roundings of the terms sig * y2prev and 2.
        double p;
        {
            const double prod = sig * y2prev;
            const double d = prod + 2.0;
            const double bound = pow2m(51) * (std::fabs(prod) + 2.0);
            std::uint64_t r;
            if (roundsAlike(d, bound, &r)) [[likely]] {
                p = svx::detail::doubleOf(r);
            } else {
                p = svx::roundToRealDouble(static_cast<long double>(sig) * y2prev + 2.0L);
            }
        }
        y2prev = ratio(sig, 1.0, p);  // R((sig - 1) / p)
        y2[i] = y2prev;
        const long double ui =
            realOf((yn - yi) / (static_cast<long double>(xn) - xi) - (yi - ym) / (static_cast<long double>(xi) - xm));
        // u = R((6 ui / (xn - xm) - sig * uprev) / p): the first term passes
        // through four roundings (6 ui is exact), the second through three;
        // with p >= 1 the sum of their magnitudes bounds that of the quotient.
        {
            const double t1 = 6.0 * static_cast<double>(ui) / (xn - xm);
            const double t2 = sig * uprev;
            const double d = (t1 - t2) / p;
            const double bound = pow2m(50) * (std::fabs(t1) + std::fabs(t2));
            std::uint64_t r;
            if (p >= 1.0 && roundsAlike(d, bound, &r)) [[likely]] {
                uprev = svx::detail::doubleOf(r);
            } else {
                uprev = svx::roundToRealDouble(
                    (6.0L * ui / (static_cast<long double>(xn) - xm) - static_cast<long double>(sig) * uprev) / p);
            }
        }
        u[i] = uprev;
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
    double next = static_cast<double>(R((un - qn * un1) / (qn * y2n1 + 1.0L)));
    y2[n] = next;
    // Back substitution: y2[k] = R(y2[k] * next + u[k]), two roundings of
    // the terms y2[k] * next and u[k].
    for (int k = n - 1; k >= 1; --k) {
        const double y2k = y2[k], uk = u[k];
        const double prod = y2k * next;
        const double d = prod + uk;
        const double bound = pow2m(51) * (std::fabs(prod) + std::fabs(uk));
        std::uint64_t r;
        if (roundsAlike(d, bound, &r)) [[likely]] {
            next = svx::detail::doubleOf(r);
        } else {
            next = svx::roundToRealDouble(static_cast<long double>(y2k) * next + uk);
        }
        y2[k] = next;
    }
    // Every value is a Real already (zero or normal): packing cannot fail.
    for (int i = 1; i <= n; ++i) y2p[i - 1] = y2[i] == 0 ? Real() : packNormal(svx::detail::bitsOf(y2[i]));
}

// The search key of a Real from its raw bits (bits above the 48 ignored):
// the exponent byte above the 39-bit fraction, and for a negative value
// that magnitude with every bit inverted (-magnitude - 1).  Keys of nonzero
// values are ordered as the values; a zero pattern (exponent byte 0, any
// fraction and sign) gets a key in [-2^39, 2^39), below every positive key
// and above every negative one.
inline std::int64_t keyOfRaw(std::uint64_t w) noexcept
{
    const std::uint64_t mag = ((w & 0xFFu) << 39) | ((w >> 8) & ((std::uint64_t{1} << 39) - 1));
    const auto neg = static_cast<std::uint64_t>(static_cast<std::int64_t>(w << 16) >> 63);
    return static_cast<std::int64_t>(mag ^ neg);
}

// The key a query x is compared with, so that keyOfRaw(element) >
// queryKey(x) exactly when the element is greater than x (every zero
// pattern counting as 0): keyOfRaw for a nonzero x; for a zero x 2^39 - 1,
// above every zero pattern and below every positive key.
inline std::int64_t queryKey(std::uint64_t w) noexcept
{
    if ((w & 0xFFu) == 0) return (std::int64_t{1} << 39) - 1;
    return keyOfRaw(w);
}

// SPLINEVALUE's bisection: klo and khi with xa[klo] <= x < xa[khi] for
// increasing abscissae (the first or last interval beyond the ends), found by
// halving [1, n] at (klo + khi) / 2, also for abscissae out of order.  Two
// halvings run per pass: the keys of the midpoint and of both possible next
// midpoints are loaded together, so the second halving waits for no memory
// (this halves the chain of dependent loads, which bounds the search).
// Every midpoint lies below khi <= n, so its 8-byte load stays inside the n
// elements.
inline void bisect(PMess xa, int n, std::uint64_t xraw, unsigned& kloOut, unsigned& khiOut) noexcept
{
    const std::int64_t key = queryKey(xraw);
    unsigned klo = 1, khi = static_cast<unsigned>(n);
    while (khi - klo > 1) {
        const unsigned k = (klo + khi) >> 1;
        const unsigned ka = (klo + k) >> 1, kb = (k + khi) >> 1;
        const std::int64_t vk = keyOfRaw(rawAt(xa + (k - 1)));
        const std::int64_t va = keyOfRaw(rawAt(xa + (ka - 1)));
        const std::int64_t vb = keyOfRaw(rawAt(xa + (kb - 1)));
        const bool above = vk > key;  // x lies below node k
        khi = above ? k : khi;
        klo = above ? klo : k;
        const unsigned k2 = above ? ka : kb;  // (klo + khi) / 2 now
        const std::int64_t v2 = above ? va : vb;
        const bool more = khi - klo > 1;
        const bool above2 = v2 > key;
        khi = (more && above2) ? k2 : khi;
        klo = (more && !above2) ? k2 : klo;
    }
    kloOut = klo;
    khiOut = khi;
}

// True when the exponent bytes of two Reals (from their raw bits) differ by
// at most 12: then their difference is exact in double, as it needs at most
// 41 + 12 significant bits (a zero Real makes it exact anyway).
inline bool closeExponents(std::uint64_t p, std::uint64_t q) noexcept
{
    const unsigned ep = static_cast<unsigned>(p & 0xFFu), eq = static_cast<unsigned>(q & 0xFFu);
    return ep - eq + 12u <= 24u;
}

// The value at the Real with the raw bits xraw (see rawOf).
Real splineValue(PMess xa, PMess ya, PMess y2a, int n, std::uint64_t xraw)
{
    requireCount("point count", n, 2);
    unsigned klo = 1, khi = static_cast<unsigned>(n);
    bisect(xa, n, xraw, klo, khi);
    // klo < n and khi > 1: the elements at klo are read by rawAt, those at
    // khi by rawBefore; only these six values are unpacked.
    const std::uint64_t loRaw = rawAt(xa + (klo - 1)), hiRaw = rawBefore(xa + (khi - 1));
    const double xd = valueOfRaw(xraw), lod = valueOfRaw(loRaw), hid = valueOfRaw(hiRaw);
    // h = R(xhi - xlo), a = R((xhi - x) / h), b = R((x - xlo) / h), in
    // double arithmetic where it gives the same Reals: the differences are
    // exact when the exponents are close, and the common case is an
    // interval whose length is a Real as it stands (its ends share their
    // exponent), so that the quotients wait for no rounding of h.
    double hd, a, b;
    const double span = hid - lod;
    if (closeExponents(hiRaw, loRaw) && closeExponents(xraw, loRaw) && closeExponents(xraw, hiRaw) &&
        roundedBits(span) == svx::detail::bitsOf(span) && realFrom(svx::detail::bitsOf(span))) [[likely]] {
        hd = span;
        a = realQuotient(hid - xd, hd);
        b = realQuotient(xd - lod, hd);
    } else {
        hd = svx::roundRealSum(hid, -lod);
        if (hd == 0.0)
            throw LibError(SVX_ERR_ZERO_DIVISOR,
                           "abscissae " + std::to_string(klo) + " and " + std::to_string(khi) + " are equal");
        a = ratio(hid, xd, hd);
        b = ratio(xd, lod, hd);
    }
    const double ylo = valueOfRaw(rawAt(ya + (klo - 1))), yhi = valueOfRaw(rawBefore(ya + (khi - 1)));
    const double y2lo = valueOfRaw(rawAt(y2a + (klo - 1))), y2hi = valueOfRaw(rawBefore(y2a + (khi - 1)));
    // a ylo + b yhi + ((a^3 - a) y2lo + (b^3 - b) y2hi) h^2 / 6, in double
    // as a ylo + b yhi + (a^2 - 1) (a y2lo h^2/6) + (b^2 - 1) (b y2hi h^2/6)
    // (the same terms, with a shorter chain of dependent operations): a
    // term passes through at most 10 roundings there (with the rounded 1/6),
    // through 9 in long double; 2^-49 covers both bounds with the rounding of
    // the bound's own sum.  No product of these few Reals falls below the
    // normal range of double, so the bound needs no allowance for that.
    {
        const double hh6 = hd * hd * (1.0 / 6.0);
        const double y2l = y2lo * hh6, y2h = y2hi * hh6;
        const double ta = a * ylo, tb = b * yhi;
        const double ca = a * a - 1.0, cb = b * b - 1.0;
        const double d = ta + tb + (ca * (a * y2l) + cb * (b * y2h));
        const double fa = std::fabs(a), fb = std::fabs(b);
        const double sum = std::fabs(ta) + std::fabs(tb) +
                           ((fa * fa + 1.0) * std::fabs(a * y2l) + (fb * fb + 1.0) * std::fabs(b * y2h));
        std::uint64_t r;
        if (roundsAlike(d, pow2m(49) * sum, &r)) [[likely]]
            return packNormal(r);
    }
    const long double h = hd, al = a, bl = b;
    return Real(al * ylo + bl * yhi + ((al * al * al - al) * y2lo + (bl * bl * bl - bl) * y2hi) * (h * h) / 6.0L);
}

void polint(PMess xap, PMess yap, int n, long double x, long double& yOut, long double& dyOut)
{
    requireCount("point count", n, 1);
    const svx::MessView xa(xap, "xa"), ya(yap, "ya");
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
    // The result travels as the integer of its six bytes (held in a register
    // rather than in a Real in memory).
    std::uint64_t result = 0;
    const std::uint64_t xraw = rawOf(x);
    svx::guarded(SVXMATH3_status(), "SPLINEVALUE", [&] {
        requirePointer(xa, "xa");
        requirePointer(ya, "ya");
        requirePointer(y2a, "y2a");
        requirePointer(*xa, "xa");
        requirePointer(*ya, "ya");
        requirePointer(*y2a, "y2a");
        result = rawOf(splineValue(*xa, *ya, *y2a, n, xraw));
    });
    Real r;
    std::memcpy(r.b, &result, 6);
    return r;
}

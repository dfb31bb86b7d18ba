// SVXMATH1: radix-2 FFT (bit reversal, then Danielson-Lanczos butterflies),
// the real transform packed into a half-length complex one, and FFT
// low-pass smoothing with end-point detrending and zero padding.
#include "svxmath1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH1)

namespace {

using svx::LibError;

inline long double R(long double v) { return svx::roundToRealDouble(v); }

// 2 pi as the transforms have always used it.
constexpr long double kTwoPi = 6.28318530718L;

constexpr int kMaxTransform = MessCapacity / 2 / 1024 * 1024;  // 2048: 2*count elements fit a Mess
constexpr int kMaxSmoothLength = 16384;

// The transforms work on a copy of the caller's data (1-based: d[1..]) held
// as doubles, which hold every Real exactly: every element they store is
// rounded to Real, so the copy holds exactly the Reals the caller's array
// would hold, and it is packed back once at the end.  The arithmetic is that
// of long double; where double arithmetic provably rounds to the same Real
// (below) it runs in double registers.
constexpr int kStackElements = 2 * kMaxTransform;  // 4096: the largest in-array job

// Trigonometric recurrence step of the rotation factor, in double.
inline void advance(double& wr, double& wi, double wpr, double wpi)
{
    const double wtemp = wr;
    wr = double(static_cast<long double>(wr) * wpr - static_cast<long double>(wi) * wpi + wr);
    wi = double(static_cast<long double>(wi) * wpr + static_cast<long double>(wtemp) * wpi + wi);
}

// Rounding in double registers.
//
// Every store rounds a long double value v to the 40-bit significand of a
// Real.  The kernels compute the same expression in double (y) and round y
// instead whenever that provably gives the same Real; otherwise they take
// the long double way.  Rounding to 40 bits only changes where the value
// crosses a midpoint between two neighbouring Reals, so two values give the
// same Real when no midpoint lies between them.
//
// A single operation on doubles: y = RN53(x), v = RN64(x) of the exact
// result x.  Every midpoint is a 53-bit (so also a 64-bit) number, so none
// lies strictly between x and y or between x and v; and v is a midpoint only
// if x lies within half a 64-bit unit of it, which makes y that midpoint as
// well.  So unless y itself is a midpoint (its 13 bits below the Real's last
// bit are 1000000000000), y and v round alike.
//
// An expression of several operations (products and sums of exact inputs):
// each rounding in double errs by at most 2^-53 of its result, each in long
// double by 2^-64, and the errors add up unchanged through the sums; so
// |y - v| < 2^-52 * sigma, sigma the sum of the magnitudes of all
// intermediate results in double (a factor below 1, such as the slope of a
// line, only shrinks an error).  y is accepted when its distance to the
// nearest midpoint, dist units of its last bit 2^(e-52), exceeds twice that
// bound: dist * 2^e > 2 * sigma.  dist is capped at 2048 units, the distance
// to the midpoint just below a power of two, where the 40-bit units are half
// as wide.
//
// Both also require y's exponent to leave the result a normal Real
// (2^-128 <= |result| < 2^127, a carry of the rounding included); zeros and
// everything near the ends of the range take the long double way, which
// also throws the range error exactly where the long double code throws.

constexpr std::uint64_t kLowBits = 0x1FFFu;    // the 13 bits below a Real's last bit
constexpr std::uint64_t kHalfUnit = 0x1000u;   // a midpoint's low bits
constexpr std::uint64_t kMinExp = 895;         // biased double exponent of 2^-128
constexpr std::uint64_t kExpSpan = 1148 - 895; // up to 2^126, rounding up to 2^127 allowed

inline std::uint64_t bitsOf(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double doubleOf(std::uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// The bits of y rounded to 40 bits, the tie excluded by the caller.
inline double roundedBits(std::uint64_t bits) { return doubleOf((bits + kHalfUnit) & ~kLowBits); }

inline bool inFastRange(std::uint64_t bits) { return ((bits >> 52) & 0x7FFu) - kMinExp <= kExpSpan; }

// R(a + b) for doubles a and b, the long double sum rounded.
inline double roundSum(double a, double b)
{
    const double s = a + b;
    const std::uint64_t bits = bitsOf(s);
    if (inFastRange(bits) && (bits & kLowBits) != kHalfUnit) return roundedBits(bits);
    if (s == 0.0) return 0.0;  // a sum of doubles is zero only when it is exactly zero
    return svx::roundRealSum(a, b);
}

// R(a * b) for Reals a and b held as doubles (their product cannot
// underflow a double).
inline double roundProduct(double a, double b)
{
    const double p = a * b;
    const std::uint64_t bits = bitsOf(p);
    if (inFastRange(bits) && (bits & kLowBits) != kHalfUnit) return roundedBits(bits);
    if (p == 0.0) return 0.0;
    return svx::roundToRealDouble(static_cast<long double>(a) * b);
}

// y rounded to a Real in out when that is the rounding of every value within
// 2^-51 * sigma of y (see above); false otherwise.
inline bool roundNear(double y, double sigma, double& out)
{
    const std::uint64_t bits = bitsOf(y);
    const std::int64_t low = std::int64_t(bits & kLowBits) - std::int64_t(kHalfUnit);
    const std::int64_t dist = std::min<std::int64_t>(low < 0 ? -low : low, 2048);
    const double scale = doubleOf(bits & (std::uint64_t{0x7FF} << 52));  // 2^e
    if (!inFastRange(bits) || !(double(dist) * scale > 2.0 * sigma)) return false;
    out = roundedBits(bits);
    return true;
}

void four1(double* data, int count, int direction)
{
    const int n = 2 * count;
    // Bit-reversed order: complex value pairs move together.
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = n / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // Butterflies with spans of 2, 4, 8, ... complex values.
    int mmax = 2;
    while (n > mmax) {
        const int istep = 2 * mmax;
        const double theta = double(kTwoPi / (direction * mmax));
        const long double s = std::sin(0.5L * theta);
        const double wpr = double(-2.0L * s * s);
        const double wpi = double(std::sin(static_cast<long double>(theta)));
        // The first rotation factor is exactly 1: R(1 * kr - 0 * ki) is kr.
        for (int i = 1; i <= n; i += istep) {
            const int k = i + mmax;
            const double kr = data[k], ki = data[k + 1], ir = data[i], ii = data[i + 1];
            data[k] = roundSum(ir, -kr);
            data[k + 1] = roundSum(ii, -ki);
            data[i] = roundSum(ir, kr);
            data[i + 1] = roundSum(ii, ki);
        }
        double wr = 1.0, wi = 0.0;
        advance(wr, wi, wpr, wpi);
        for (int m = 3; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const double kr = data[k], ki = data[k + 1], ir = data[i], ii = data[i + 1];
                // R(wr * kr - wi * ki) and R(wr * ki + wi * kr).
                const double pr1 = wr * kr, pr2 = wi * ki, yr = pr1 - pr2;
                const double pi1 = wr * ki, pi2 = wi * kr, yi = pi1 + pi2;
                double tempr, tempi;
                if (!roundNear(yr, std::fabs(pr1) + std::fabs(pr2) + std::fabs(yr), tempr))
                    tempr = svx::roundToRealDouble(static_cast<long double>(wr) * kr -
                                                   static_cast<long double>(wi) * ki);
                if (!roundNear(yi, std::fabs(pi1) + std::fabs(pi2) + std::fabs(yi), tempi))
                    tempi = svx::roundToRealDouble(static_cast<long double>(wr) * ki +
                                                   static_cast<long double>(wi) * kr);
                data[k] = roundSum(ir, -tempr);
                data[k + 1] = roundSum(ii, -tempi);
                data[i] = roundSum(ir, tempr);
                data[i + 1] = roundSum(ii, tempi);
            }
            advance(wr, wi, wpr, wpi);
        }
        mmax = istep;
    }
}

void realft(double* data, int n, int direction)
{
    double theta = double(kTwoPi / (2.0L * n));
    const long double c1 = 0.5L;
    long double c2;
    if (direction == 1) {
        c2 = -0.5L;
        four1(data, n, 1);
    } else {
        c2 = 0.5L;
        theta = -theta;
    }
    const long double s = std::sin(0.5L * theta);
    const double wpr = double(-2.0L * s * s);
    const double wpi = double(std::sin(static_cast<long double>(theta)));
    double wr = double(1.0L + wpr);
    double wi = wpi;
    const int n2p3 = 2 * n + 3;
    const double hc1 = double(c1), hc2 = double(c2);
    // Frequency k = i - 1 and its partner n - k; the middle one (k = n/2)
    // maps onto itself and is already right.
    for (int i = 2; i <= n / 2; ++i) {
        const int i1 = i + i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
        const double a1 = data[i1], a2 = data[i2], a3 = data[i3], a4 = data[i4];
        // R(c * (x + y)) for c = +-0.5 is R(c*x + c*y): halving is exact.
        const double h1r = roundSum(hc1 * a1, hc1 * a3);
        const double h1i = roundSum(hc1 * a2, -hc1 * a4);
        const double h2r = roundSum(-hc2 * a2, -hc2 * a4);
        const double h2i = roundSum(hc2 * a1, -hc2 * a3);
        // The four results in long double, left to right:
        //   R((h1r + wr h2r) - wi h2i), R((h1i + wr h2i) + wi h2r),
        //   R((h1r - wr h2r) + wi h2i), R((-h1i + wr h2i) + wi h2r).
        const double p1 = wr * h2r, p2 = wi * h2i, p3 = wr * h2i, p4 = wi * h2r;
        const double ap1 = std::fabs(p1), ap2 = std::fabs(p2), ap3 = std::fabs(p3), ap4 = std::fabs(p4);
        const long double wrl = wr, wil = wi;
        const double s1 = h1r + p1, y1 = s1 - p2;
        if (!roundNear(y1, ap1 + ap2 + std::fabs(s1) + std::fabs(y1), data[i1]))
            data[i1] = R(h1r + wrl * h2r - wil * h2i);
        const double s2 = h1i + p3, y2 = s2 + p4;
        if (!roundNear(y2, ap3 + ap4 + std::fabs(s2) + std::fabs(y2), data[i2]))
            data[i2] = R(h1i + wrl * h2i + wil * h2r);
        const double s3 = h1r - p1, y3 = s3 + p2;
        if (!roundNear(y3, ap1 + ap2 + std::fabs(s3) + std::fabs(y3), data[i3]))
            data[i3] = R(h1r - wrl * h2r + wil * h2i);
        const double s4 = -h1i + p3, y4 = s4 + p4;
        if (!roundNear(y4, ap3 + ap4 + std::fabs(s4) + std::fabs(y4), data[i4]))
            data[i4] = R(-static_cast<long double>(h1i) + wrl * h2i + wil * h2r);
        advance(wr, wi, wpr, wpi);
    }
    const double h1r = data[1], d2 = data[2];
    if (direction == 1) {
        data[1] = roundSum(h1r, d2);
        data[2] = roundSum(h1r, -d2);
    } else {
        data[1] = roundSum(hc1 * h1r, hc1 * d2);
        data[2] = roundSum(hc1 * h1r, -hc1 * d2);
        four1(data, n, -1);
    }
}

// y[1..n] holds the curve; y has room for m elements.
void smoothIn(double* y, int n, int m, long double window)
{
    const long double c = R((window / m) * (window / m));
    const double first = y[1], last = y[n];
    const double r = double(R(1.0L / (n - 1)));
    // The line through the end points: first * (n - j) and last * (j - 1)
    // are exact in double (a 40-bit times a 13-bit integer), so the line
    // r * (first * (n - j) + last * (j - 1)) takes two roundings.
    const long double firstl = first, lastl = last, rl = r;
    for (int j = 1; j <= n; ++j) {
        const double a = first * (n - j), b = last * (j - 1), ab = a + b, line = r * ab, v = y[j] - line;
        const double sigma = std::fabs(ab) + std::fabs(line) + std::fabs(v);
        if (!roundNear(v, sigma, y[j])) y[j] = R(y[j] - rl * (firstl * (n - j) + lastl * (j - 1)));
    }
    for (int j = n + 1; j <= m; ++j) y[j] = 0.0;
    const int h = m / 2;
    realft(y, h, 1);
    y[1] = R(static_cast<long double>(y[1]) / h);
    const double cd = double(c);
    double f = 1.0;
    int j = 1;
    for (; j <= h - 1 && f != 0.0; ++j) {
        const int k = 2 * j + 1;
        // R(max(0, (1 - c j^2) / h)): j^2 is exact and h a power of two.
        const double cj = cd * (double(j) * j), u = 1.0 - cj, q = u / h;
        if (!(q > 0.0) || !roundNear(q, (std::fabs(cj) + std::fabs(u)) / h + q, f))
            f = R(std::max(0.0L, (1.0L - c * (static_cast<long double>(j) * j)) / h));
        y[k] = roundProduct(f, y[k]);
        y[k + 1] = roundProduct(f, y[k + 1]);
    }
    // Once the weight is zero it stays zero.
    for (; j <= h - 1; ++j) {
        y[2 * j + 1] = 0.0;
        y[2 * j + 2] = 0.0;
    }
    f = R(std::max(0.0L, (1.0L - 0.25L * window * window) / h));
    y[2] = roundProduct(f, y[2]);
    realft(y, h, -1);
    for (int j = 1; j <= n; ++j) {
        const double a = first * (n - j), b = last * (j - 1), ab = a + b, line = r * ab, v = line + y[j];
        const double sigma = std::fabs(ab) + std::fabs(line) + std::fabs(v);
        if (!roundNear(v, sigma, y[j])) y[j] = R(rl * (firstl * (n - j) + lastl * (j - 1)) + y[j]);
    }
}

// Widens count Reals into d[1..count].
void widen(const Real* p, int count, double* d)
{
    for (int i = 1; i <= count; ++i) d[i] = p[i - 1].asDouble();
}

// Packs d[1..count] (Reals already) into the caller's array.
void pack(const double* d, int count, Real* p)
{
    for (int i = 1; i <= count; ++i) p[i - 1] = Real(d[i]);
}

bool powerOfTwo(int v) { return v >= 1 && (v & (v - 1)) == 0; }

void checkTransform(const PMess* data, int count, int direction, const char* what)
{
    if (data == nullptr || *data == nullptr) throw LibError(SVX_ERR_ARGUMENT, "no array given");
    if (count > kMaxTransform)
        throw LibError(SVX_ERR_CAPACITY, std::string(what) + " " + std::to_string(count) +
                                             " needs more than the 5000 elements of the array (at most " +
                                             std::to_string(kMaxTransform) + ")");
    if (!powerOfTwo(count))
        throw LibError(SVX_ERR_ARGUMENT, std::string(what) + " " + std::to_string(count) + " is not a power of two");
    if (direction != 1 && direction != -1)
        throw LibError(SVX_ERR_ARGUMENT, "direction " + std::to_string(direction) + " is neither +1 nor -1");
}

}  // namespace

SVX_API void FOUR1(PMess* data, int16_t count, int16_t direction)
{
    svx::guarded(SVXMATH1_status(), "FOUR1", [&] {
        checkTransform(data, count, direction, "count");
        double d[kStackElements + 1];
        widen(*data, 2 * count, d);
        four1(d, count, direction);
        pack(d, 2 * count, *data);
    });
}

SVX_API void REALFT(PMess* data, int16_t n, int16_t direction)
{
    svx::guarded(SVXMATH1_status(), "REALFT", [&] {
        checkTransform(data, n, direction, "n");
        double d[kStackElements + 1];
        widen(*data, 2 * n, d);
        realft(d, n, direction);
        pack(d, 2 * n, *data);
    });
}

SVX_API void SMOOFT(PMess* y, int16_t n, Real window)
{
    svx::guarded(SVXMATH1_status(), "SMOOFT", [&] {
        if (y == nullptr || *y == nullptr) throw LibError(SVX_ERR_ARGUMENT, "no array given");
        if (n > MessCapacity) svx::checkCount("point count", n);
        if (n < 2) throw LibError(SVX_ERR_ARGUMENT, "needs at least 2 points, got " + std::to_string(n));
        const long double w = window.value();
        if (w < 0.0L) throw LibError(SVX_ERR_ARGUMENT, "the window may not be negative");
        if (n + 2.0L * w > kMaxSmoothLength + 0.5L)
            throw LibError(SVX_ERR_CAPACITY, "n + 2 * window exceeds " + std::to_string(kMaxSmoothLength) + " points");
        const long L = n + std::lround(2.0L * w);  // rounds halves away from zero
        int m = 2;
        while (m < L) m *= 2;
        // Up to 4096 points the job runs on the stack and all m results go
        // to the caller's array; a longer one runs on a buffer of its own and
        // only y[1..n] is copied back.
        if (m <= kStackElements) {
            double d[kStackElements + 1];
            widen(*y, n, d);
            smoothIn(d, n, m, w);
            pack(d, m, *y);
        } else {
            std::vector<double> work(static_cast<std::size_t>(m) + 1);
            widen(*y, n, work.data());
            smoothIn(work.data(), n, m, w);
            pack(work.data(), n, *y);
        }
    });
}

// SVXMATH1: radix-2 FFT (bit reversal, then Danielson-Lanczos butterflies),
// the real transform packed into a half-length complex one, and FFT
// low-pass smoothing with end-point detrending and zero padding.
#include "libs/svxmath1/svxmath1.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "types/svxstatus.h"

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

// The rotation factors of the recurrences, computed once per size and
// direction and kept: the doubles are those the recurrence yields call by
// call, so the results are the same, without the sequential x87 steps.
// Each table holds (wr, wi) pairs; a pass of FOUR1 with span mmax
// (2 .. 8192) uses mmax / 2 pairs for m = 1, 3, .., mmax - 1 from double
// offset mmax - 2; the unpacking step of REALFT of n (2 .. 8192) uses n / 2
// - 1 pairs for i = 2 .. n / 2 from double offset n.
struct FactorTable {
    std::once_flag once[14];
    double w[2 * 8192];
};

FactorTable g_passFactors[2];    // [direction == 1]
FactorTable g_unpackFactors[2];  // [direction == 1]

int log2Of(int v)
{
    int p = 0;
    while ((1 << p) < v) ++p;
    return p;
}

// Factors of the FOUR1 pass with span mmax.
const double* passFactors(int mmax, int direction)
{
    FactorTable& t = g_passFactors[direction == 1];
    double* w = t.w + (mmax - 2);
    std::call_once(t.once[log2Of(mmax)], [&] {
        const double theta = double(kTwoPi / (direction * mmax));
        const long double s = std::sin(0.5L * theta);
        const double wpr = double(-2.0L * s * s);
        const double wpi = double(std::sin(static_cast<long double>(theta)));
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            w[m - 1] = wr;
            w[m] = wi;
            advance(wr, wi, wpr, wpi);
        }
    });
    return w;
}

// Factors of REALFT's unpacking step for n complex values: pair i - 2 for i.
const double* unpackFactors(int n, int direction)
{
    FactorTable& t = g_unpackFactors[direction == 1];
    double* w = t.w + n;
    std::call_once(t.once[log2Of(n)], [&] {
        double theta = double(kTwoPi / (2.0L * n));
        if (direction != 1) theta = -theta;
        const long double s = std::sin(0.5L * theta);
        const double wpr = double(-2.0L * s * s);
        const double wpi = double(std::sin(static_cast<long double>(theta)));
        double wr = double(1.0L + wpr);
        double wi = wpi;
        for (int i = 2; i <= n / 2; ++i) {
            w[2 * (i - 2)] = wr;
            w[2 * (i - 2) + 1] = wi;
            advance(wr, wi, wpr, wpi);
        }
    });
    return w;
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
// intermediate results in double, each weighted by the factor its error is
// multiplied with on the way to the result (1 through sums, r where a sum is
// multiplied by r afterwards).  y is accepted when its distance to the
// nearest midpoint, dist units of its last bit 2^(e-52), exceeds twice that
// bound: dist * 2^e > 2 * sigma.  dist is capped at 2048 units, the distance
// to the midpoint just below a power of two, where the 40-bit units are half
// as wide.
//
// Both also require y's exponent to leave the result a normal Real
// (2^-128 <= |result| < 2^127, a carry of the rounding included).  Exact
// zeros give +0, as Real(0) does; results near the ends of the range take
// the long double way, which also throws the range error exactly where the
// long double code throws.

constexpr std::uint64_t kLowBits = 0x1FFFu;     // the 13 bits below a Real's last bit
constexpr std::uint64_t kHalfUnit = 0x1000u;    // a midpoint's low bits
constexpr std::uint64_t kMinExp = 895;          // biased double exponent of 2^-128
constexpr std::uint64_t kExpSpan = 1148 - 895;  // up to 2^126, rounding up to 2^127 allowed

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

// The double with the given bits rounded to 40 bits, ties to even (the
// last bit kept is bit 13).
inline double roundedBits(std::uint64_t bits)
{
    return doubleOf((bits + (kHalfUnit - 1) + ((bits >> 13) & 1u)) & ~kLowBits);
}

inline bool inFastRange(std::uint64_t bits) { return ((bits >> 52) & 0x7FFu) - kMinExp <= kExpSpan; }

// R(a + b) for doubles a and b, the long double sum rounded.  A sum that
// lies on a midpoint is a true tie when it is exact (Knuth's two-sum), and
// such sums are common: two Reals whose sum carries into the next binade
// need 41 bits.
inline double roundSum(double a, double b)
{
    const double s = a + b;
    const std::uint64_t bits = bitsOf(s);
    if (inFastRange(bits)) {
        if ((bits & kLowBits) != kHalfUnit) return roundedBits(bits);
        const double bb = s - a;
        if ((a - (s - bb)) + (b - bb) == 0.0) return roundedBits(bits);
    } else if (s == 0.0) {
        return 0.0;  // a sum of doubles is zero only when it is exactly zero
    }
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

// roundNear and roundSum in the two lanes of an SSE2 register (a complex
// value's real and imaginary part).  Lanes that need the long double way
// clear their bits in ok; the caller then redoes the whole step one element
// at a time, so that results and failures come exactly as there.
using V2 = __m128d;

inline V2 absLanes(V2 x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }
inline V2 negLanes(V2 x) { return _mm_xor_pd(_mm_set1_pd(-0.0), x); }
inline V2 allSet() { return _mm_castsi128_pd(_mm_set1_epi64x(-1)); }
inline bool allLanes(V2 ok) { return _mm_movemask_pd(ok) == 3; }

// The 13 low bits of each lane as a double (2^52 + low, less 2^52).
inline V2 lowBits(__m128i bits)
{
    const __m128i low = _mm_and_si128(bits, _mm_set1_epi64x(std::int64_t(kLowBits)));
    return _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(low, _mm_set1_epi64x(0x4330000000000000))), _mm_set1_pd(0x1p52));
}

// 2^-128 <= |y| < 2^126, as inFastRange.
inline V2 inFastRangeLanes(V2 y)
{
    const V2 a = absLanes(y);
    return _mm_and_pd(_mm_cmpge_pd(a, _mm_set1_pd(0x1p-128)), _mm_cmplt_pd(a, _mm_set1_pd(0x1p126)));
}

// roundedBits in each lane; a zero lane gives +0.
inline V2 roundedLanes(__m128i bits, V2 zero)
{
    const __m128i odd = _mm_and_si128(_mm_srli_epi64(bits, 13), _mm_set1_epi64x(1));
    const __m128i up = _mm_add_epi64(_mm_add_epi64(bits, _mm_set1_epi64x(std::int64_t(kHalfUnit) - 1)), odd);
    return _mm_andnot_pd(zero, _mm_castsi128_pd(_mm_and_si128(up, _mm_set1_epi64x(~std::int64_t(kLowBits)))));
}

// roundNear(y, sigma) in each lane, given sigma2 = 2 * sigma.  A zero y with
// sigma zero comes from terms that were all exactly zero: it is +0.
inline V2 roundNearLanes(V2 y, V2 sigma2, V2& ok)
{
    const __m128i bits = _mm_castpd_si128(y);
    const V2 dist = _mm_min_pd(absLanes(_mm_sub_pd(lowBits(bits), _mm_set1_pd(4096.0))), _mm_set1_pd(2048.0));
    const V2 scale = _mm_castsi128_pd(_mm_and_si128(bits, _mm_set1_epi64x(0x7FF0000000000000)));
    const V2 good = _mm_and_pd(inFastRangeLanes(y), _mm_cmpgt_pd(_mm_mul_pd(dist, scale), sigma2));
    const V2 zero = _mm_and_pd(_mm_cmpeq_pd(y, _mm_setzero_pd()), _mm_cmpeq_pd(sigma2, _mm_setzero_pd()));
    ok = _mm_and_pd(ok, _mm_or_pd(good, zero));
    return roundedLanes(bits, zero);
}

// roundSum(a, b) in each lane.
inline V2 roundSumLanes(V2 a, V2 b, V2& ok)
{
    const V2 s = _mm_add_pd(a, b);
    const V2 bb = _mm_sub_pd(s, a);
    const V2 err = _mm_add_pd(_mm_sub_pd(a, _mm_sub_pd(s, bb)), _mm_sub_pd(b, bb));
    const __m128i bits = _mm_castpd_si128(s);
    const V2 settled =
        _mm_or_pd(_mm_cmpneq_pd(lowBits(bits), _mm_set1_pd(4096.0)), _mm_cmpeq_pd(err, _mm_setzero_pd()));
    const V2 zero = _mm_cmpeq_pd(s, _mm_setzero_pd());
    ok = _mm_and_pd(ok, _mm_or_pd(_mm_and_pd(inFastRangeLanes(s), settled), zero));
    return roundedLanes(bits, zero);
}

// The butterfly of the complex values at i and k with the rotation factor
// w = (wr, wr), wn = (-wi, wi) in two lanes; false (nothing stored) when a
// lane needs the long double way.
inline bool butterflyLanes(double* data, int i, int k, V2 w, V2 wn)
{
    const V2 kv = _mm_loadu_pd(data + k), iv = _mm_loadu_pd(data + i);
    // (wr kr - wi ki, wr ki + wi kr)
    const V2 p1 = _mm_mul_pd(w, kv), p2 = _mm_mul_pd(wn, _mm_shuffle_pd(kv, kv, 1)), y = _mm_add_pd(p1, p2);
    const V2 sigma = _mm_add_pd(_mm_add_pd(absLanes(p1), absLanes(p2)), absLanes(y));
    V2 ok = allSet();
    const V2 t = roundNearLanes(y, _mm_add_pd(sigma, sigma), ok);
    const V2 lo = roundSumLanes(iv, negLanes(t), ok);
    const V2 hi = roundSumLanes(iv, t, ok);
    if (!allLanes(ok)) return false;
    _mm_storeu_pd(data + k, lo);
    _mm_storeu_pd(data + i, hi);
    return true;
}

// The butterfly with the rotation factor 1 (temp = k exactly).
inline bool butterflyLanesOne(double* data, int i, int k)
{
    const V2 kv = _mm_loadu_pd(data + k), iv = _mm_loadu_pd(data + i);
    V2 ok = allSet();
    const V2 lo = roundSumLanes(iv, negLanes(kv), ok);
    const V2 hi = roundSumLanes(iv, kv, ok);
    if (!allLanes(ok)) return false;
    _mm_storeu_pd(data + k, lo);
    _mm_storeu_pd(data + i, hi);
    return true;
}

// The butterfly of the complex values at i and k with the rotation factor
// (wr, wi), one element at a time, every rounding as in long double.
void butterfly(double* data, int i, int k, double wr, double wi)
{
    const double kr = data[k], ki = data[k + 1], ir = data[i], ii = data[i + 1];
    // R(wr * kr - wi * ki) and R(wr * ki + wi * kr).
    const double pr1 = wr * kr, pr2 = wi * ki, yr = pr1 - pr2;
    const double pi1 = wr * ki, pi2 = wi * kr, yi = pi1 + pi2;
    double tempr, tempi;
    if (!roundNear(yr, std::fabs(pr1) + std::fabs(pr2) + std::fabs(yr), tempr))
        tempr = svx::roundToRealDouble(static_cast<long double>(wr) * kr - static_cast<long double>(wi) * ki);
    if (!roundNear(yi, std::fabs(pi1) + std::fabs(pi2) + std::fabs(yi), tempi))
        tempi = svx::roundToRealDouble(static_cast<long double>(wr) * ki + static_cast<long double>(wi) * kr);
    data[k] = roundSum(ir, -tempr);
    data[k + 1] = roundSum(ii, -tempi);
    data[i] = roundSum(ir, tempr);
    data[i + 1] = roundSum(ii, tempi);
}

// The same with the rotation factor 1: R(1 * kr - 0 * ki) is kr.
void butterflyOne(double* data, int i, int k)
{
    const double kr = data[k], ki = data[k + 1], ir = data[i], ii = data[i + 1];
    data[k] = roundSum(ir, -kr);
    data[k + 1] = roundSum(ii, -ki);
    data[i] = roundSum(ir, kr);
    data[i + 1] = roundSum(ii, ki);
}

// The butterfly passes in the order of the long double code (rotation
// factor by rotation factor), so that a value beyond the range of Real
// fails where it failed there.
void passesInOrder(double* data, int n, int direction)
{
    for (int mmax = 2; mmax < n; mmax *= 2) {
        const int istep = 2 * mmax;
        const double* factors = passFactors(mmax, direction);
        for (int i = 1; i <= n; i += istep)
            if (!butterflyLanesOne(data, i, i + mmax)) butterflyOne(data, i, i + mmax);
        for (int m = 3; m < mmax; m += 2) {
            const double wr = factors[m - 1], wi = factors[m];
            const V2 w = _mm_set1_pd(wr), wn = _mm_set_pd(wi, -wi);
            for (int i = m; i <= n; i += istep)
                if (!butterflyLanes(data, i, i + mmax, w, wn)) butterfly(data, i, i + mmax, wr, wi);
        }
    }
}

// ------------------------------------------------- AVX2: two butterflies
//
// With AVX2 the passes run block by block on pairs of neighbouring
// butterflies (rotation factors m and m + 2) in four lanes.  Every result is
// the same Real as in order, but a failure would come elsewhere: a pass that
// meets a value of 2^126 or more (the only ones whose rounding can leave the
// range) stops with Replay, and the whole call runs again in order.  Lanes
// that only need the long double rounding are redone one element at a time;
// below 2^126 that cannot fail.  The unpacking step of REALFT and the line
// of SMOOFT run in order with AVX2 as well (two and four points at a time).

struct Replay {};

#define SVX_AVX2 __attribute__((target("avx2")))

using V4 = __m256d;

SVX_AVX2 inline V4 absLanes4(V4 x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }
SVX_AVX2 inline V4 negLanes4(V4 x) { return _mm256_xor_pd(_mm256_set1_pd(-0.0), x); }
SVX_AVX2 inline V4 allSet4() { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }

SVX_AVX2 inline V4 roundedLanes4(__m256i bits, V4 zero)
{
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi64(bits, 13), _mm256_set1_epi64x(1));
    const __m256i up = _mm256_add_epi64(_mm256_add_epi64(bits, _mm256_set1_epi64x(std::int64_t(kHalfUnit) - 1)), odd);
    return _mm256_andnot_pd(zero,
                            _mm256_castsi256_pd(_mm256_and_si256(up, _mm256_set1_epi64x(~std::int64_t(kLowBits)))));
}

// The fast range in four lanes; big collects the lanes of 2^126 and more.
// Bounded: the caller knows every value to lie below 2^126 (only the lower
// end is checked).
template <bool Bounded>
SVX_AVX2 inline V4 inFastRangeLanes4(V4 y, V4& big)
{
    const V4 a = absLanes4(y);
    const V4 above = _mm256_cmp_pd(a, _mm256_set1_pd(0x1p-128), _CMP_GE_OQ);
    if (Bounded) return above;
    const V4 below = _mm256_cmp_pd(a, _mm256_set1_pd(0x1p126), _CMP_LT_OQ);
    big = _mm256_or_pd(big, _mm256_andnot_pd(below, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))));
    return _mm256_and_pd(above, below);
}

// roundNearLanes in four lanes.
template <bool Bounded = false>
SVX_AVX2 inline V4 roundNearLanes4(V4 y, V4 sigma2, V4& ok, V4& big)
{
    const __m256i bits = _mm256_castpd_si256(y);
    const __m256i low = _mm256_and_si256(bits, _mm256_set1_epi64x(std::int64_t(kLowBits)));
    const V4 lowd = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(low, _mm256_set1_epi64x(0x4330000000000000))),
                                  _mm256_set1_pd(0x1p52));
    const V4 dist = _mm256_min_pd(absLanes4(_mm256_sub_pd(lowd, _mm256_set1_pd(4096.0))), _mm256_set1_pd(2048.0));
    const V4 scale = _mm256_castsi256_pd(_mm256_and_si256(bits, _mm256_set1_epi64x(0x7FF0000000000000)));
    const V4 inRange = inFastRangeLanes4<Bounded>(y, big);
    const V4 good = _mm256_and_pd(inRange, _mm256_cmp_pd(_mm256_mul_pd(dist, scale), sigma2, _CMP_GT_OQ));
    const V4 zero = _mm256_and_pd(_mm256_cmp_pd(y, _mm256_setzero_pd(), _CMP_EQ_OQ),
                                  _mm256_cmp_pd(sigma2, _mm256_setzero_pd(), _CMP_EQ_OQ));
    ok = _mm256_and_pd(ok, _mm256_or_pd(good, zero));
    return roundedLanes4(bits, zero);
}

// roundSumLanes in four lanes.
template <bool Bounded = false>
SVX_AVX2 inline V4 roundSumLanes4(V4 a, V4 b, V4& ok, V4& big)
{
    const V4 s = _mm256_add_pd(a, b);
    const V4 bb = _mm256_sub_pd(s, a);
    const V4 err = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bb)), _mm256_sub_pd(b, bb));
    const __m256i bits = _mm256_castpd_si256(s);
    const __m256i low = _mm256_and_si256(bits, _mm256_set1_epi64x(std::int64_t(kLowBits)));
    const V4 tie = _mm256_castsi256_pd(_mm256_cmpeq_epi64(low, _mm256_set1_epi64x(std::int64_t(kHalfUnit))));
    const V4 exact = _mm256_cmp_pd(err, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const V4 inRange = inFastRangeLanes4<Bounded>(s, big);
    const V4 zero = _mm256_cmp_pd(s, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const V4 settled = _mm256_and_pd(inRange, _mm256_or_pd(_mm256_andnot_pd(tie, allSet4()), exact));
    ok = _mm256_and_pd(ok, _mm256_or_pd(settled, zero));
    return roundedLanes4(bits, zero);
}

// The butterflies at i (factor f[0], f[1]) and i + 2 (factor f[2], f[3]),
// their partners at i + mmax and i + mmax + 2.
template <bool Bounded>
SVX_AVX2 inline void butterflyPair(double* data, int i, int k, const double* f)
{
    const V4 fv = _mm256_loadu_pd(f);
    const V4 w = _mm256_permute_pd(fv, 0x0);                                                       // wr wr wr' wr'
    const V4 wn = _mm256_xor_pd(_mm256_permute_pd(fv, 0xF), _mm256_set_pd(0.0, -0.0, 0.0, -0.0));  // -wi wi -wi' wi'
    const V4 kv = _mm256_loadu_pd(data + k), iv = _mm256_loadu_pd(data + i);
    const V4 p1 = _mm256_mul_pd(w, kv), p2 = _mm256_mul_pd(wn, _mm256_permute_pd(kv, 0x5));
    const V4 y = _mm256_add_pd(p1, p2);
    const V4 sigma = _mm256_add_pd(_mm256_add_pd(absLanes4(p1), absLanes4(p2)), absLanes4(y));
    V4 ok = allSet4(), big = _mm256_setzero_pd();
    const V4 t = roundNearLanes4<Bounded>(y, _mm256_add_pd(sigma, sigma), ok, big);
    const V4 lo = roundSumLanes4<Bounded>(iv, negLanes4(t), ok, big);
    const V4 hi = roundSumLanes4<Bounded>(iv, t, ok, big);
    if (!Bounded && _mm256_movemask_pd(big) != 0) throw Replay{};
    if (_mm256_movemask_pd(ok) == 0xF) {
        _mm256_storeu_pd(data + k, lo);
        _mm256_storeu_pd(data + i, hi);
    } else {
        butterfly(data, i, k, f[0], f[1]);
        butterfly(data, i + 2, k + 2, f[2], f[3]);
    }
}

// The first pass (span 2, factor 1): the butterflies at i and i + 4, each
// of the complex values i and i + 2.
template <bool Bounded>
SVX_AVX2 inline void firstPassPair(double* data, int i)
{
    const V4 a = _mm256_loadu_pd(data + i), b = _mm256_loadu_pd(data + i + 4);
    const V4 iv = _mm256_permute2f128_pd(a, b, 0x20), kv = _mm256_permute2f128_pd(a, b, 0x31);
    V4 ok = allSet4(), big = _mm256_setzero_pd();
    const V4 lo = roundSumLanes4<Bounded>(iv, negLanes4(kv), ok, big);
    const V4 hi = roundSumLanes4<Bounded>(iv, kv, ok, big);
    if (!Bounded && _mm256_movemask_pd(big) != 0) throw Replay{};
    if (_mm256_movemask_pd(ok) == 0xF) {
        _mm256_storeu_pd(data + i, _mm256_permute2f128_pd(hi, lo, 0x20));
        _mm256_storeu_pd(data + i + 4, _mm256_permute2f128_pd(hi, lo, 0x31));
    } else {
        butterflyOne(data, i, i + 2);
        butterflyOne(data, i + 4, i + 6);
    }
}

template <bool Bounded>
SVX_AVX2 void passesAvx2(double* data, int n, int direction)
{
    for (int i = 1; i <= n; i += 8) firstPassPair<Bounded>(data, i);
    for (int mmax = 4; mmax < n; mmax *= 2) {
        const int istep = 2 * mmax;
        const double* factors = passFactors(mmax, direction);
        for (int block = 1; block <= n; block += istep)
            for (int m = 1; m < mmax; m += 4)
                butterflyPair<Bounded>(data, block + m - 1, block + m - 1 + mmax, factors + m - 1);
    }
}

// The passes with AVX2.  A butterfly at most doubles the modulus of a
// complex value (|w| = 1 up to a few units of the last place), so with
// every element below 2^126 / (2 count) to begin with no value of the
// passes reaches 2^126 and the passes need not look for one.
SVX_AVX2 void passesAvx2(double* data, int n, int direction)
{
    if (n < 8) {  // a single complex pair at most: the plain way
        passesInOrder(data, n, direction);
        return;
    }
    V4 top = _mm256_setzero_pd();
    for (int i = 1; i <= n; i += 4) top = _mm256_max_pd(top, absLanes4(_mm256_loadu_pd(data + i)));
    const __m128d top2 = _mm_max_pd(_mm256_castpd256_pd128(top), _mm256_extractf128_pd(top, 1));
    const double largest = std::max(_mm_cvtsd_f64(top2), _mm_cvtsd_f64(_mm_unpackhi_pd(top2, top2)));
    if (largest * n < 0x1p126)  // n = 2 count
        passesAvx2<true>(data, n, direction);
    else
        passesAvx2<false>(data, n, direction);
}

bool haveAvx2()
{
#ifdef SVXMATH1_IN_ORDER_ONLY  // the test build of the passes in order
    return false;
#else
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#endif
}

// The bits of every byte in reverse order.
constexpr auto kReversedByte = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int b = 0; b < 8; ++b) r |= ((v >> b) & 1) << (7 - b);
        t[std::size_t(v)] = std::uint8_t(r);
    }
    return t;
}();

void four1(double* data, int count, int direction, bool fast)
{
    const int n = 2 * count;
    // Bit-reversed order: complex value k (elements 2k+1, 2k+2) trades
    // places with complex value reverse(k), the bits of k read backwards
    // (count is at most 2^13).
    const int bits = log2Of(count);
    for (int k = 1; k < count; ++k) {
        const int r = ((kReversedByte[k & 0xFF] << 8) | kReversedByte[k >> 8]) >> (16 - bits);
        if (r > k) {
            const V2 a = _mm_loadu_pd(data + 2 * k + 1), b = _mm_loadu_pd(data + 2 * r + 1);
            _mm_storeu_pd(data + 2 * k + 1, b);
            _mm_storeu_pd(data + 2 * r + 1, a);
        }
    }
    // Butterflies with spans of 2, 4, 8, ... complex values.
    if (fast)
        passesAvx2(data, n, direction);
    else
        passesInOrder(data, n, direction);
}

// One step of REALFT's unpacking in two lanes: the pairs at i1 (a1, a2) and
// i3 (a3, a4) give the results of the scalar step below; false (nothing
// stored) when a lane needs the long double way.
inline bool unpackLanes(double* data, int i1, int i3, double hc1, double hc2, double wr, double wi)
{
    const V2 a = _mm_loadu_pd(data + i1), b = _mm_loadu_pd(data + i3);
    const V2 as = _mm_shuffle_pd(a, a, 1), bs = _mm_shuffle_pd(b, b, 1);
    V2 ok = allSet();
    // (h1r, h1i) = (R(c1 a1 + c1 a3), R(c1 a2 - c1 a4)),
    // (h2r, h2i) = (R(-c2 a2 - c2 a4), R(c2 a1 - c2 a3)).
    const V2 h1 = roundSumLanes(_mm_mul_pd(_mm_set1_pd(hc1), a), _mm_mul_pd(_mm_set_pd(-hc1, hc1), b), ok);
    const V2 h2 = roundSumLanes(_mm_mul_pd(_mm_set_pd(hc2, -hc2), as), _mm_mul_pd(_mm_set1_pd(-hc2), bs), ok);
    const V2 h2s = _mm_shuffle_pd(h2, h2, 1);
    // (h1r + wr h2r - wi h2i, h1i + wr h2i + wi h2r)
    const V2 p = _mm_mul_pd(_mm_set1_pd(wr), h2), q = _mm_mul_pd(_mm_set_pd(wi, -wi), h2s);
    const V2 s12 = _mm_add_pd(h1, p), y12 = _mm_add_pd(s12, q);
    const V2 sigma12 = _mm_add_pd(_mm_add_pd(_mm_add_pd(absLanes(p), absLanes(q)), absLanes(s12)), absLanes(y12));
    // (h1r - wr h2r + wi h2i, -h1i + wr h2i + wi h2r)
    const V2 pm = _mm_mul_pd(_mm_set_pd(wr, -wr), h2), qp = _mm_mul_pd(_mm_set1_pd(wi), h2s);
    const V2 s34 = _mm_add_pd(_mm_xor_pd(h1, _mm_set_pd(-0.0, 0.0)), pm), y34 = _mm_add_pd(s34, qp);
    const V2 sigma34 = _mm_add_pd(_mm_add_pd(_mm_add_pd(absLanes(pm), absLanes(qp)), absLanes(s34)), absLanes(y34));
    const V2 o12 = roundNearLanes(y12, _mm_add_pd(sigma12, sigma12), ok);
    const V2 o34 = roundNearLanes(y34, _mm_add_pd(sigma34, sigma34), ok);
    if (!allLanes(ok)) return false;
    _mm_storeu_pd(data + i1, o12);
    _mm_storeu_pd(data + i3, o34);
    return true;
}

// One step of REALFT's unpacking, one element at a time: frequency k = i - 1
// and its partner n - k.
void unpackStep(double* data, int i, int n2p3, double hc1, double hc2, const double* factors)
{
    const int i1 = i + i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
    const double wr = factors[2 * (i - 2)], wi = factors[2 * (i - 2) + 1];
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
    if (!roundNear(y1, ap1 + ap2 + std::fabs(s1) + std::fabs(y1), data[i1])) data[i1] = R(h1r + wrl * h2r - wil * h2i);
    const double s2 = h1i + p3, y2 = s2 + p4;
    if (!roundNear(y2, ap3 + ap4 + std::fabs(s2) + std::fabs(y2), data[i2])) data[i2] = R(h1i + wrl * h2i + wil * h2r);
    const double s3 = h1r - p1, y3 = s3 + p2;
    if (!roundNear(y3, ap1 + ap2 + std::fabs(s3) + std::fabs(y3), data[i3])) data[i3] = R(h1r - wrl * h2r + wil * h2i);
    const double s4 = -h1i + p3, y4 = s4 + p4;
    if (!roundNear(y4, ap3 + ap4 + std::fabs(s4) + std::fabs(y4), data[i4]))
        data[i4] = R(-static_cast<long double>(h1i) + wrl * h2i + wil * h2r);
}

void unpackInOrder(double* data, int n, double hc1, double hc2, const double* factors)
{
    const int n2p3 = 2 * n + 3;
    for (int i = 2; i <= n / 2; ++i) {
        const int i1 = i + i - 1, i3 = n2p3 - i1 - 1;
        if (!unpackLanes(data, i1, i3, hc1, hc2, factors[2 * (i - 2)], factors[2 * (i - 2) + 1]))
            unpackStep(data, i, n2p3, hc1, hc2, factors);
    }
}

// Steps i and i + 1 of the unpacking in four lanes: (a1, a2) of both lie
// side by side at i1, (a3, a4) at i3 - 2 in the other order.  They run one
// after the other where a lane needs the long double way, so that a failure
// comes where it came in order.
SVX_AVX2 void unpackAvx2(double* data, int n, double hc1, double hc2, const double* factors)
{
    const int n2p3 = 2 * n + 3;
    const V4 signEven = _mm256_set_pd(0.0, -0.0, 0.0, -0.0), signOdd = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    int i = 2;
    for (; i + 1 <= n / 2; i += 2) {
        const int i1 = i + i - 1, i3 = n2p3 - i1 - 1;
        const V4 a = _mm256_loadu_pd(data + i1);
        const V4 braw = _mm256_loadu_pd(data + i3 - 2);
        const V4 b = _mm256_permute2f128_pd(braw, braw, 0x01);
        const V4 as = _mm256_permute_pd(a, 0x5), bs = _mm256_permute_pd(b, 0x5);
        V4 ok = allSet4(), big = _mm256_setzero_pd();
        const V4 h1 = roundSumLanes4(_mm256_mul_pd(_mm256_set1_pd(hc1), a),
                                     _mm256_mul_pd(_mm256_xor_pd(_mm256_set1_pd(hc1), signOdd), b), ok, big);
        const V4 h2 = roundSumLanes4(_mm256_mul_pd(_mm256_xor_pd(_mm256_set1_pd(-hc2), signOdd), as),
                                     _mm256_mul_pd(_mm256_set1_pd(-hc2), bs), ok, big);
        const V4 h2s = _mm256_permute_pd(h2, 0x5);
        const V4 fv = _mm256_loadu_pd(factors + 2 * (i - 2));
        const V4 w = _mm256_permute_pd(fv, 0x0), wi = _mm256_permute_pd(fv, 0xF);
        const V4 p = _mm256_mul_pd(w, h2), q = _mm256_mul_pd(_mm256_xor_pd(wi, signEven), h2s);
        const V4 s12 = _mm256_add_pd(h1, p), y12 = _mm256_add_pd(s12, q);
        const V4 sigma12 =
            _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(absLanes4(p), absLanes4(q)), absLanes4(s12)), absLanes4(y12));
        const V4 pm = _mm256_mul_pd(_mm256_xor_pd(w, signEven), h2), qp = _mm256_mul_pd(wi, h2s);
        const V4 s34 = _mm256_add_pd(_mm256_xor_pd(h1, signOdd), pm), y34 = _mm256_add_pd(s34, qp);
        const V4 sigma34 =
            _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(absLanes4(pm), absLanes4(qp)), absLanes4(s34)), absLanes4(y34));
        const V4 o12 = roundNearLanes4(y12, _mm256_add_pd(sigma12, sigma12), ok, big);
        const V4 o34 = roundNearLanes4(y34, _mm256_add_pd(sigma34, sigma34), ok, big);
        if (_mm256_movemask_pd(ok) == 0xF) {
            _mm256_storeu_pd(data + i1, o12);
            _mm256_storeu_pd(data + i3 - 2, _mm256_permute2f128_pd(o34, o34, 0x01));
        } else {
            unpackStep(data, i, n2p3, hc1, hc2, factors);
            unpackStep(data, i + 1, n2p3, hc1, hc2, factors);
        }
    }
    if (i <= n / 2) unpackStep(data, i, n2p3, hc1, hc2, factors);
}

void realft(double* data, int n, int direction, bool fast)
{
    const long double c1 = 0.5L;
    long double c2;
    if (direction == 1) {
        c2 = -0.5L;
        four1(data, n, 1, fast);
    } else {
        c2 = 0.5L;
    }
    const double* factors = unpackFactors(n, direction);
    const double hc1 = double(c1), hc2 = double(c2);
    // Frequencies k = 1 .. n/2 - 1 with their partners n - k; the middle one
    // (k = n/2) maps onto itself and is already right.
    if (fast)
        unpackAvx2(data, n, hc1, hc2, factors);
    else
        unpackInOrder(data, n, hc1, hc2, factors);
    const double h1r = data[1], d2 = data[2];
    if (direction == 1) {
        data[1] = roundSum(h1r, d2);
        data[2] = roundSum(h1r, -d2);
    } else {
        data[1] = roundSum(hc1 * h1r, hc1 * d2);
        data[2] = roundSum(hc1 * h1r, -hc1 * d2);
        four1(data, n, -1, fast);
    }
}

// The line through the end points: first * (n - j) and last * (j - 1) are
// exact in double (a 40-bit times a 13-bit integer), so the line r * (first
// * (n - j) + last * (j - 1)) takes two roundings, the error of the sum
// scaled by r (at most 1).  These remove it from y[j] (R(y - line)) and add
// it back (R(line + y)), point by point.
struct Line {
    double first, last, r;
    int n;

    void remove(double* y, int j) const
    {
        const double a = first * (n - j), b = last * (j - 1), ab = a + b, line = r * ab, v = y[j] - line;
        if (!roundNear(v, r * std::fabs(ab) + std::fabs(line) + std::fabs(v), y[j]))
            y[j] = R(y[j] - static_cast<long double>(r) *
                                (static_cast<long double>(first) * (n - j) + static_cast<long double>(last) * (j - 1)));
    }
    void addBack(double* y, int j) const
    {
        const double a = first * (n - j), b = last * (j - 1), ab = a + b, line = r * ab, v = line + y[j];
        if (!roundNear(v, r * std::fabs(ab) + std::fabs(line) + std::fabs(v), y[j]))
            y[j] = R(static_cast<long double>(r) *
                         (static_cast<long double>(first) * (n - j) + static_cast<long double>(last) * (j - 1)) +
                     y[j]);
    }
};

// Line::remove (sign -1) or addBack (sign +1) for all points, four at a
// time in AVX2 lanes; where a lane needs the long double way the four points
// run one by one, in order.
SVX_AVX2 void lineAvx2(const Line& line, double* y, double sign)
{
    const int n = line.n;
    const V4 first = _mm256_set1_pd(line.first), last = _mm256_set1_pd(line.last), r = _mm256_set1_pd(line.r);
    const V4 s = _mm256_set1_pd(sign);
    int j = 1;
    for (; j + 3 <= n; j += 4) {
        const V4 nj = _mm256_set_pd(n - j - 3, n - j - 2, n - j - 1, n - j);
        const V4 j1 = _mm256_set_pd(j + 2, j + 1, j, j - 1);
        const V4 ab = _mm256_add_pd(_mm256_mul_pd(first, nj), _mm256_mul_pd(last, j1));
        const V4 l = _mm256_mul_pd(r, ab);
        const V4 v = _mm256_add_pd(_mm256_loadu_pd(y + j), _mm256_mul_pd(s, l));
        const V4 sigma = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(r, absLanes4(ab)), absLanes4(l)), absLanes4(v));
        V4 ok = allSet4(), big = _mm256_setzero_pd();
        const V4 out = roundNearLanes4(v, _mm256_add_pd(sigma, sigma), ok, big);
        if (_mm256_movemask_pd(ok) == 0xF) {
            _mm256_storeu_pd(y + j, out);
        } else {
            for (int t = j; t < j + 4; ++t) sign < 0 ? line.remove(y, t) : line.addBack(y, t);
        }
    }
    for (; j <= n; ++j) sign < 0 ? line.remove(y, j) : line.addBack(y, j);
}

// y[1..n] holds the curve; y has room for m elements.
void smoothIn(double* y, int n, int m, long double window, bool fast)
{
    const long double c = R((window / m) * (window / m));
    const Line line{y[1], y[n], double(R(1.0L / (n - 1))), n};
    if (fast)
        lineAvx2(line, y, -1.0);
    else
        for (int j = 1; j <= n; ++j) line.remove(y, j);
    for (int j = n + 1; j <= m; ++j) y[j] = 0.0;
    const int h = m / 2;
    realft(y, h, 1, fast);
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
    realft(y, h, -1, fast);
    if (fast)
        lineAvx2(line, y, 1.0);
    else
        for (int j = 1; j <= n; ++j) line.addBack(y, j);
}

// A Real's six bytes read as the low 48 bits of a word (little-endian):
// exponent byte, 39 fraction bits, sign in bit 47.
constexpr std::uint64_t kFraction39 = (std::uint64_t{1} << 39) - 1;
constexpr std::uint64_t kExponentShift = 1023 - svx::detail::kRealBias;  // double's bias less the Real's

// Widens count Reals into d[1..count].
void widenPlain(const Real* p, int count, double* d)
{
    for (int i = 1; i <= count; ++i) d[i] = p[i - 1].asDouble();
}

// Packs d[1..count] (Reals already, zero as +0) into the caller's array:
// the six bytes are the exponent byte, the 39 fraction bits and the sign,
// taken straight from the double's fields.
void packPlain(const double* d, int count, Real* p)
{
    for (int i = 1; i <= count; ++i) {
        const std::uint64_t bits = bitsOf(d[i]);
        const std::uint64_t word = bits == 0 ? 0
                                             : (((bits >> 52) & 0x7FFu) - kExponentShift) |
                                                   (((bits >> 13) & kFraction39) << 8) | ((bits >> 63) << 47);
        std::uint8_t bytes[6];
        std::memcpy(bytes, &word, 6);  // little-endian, as the Real's layout
        p[i - 1] = Real::fromBytes(bytes);
    }
}

// The same four Reals at a time: two 16-byte loads (stores) hold records
// i, i + 1 and i + 2, i + 3, each reaching 4 bytes into the next record, so
// the loops stop while record i + 4 still belongs to the job; a byte
// shuffle spreads (gathers) the six-byte records over 8-byte lanes.
SVX_AVX2 void widenAvx2(const Real* p, int count, double* d)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9, 10, 11, -1, -1,  //
                                            0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9, 10, 11, -1, -1);
    int i = 0;
    for (; i + 4 < count; i += 4) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 6 * i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 6 * i + 12));
        const __m256i w = _mm256_shuffle_epi8(_mm256_set_m128i(hi, lo), spread);
        const __m256i e = _mm256_and_si256(w, _mm256_set1_epi64x(0xFF));
        const __m256i sign = _mm256_and_si256(_mm256_slli_epi64(w, 16), _mm256_set1_epi64x(std::int64_t(1ULL << 63)));
        const __m256i fraction =
            _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(w, 8), _mm256_set1_epi64x(kFraction39)), 13);
        const __m256i exponent = _mm256_slli_epi64(_mm256_add_epi64(e, _mm256_set1_epi64x(kExponentShift)), 52);
        const __m256i bits = _mm256_or_si256(sign, _mm256_or_si256(exponent, fraction));
        const __m256i zero = _mm256_cmpeq_epi64(e, _mm256_setzero_si256());
        _mm256_storeu_pd(d + 1 + i, _mm256_castsi256_pd(_mm256_andnot_si256(zero, bits)));
    }
    widenPlain(p + i, count - i, d + i);
}

SVX_AVX2 void packAvx2(const double* d, int count, Real* p)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(p);
    const __m256i gather = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1,  //
                                            0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    int i = 0;
    for (; i + 4 < count; i += 4) {
        const __m256i bits = _mm256_castpd_si256(_mm256_loadu_pd(d + 1 + i));
        const __m256i e = _mm256_sub_epi64(_mm256_and_si256(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(0x7FF)),
                                           _mm256_set1_epi64x(kExponentShift));
        const __m256i fraction =
            _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(bits, 13), _mm256_set1_epi64x(kFraction39)), 8);
        const __m256i sign = _mm256_and_si256(_mm256_srli_epi64(bits, 16), _mm256_set1_epi64x(std::int64_t(1) << 47));
        const __m256i zero = _mm256_cmpeq_epi64(bits, _mm256_setzero_si256());
        const __m256i word = _mm256_andnot_si256(zero, _mm256_or_si256(e, _mm256_or_si256(fraction, sign)));
        const __m256i packed = _mm256_shuffle_epi8(word, gather);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 6 * i), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 6 * i + 12), _mm256_extracti128_si256(packed, 1));
    }
    packPlain(d + i, count - i, p + i);
}

void widen(const Real* p, int count, double* d, bool fast)
{
    if (fast)
        widenAvx2(p, count, d);
    else
        widenPlain(p, count, d);
}

void pack(const double* d, int count, Real* p, bool fast)
{
    if (fast)
        packAvx2(d, count, p);
    else
        packPlain(d, count, p);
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

// Runs job(fast) and, when the reordered fast passes meet a value near the
// end of the range, job(false) from the caller's data again.
template <class Job>
void withReplay(Job job)
{
    if (haveAvx2()) {
        try {
            job(true);
            return;
        } catch (const Replay&) {
        }
    }
    job(false);
}

SVX_API void FOUR1(PMess* data, int16_t count, int16_t direction)
{
    svx::guarded(SVXMATH1_status(), "FOUR1", [&] {
        checkTransform(data, count, direction, "count");
        withReplay([&](bool fast) {
            double d[kStackElements + 1];
            widen(*data, 2 * count, d, fast);
            four1(d, count, direction, fast);
            pack(d, 2 * count, *data, fast);
        });
    });
}

SVX_API void REALFT(PMess* data, int16_t n, int16_t direction)
{
    svx::guarded(SVXMATH1_status(), "REALFT", [&] {
        checkTransform(data, n, direction, "n");
        withReplay([&](bool fast) {
            double d[kStackElements + 1];
            widen(*data, 2 * n, d, fast);
            realft(d, n, direction, fast);
            pack(d, 2 * n, *data, fast);
        });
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
            withReplay([&](bool fast) {
                double d[kStackElements + 1];
                widen(*y, n, d, fast);
                smoothIn(d, n, m, w, fast);
                pack(d, m, *y, fast);
            });
        } else {
            std::vector<double> work(static_cast<std::size_t>(m) + 1);
            withReplay([&](bool fast) {
                widen(*y, n, work.data(), fast);
                smoothIn(work.data(), n, m, w, fast);
                pack(work.data(), n, *y, fast);
            });
        }
    });
}

// The 6-byte floating-point number of every data file and library call.
//
// Layout (little-endian): byte 0 is the exponent biased by 129 (0 means the
// value 0), bytes 1..4 hold the lower 32 bits of the 39-bit fraction, byte 5
// holds the sign in bit 7 and the upper 7 fraction bits.  Value =
// (-1)^s * (1 + f/2^39) * 2^(e-129).  Computation runs in long double and
// every stored value is rounded to this form (round to nearest, ties to even).
//
// The conversions work on bit fields: every Real is exactly a double, so
// rounding takes the long double's nearest double and rounds its 53-bit
// significand to 40 bits (settling the halfway cases with the exact
// remainder), and widening assembles the double's bits from the Real's.  They are inline so
// that the inner loops of the numerical code pay a few integer operations per
// value instead of calls into the maths library.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "Real expects the x87 80-bit extended long double");

namespace svx {

// Thrown when a value cannot be stored as a Real: too large in magnitude
// (about 1.7E38 and above), an infinity or a NaN.  Values too small to be
// represented (below about 2.9E-39) become 0, as the number type has no
// denormals.
class RealRangeError : public std::range_error {
public:
    explicit RealRangeError(long double value);
    long double value() const noexcept { return value_; }

private:
    long double value_;
};

[[noreturn]] void throwRealRange(long double value);

namespace detail {

inline constexpr int kRealBias = 129;
inline constexpr std::uint64_t kHidden = std::uint64_t{1} << 39;  // leading bit of a 40-bit significand
inline constexpr std::uint64_t kCarry = std::uint64_t{1} << 40;

// A value rounded to the 40-bit significand and the exponent byte of a Real.
// kind: 0 a Real (sig, e, negative hold it), 1 zero, 2 no Real form.
struct RealFields {
    std::uint64_t sig;  // 40 bits with the leading bit set
    int e;              // exponent byte 1..255
    bool negative;
    int kind;
};

inline std::uint64_t bitsOf(double d) noexcept
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

inline double doubleOf(std::uint64_t b) noexcept
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Rounds the double with the given bits to 40 significant bits.  tieUp(q)
// decides the halfway case (the bits lie exactly between two 40-bit values
// and q is the lower one): true rounds up.
template <class TieUp>
inline RealFields roundBits(std::uint64_t bits, TieUp tieUp) noexcept
{
    const bool negative = (bits >> 63) != 0;
    const int eb = int((bits >> 52) & 0x7FF);
    if (eb == 0x7FF) return {0, 0, negative, 2};  // infinity, NaN, or beyond double range
    if (eb == 0) return {0, 0, negative, 1};      // zero, or far below the smallest Real
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    std::uint64_t q = m >> 13;
    const std::uint64_t rem = m & 0x1FFFu;
    // Rounding up is decided without a branch: the low bits are as good as
    // random, a branch on them would be mispredicted half the time.
    q += std::uint64_t(rem > 0x1000u);
    if (rem == 0x1000u && tieUp(q)) ++q;
    int e = eb - 1023 + kRealBias;
    if (q == kCarry) {  // carry out of the fraction
        q >>= 1;
        ++e;
    }
    if (e > 255) return {0, 0, negative, 2};
    if (e < 1) {
        // Below the smallest normal value: values that round up to 2^-128
        // are kept, the rest flush to zero (there are no denormals).
        if (e == 0 && q == kCarry - 1) return {kHidden, 1, negative, 0};
        return {0, 0, negative, 1};
    }
    return {q, e, negative, 0};
}

// Rounds v to 40 significant bits by way of the double nearest to v: hi =
// double(v) carries 53 bits, so rounding hi to 40 bits is rounding v to 40
// bits except where hi lies exactly halfway between two 40-bit values; there
// the sign of the remainder v - hi (exact in long double) decides, and only a
// remainder of zero is a true tie (to even).  The 80-bit form is never taken
// apart in memory: x87 loads and stores of it are slow, and a narrower load
// from a wider store defeats store-to-load forwarding.
inline RealFields roundFields(long double v) noexcept
{
    const double hi = static_cast<double>(v);
    return roundBits(bitsOf(hi), [&](std::uint64_t q) {
        const long double lo = v - static_cast<long double>(hi);
        return (hi < 0 ? lo < 0 : lo > 0) || (lo == 0 && (q & 1u));
    });
}

// The same for a double, which is exact: a halfway case is a tie (to even).
inline RealFields roundFields(double v) noexcept
{
    return roundBits(bitsOf(v), [](std::uint64_t q) { return (q & 1u) != 0; });
}

// The double of rounded fields (kind 0 or 1): a Real is exactly a double.
inline double fieldsValue(const RealFields& r) noexcept
{
    if (r.kind != 0) return 0.0;
    return doubleOf((r.negative ? std::uint64_t{1} << 63 : 0) | (std::uint64_t(r.e - kRealBias + 1023) << 52) |
                    ((r.sig - kHidden) << 13));
}

}  // namespace detail

}  // namespace svx

struct Real {
    std::uint8_t b[6];

    constexpr Real() noexcept : b{0, 0, 0, 0, 0, 0} {}
    // Rounds to the nearest Real; throws svx::RealRangeError when the value
    // has no Real representation.
    Real(long double v)  // NOLINT(google-explicit-constructor): a number type
    {
        if (!store(svx::detail::roundFields(v))) svx::throwRealRange(v);
    }
    Real(double v)  // NOLINT(google-explicit-constructor)
    {
        if (!store(svx::detail::roundFields(v))) svx::throwRealRange(v);
    }
    Real(int v) : Real(static_cast<double>(v)) {}

    // Exact widening: every Real is representable in long double.
    long double value() const noexcept { return asDouble(); }
    operator long double() const noexcept { return value(); }  // NOLINT
    // The same value as a double, which also holds every Real exactly.
    double asDouble() const noexcept
    {
        if (b[0] == 0) return 0.0;
        std::uint32_t lo;
        std::memcpy(&lo, b + 1, 4);
        const std::uint64_t f = lo | (std::uint64_t{b[5] & 0x7Fu} << 32);
        return svx::detail::doubleOf((std::uint64_t{b[5] & 0x80u} << 56) |
                                     (std::uint64_t(b[0] - svx::detail::kRealBias + 1023) << 52) | (f << 13));
    }

    // Non-throwing conversion: false (and *out untouched) for a value out of
    // range, an infinity or a NaN.
    static bool tryFrom(long double v, Real* out) noexcept
    {
        Real r;
        if (!r.store(svx::detail::roundFields(v))) return false;
        *out = r;
        return true;
    }
    static Real fromBytes(const std::uint8_t bytes[6]) noexcept
    {
        Real r;
        std::memcpy(r.b, bytes, 6);
        return r;
    }

    Real& operator+=(long double v) { return *this = value() + v; }
    Real& operator-=(long double v) { return *this = value() - v; }
    Real& operator*=(long double v) { return *this = value() * v; }
    Real& operator/=(long double v) { return *this = value() / v; }

    bool identical(const Real& o) const noexcept { return std::memcmp(b, o.b, 6) == 0; }

private:
    // Packs rounded fields; false (and nothing written) when they hold no Real.
    bool store(const svx::detail::RealFields& r) noexcept
    {
        if (r.kind == 2) return false;
        if (r.kind == 1) {
            std::memset(b, 0, 6);
            return true;
        }
        const std::uint64_t f = r.sig - svx::detail::kHidden;  // 39-bit fraction
        const auto lo = static_cast<std::uint32_t>(f);
        b[0] = static_cast<std::uint8_t>(r.e);
        std::memcpy(b + 1, &lo, 4);
        b[5] = static_cast<std::uint8_t>(((f >> 32) & 0x7F) | (r.negative ? 0x80 : 0x00));
        return true;
    }
};

static_assert(sizeof(Real) == 6, "Real must occupy 6 bytes");
static_assert(alignof(Real) == 1, "Real must not be padded");

namespace svx {
// Largest finite magnitude of a Real: (2 - 2^-39) * 2^126.
long double realMax() noexcept;
// Smallest positive Real: 2^-128.
long double realMinPositive() noexcept;

// Rounds v to the precision and range of a Real without packing it: the same
// value as Real(v).value() (so -0 and every value that flushes to zero give
// +0).  Throws like Real(v).
inline double roundToRealDouble(long double v)
{
    const detail::RealFields r = detail::roundFields(v);
    if (r.kind == 2) throwRealRange(v);
    return detail::fieldsValue(r);
}
inline long double roundToReal(long double v) { return roundToRealDouble(v); }

// roundToRealDouble(a + b) for a and b that are Reals held as doubles (their
// long double sum taken first): when the double sum is exact (checked with
// Knuth's two-sum), so is the long double one, and the rounding needs no x87
// arithmetic at all; otherwise it takes the long double way.
inline double roundRealSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double err = (a - (s - bb)) + (b - bb);
    if (err != 0) return roundToRealDouble(static_cast<long double>(a) + b);
    const detail::RealFields r = detail::roundFields(s);
    if (r.kind == 2) throwRealRange(static_cast<long double>(a) + b);
    return detail::fieldsValue(r);
}

// roundToRealDouble(long double(a) / b) for doubles a and b.  The long double
// quotient and the double one both round the exact quotient; rounded again to
// 40 bits they agree with the exact quotient's rounding unless the double
// quotient lies exactly halfway between two Reals (then the long double one
// may too).  Only that case, and a quotient beyond the range of Real or
// double, takes the long double way.
inline double roundRealQuotient(double a, double b)
{
    const double t = a / b;
    const std::uint64_t bits = detail::bitsOf(t);
    if ((bits & 0x1FFFu) != 0x1000u) {
        const detail::RealFields r = detail::roundFields(t);
        if (r.kind != 2) return detail::fieldsValue(r);
    }
    return roundToRealDouble(static_cast<long double>(a) / b);
}
}  // namespace svx

namespace svx {
// The Real that every value within m of v rounds to, when there is one: the
// fast ways of the kernels compute a value in double with a bound m on its
// distance from the value the long double way would round, and keep it only
// where that bound settles the Real.  Rounding a double to Real drops the low
// 13 of its 53 significand bits, rounding to nearest; the rounding is
// monotonic, so every value closer to v than the nearest midpoint between two
// Reals rounds as v does.  In units of the last bit of v that midpoint lies
// |rem - 2^12| away (rem the dropped bits) within v's binade; below the
// binade's first Real the steps are half as wide, so there it may lie only
// rem + 2^11 away.  False for zero, for values near or beyond the ends of the
// range of Real, and where the bound does not settle it (r is then
// unspecified).  Computed without branches: the low bits are as good as
// random.
inline bool roundToRealWithin(double v, double m, double& r) noexcept
{
    const std::uint64_t bits = detail::bitsOf(v);
    const int eb = int((bits >> 52) & 0x7FF);
    const std::int64_t rem = std::int64_t(bits & 0x1FFFu);
    const std::int64_t off = rem - 0x1000;
    const std::int64_t sign = off >> 63;
    std::int64_t units = (off ^ sign) - sign;
    const bool firstOfBinade = (bits & 0x000FFFFFFFFFE000u) == 0;
    const std::int64_t below = rem + 0x800;
    units = (firstOfBinade && below < units) ? below : units;
    r = detail::doubleOf((bits & ~std::uint64_t{0x1FFF}) + (std::uint64_t(off > 0) << 13));
    const bool inRange = eb >= 1023 - 127 && eb <= 1023 + 125;  // r within [2^-128, 2^126]
    return inRange && m < double(units) * detail::doubleOf(std::uint64_t(inRange ? eb - 52 : 1) << 52);
}
}  // namespace svx

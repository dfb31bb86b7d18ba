// The 6-byte floating-point number of every data file and library call.
//
// Layout (little-endian): byte 0 is the exponent biased by 129 (0 means the
// value 0), bytes 1..4 hold the lower 32 bits of the 39-bit fraction, byte 5
// holds the sign in bit 7 and the upper 7 fraction bits.  Value =
// (-1)^s * (1 + f/2^39) * 2^(e-129).  Computation runs in long double and
// every stored value is rounded to this form (round to nearest, ties to even).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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

}  // namespace svx

struct Real {
    std::uint8_t b[6];

    constexpr Real() noexcept : b{0, 0, 0, 0, 0, 0} {}
    // Rounds to the nearest Real; throws svx::RealRangeError when the value
    // has no Real representation.
    Real(long double v);  // NOLINT(google-explicit-constructor): a number type
    Real(double v) : Real(static_cast<long double>(v)) {}
    Real(int v) : Real(static_cast<long double>(v)) {}

    // Exact widening: every Real is representable in long double.
    long double value() const noexcept;
    operator long double() const noexcept { return value(); }  // NOLINT

    // Non-throwing conversion: false (and *out untouched) for a value out of
    // range, an infinity or a NaN.
    static bool tryFrom(long double v, Real* out) noexcept;
    static Real fromBytes(const std::uint8_t bytes[6]) noexcept;

    Real& operator+=(long double v) { return *this = value() + v; }
    Real& operator-=(long double v) { return *this = value() - v; }
    Real& operator*=(long double v) { return *this = value() * v; }
    Real& operator/=(long double v) { return *this = value() / v; }

    bool identical(const Real& o) const noexcept;
};

static_assert(sizeof(Real) == 6, "Real must occupy 6 bytes");
static_assert(alignof(Real) == 1, "Real must not be padded");

namespace svx {
// Largest finite magnitude of a Real: (2 - 2^-39) * 2^126.
long double realMax() noexcept;
// Smallest positive Real: 2^-128.
long double realMinPositive() noexcept;
// Rounds v to the precision of a Real and back (throws like Real(v)).
inline long double roundToReal(long double v) { return Real(v).value(); }
}  // namespace svx

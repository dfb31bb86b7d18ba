#include "svxreal.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace svx {

namespace {
std::string describe(long double v)
{
    std::ostringstream s;
    s.precision(12);
    s << "value " << v << " cannot be stored as a 6-byte Real";
    return s.str();
}
}  // namespace

RealRangeError::RealRangeError(long double value) : std::range_error(describe(value)), value_(value) {}

long double realMax() noexcept { return std::ldexp(2.0L - std::ldexp(1.0L, -39), 126); }
long double realMinPositive() noexcept { return std::ldexp(1.0L, -128); }

}  // namespace svx

bool Real::tryFrom(long double v, Real* out) noexcept
{
    if (std::isnan(v) || std::isinf(v)) return false;
    Real r;
    if (v == 0.0L) {
        *out = r;
        return true;
    }
    const bool negative = std::signbit(v);
    long double a = std::fabs(v);
    int exp2 = 0;
    long double m = std::frexp(a, &exp2);  // a = m * 2^exp2, m in [0.5, 1)
    // a = (1 + f/2^39) * 2^(exp2-1); scale the mantissa to 40 bits.
    long double scaled = std::ldexp(m, 40);  // in [2^39, 2^40)
    // Round to nearest integer, ties to even (the default rounding mode).
    long double rounded = std::nearbyint(scaled);
    auto mant = static_cast<std::uint64_t>(rounded);
    int e = exp2 - 1 + 129;
    if (mant == (std::uint64_t{1} << 40)) {  // carry out of the fraction
        mant >>= 1;
        ++e;
    }
    if (e > 255) return false;
    if (e < 1) {
        // Below the smallest normal value: values that round up to 2^-128
        // are kept, the rest flush to zero (there are no denormals).
        if (e == 0 && mant == (std::uint64_t{1} << 40) - 1) {
            e = 1;
            mant = std::uint64_t{1} << 39;
        } else {
            *out = r;
            return true;
        }
    }
    const std::uint64_t f = mant - (std::uint64_t{1} << 39);  // 39-bit fraction
    r.b[0] = static_cast<std::uint8_t>(e);
    r.b[1] = static_cast<std::uint8_t>(f & 0xFF);
    r.b[2] = static_cast<std::uint8_t>((f >> 8) & 0xFF);
    r.b[3] = static_cast<std::uint8_t>((f >> 16) & 0xFF);
    r.b[4] = static_cast<std::uint8_t>((f >> 24) & 0xFF);
    r.b[5] = static_cast<std::uint8_t>(((f >> 32) & 0x7F) | (negative ? 0x80 : 0x00));
    *out = r;
    return true;
}

Real::Real(long double v) : b{0, 0, 0, 0, 0, 0}
{
    if (!tryFrom(v, this)) throw svx::RealRangeError(v);
}

long double Real::value() const noexcept
{
    if (b[0] == 0) return 0.0L;
    std::uint64_t f = std::uint64_t{b[1]} | (std::uint64_t{b[2]} << 8) | (std::uint64_t{b[3]} << 16) |
                      (std::uint64_t{b[4]} << 24) | (std::uint64_t{b[5] & 0x7Fu} << 32);
    long double m = 1.0L + std::ldexp(static_cast<long double>(f), -39);
    long double v = std::ldexp(m, int(b[0]) - 129);
    return (b[5] & 0x80u) ? -v : v;
}

Real Real::fromBytes(const std::uint8_t bytes[6]) noexcept
{
    Real r;
    std::memcpy(r.b, bytes, 6);
    return r;
}

bool Real::identical(const Real& o) const noexcept { return std::memcmp(b, o.b, 6) == 0; }

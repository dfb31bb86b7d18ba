// Fast conversions between Real and the x87 extended long double, for the
// inner loops of the numerical libraries.  They give bit for bit the results
// of Real(long double) and Real::value() (round to nearest, ties to even;
// values below the smallest Real become 0; infinities, NaNs and values too
// large fail), working on the bit fields instead of frexp/ldexp/nearbyint.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "svxreal.h"
#include "svxtypes.h"

namespace svx {

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::is_iec559,
              "the fast Real conversions expect the x87 80-bit long double");

namespace detail {
// 2^(e - 129 - 39) for every exponent byte e: the weight of the lowest
// fraction bit, built by exact halvings.
struct RealScale {
    double w[256];  // every weight is a power of two within double range
    constexpr RealScale() : w{}
    {
        double v = 1.0;
        for (int i = 0; i < 168; ++i) v /= 2;  // 2^-168 = weight at e = 0
        for (int e = 0; e < 256; ++e) {
            w[e] = v;
            v *= 2;
        }
    }
};
inline constexpr RealScale kRealScale{};
}  // namespace detail

// Exact widening of a Real: the 40-bit significand as an integer times the
// weight of its lowest bit.
inline long double realValue(const Real& r) noexcept
{
    if (r.b[0] == 0) return 0.0L;
    const std::int64_t sig = std::int64_t(std::uint64_t{r.b[1]} | (std::uint64_t{r.b[2]} << 8) |
                                          (std::uint64_t{r.b[3]} << 16) | (std::uint64_t{r.b[4]} << 24) |
                                          (std::uint64_t{r.b[5] & 0x7Fu} << 32) | (std::uint64_t{1} << 39));
    const long double v = static_cast<long double>(sig) * detail::kRealScale.w[r.b[0]];
    return (r.b[5] & 0x80u) ? -v : v;
}

// Rounds v to a Real; false (and *out untouched) when v has no Real form.
inline bool realFrom(long double v, Real* out) noexcept
{
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    std::uint64_t mant;
    std::uint16_t se;
    std::memcpy(&mant, bytes, 8);
    std::memcpy(&se, bytes + 8, 2);
    const int exp15 = se & 0x7FFF;
    if (exp15 == 0x7FFF) return false;  // infinity or NaN
    if (exp15 == 0 || (mant >> 63) == 0) {  // zero or far below the smallest Real
        *out = Real();
        return true;
    }
    std::uint64_t q = mant >> 24;
    const std::uint64_t rem = mant & 0xFFFFFFu;
    if (rem > 0x800000u || (rem == 0x800000u && (q & 1u))) ++q;
    int e = exp15 - 16383 + 129;
    if (q == (std::uint64_t{1} << 40)) {
        q >>= 1;
        ++e;
    }
    if (e > 255) return false;
    if (e < 1) {
        if (e == 0 && q == (std::uint64_t{1} << 40) - 1) {
            e = 1;
            q = std::uint64_t{1} << 39;
        } else {
            *out = Real();
            return true;
        }
    }
    const std::uint64_t f = q - (std::uint64_t{1} << 39);
    Real r;
    r.b[0] = static_cast<std::uint8_t>(e);
    r.b[1] = static_cast<std::uint8_t>(f & 0xFF);
    r.b[2] = static_cast<std::uint8_t>((f >> 8) & 0xFF);
    r.b[3] = static_cast<std::uint8_t>((f >> 16) & 0xFF);
    r.b[4] = static_cast<std::uint8_t>((f >> 24) & 0xFF);
    r.b[5] = static_cast<std::uint8_t>(((f >> 32) & 0x7F) | ((se & 0x8000u) ? 0x80 : 0x00));
    *out = r;
    return true;
}

// Real(v), fast; throws RealRangeError like it.
inline Real toReal(long double v)
{
    Real r;
    if (!realFrom(v, &r)) throw RealRangeError(v);
    return r;
}

// v rounded to the precision of a Real and widened back.
inline long double roundReal(long double v) { return realValue(toReal(v)); }

// 1-based checked access to a curve through a PMess, reading and writing
// with the fast conversions: v(i) reads element i, v.set(i, x) stores x
// rounded to Real.
class RealVec {
public:
    RealVec(Real* p, const char* name, long capacity = 5000) : p_(p), name_(name), cap_(capacity) {}
    long double operator()(long i) const { return realValue(at(i)); }
    void set(long i, long double v) const { at(i) = toReal(v); }
    Real& at(long i) const
    {
        if (i < 1 || i > cap_) throwIndexError(name_, i, 1, cap_);
        return p_[i - 1];
    }

private:
    Real* p_;
    const char* name_;
    long cap_;
};

}  // namespace svx

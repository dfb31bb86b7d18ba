// The fast Real conversions of the numerical libraries against the Real
// type itself, over random values of every magnitude and the boundary
// values (ties, carries, range limits).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "svxrealfast.h"

namespace {

void expectSame(long double v)
{
    Real slow, fast;
    const bool okSlow = Real::tryFrom(v, &slow);
    const bool okFast = svx::realFrom(v, &fast);
    ASSERT_EQ(okFast, okSlow) << v;
    if (!okSlow) return;
    ASSERT_TRUE(fast.identical(slow)) << v;
    const long double back = svx::realValue(fast);
    ASSERT_EQ(back, slow.value()) << v;
    ASSERT_EQ(std::signbit(back), std::signbit(slow.value())) << v;
}

TEST(RealFast, AgreesWithRealOnRandomValues)
{
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 2000000; ++i) {
        // Random 64-bit mantissa and an exponent over the Real range and
        // beyond it.
        std::uint64_t m = rng() | (std::uint64_t{1} << 63);
        // Every other value sits on or next to a rounding tie.
        static const std::uint64_t lows[] = {0x800000u, 0x7FFFFFu, 0x800001u, 0xFFFFFFu};
        if (i % 2) m = (m & ~std::uint64_t{0xFFFFFF}) | lows[(i / 2) % 4];
        const int e = int(rng() % 330) - 165;
        long double v = std::ldexp(static_cast<long double>(m), e - 63);
        if (rng() & 1) v = -v;
        expectSame(v);
    }
}

TEST(RealFast, EdgeCases)
{
    const long double tie = 1.0L + std::ldexp(1.0L, -40);  // halfway between two Reals
    const long double cases[] = {
        0.0L, -0.0L, 1.0L, -1.0L, 20.0L, 250.0L, 1E30L, 9.9E29L, 0.1L, 1E-07L,
        tie, -tie, tie + std::ldexp(1.0L, -41), 1.0L + 3 * std::ldexp(1.0L, -40),  // ties to even both ways
        2.0L - std::ldexp(1.0L, -41),                                              // rounds up to 2 (carry)
        svx::realMax(), -svx::realMax(), svx::realMax() * (1 + std::ldexp(1.0L, -41)),
        svx::realMax() * 2, svx::realMinPositive(), svx::realMinPositive() / 2,
        svx::realMinPositive() * (1 - std::ldexp(1.0L, -41)), svx::realMinPositive() * (1 - std::ldexp(1.0L, -39)),
        std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::denorm_min(),
        std::numeric_limits<long double>::min(), std::numeric_limits<long double>::max(),
    };
    for (long double v : cases) expectSame(v);
    EXPECT_THROW(svx::toReal(1e39L), svx::RealRangeError);
    EXPECT_EQ(svx::roundReal(0.1L), Real(0.1L).value());
}

TEST(RealFast, WideningIsExactForEveryExponent)
{
    for (int e = 1; e <= 255; ++e) {
        for (std::uint8_t top : {std::uint8_t(0x00), std::uint8_t(0x7F), std::uint8_t(0x80), std::uint8_t(0xFF)}) {
            const std::uint8_t bytes[6] = {std::uint8_t(e), 0x12, 0x34, 0x56, 0x78, top};
            const Real r = Real::fromBytes(bytes);
            ASSERT_EQ(svx::realValue(r), r.value()) << e;
        }
    }
}

}  // namespace

// The bit-level conversions of Real against a conversion written with the
// maths library (frexp, ldexp, nearbyint), over random values of every
// magnitude and the boundary values: ties, carries, the range limits, the
// values that flush to zero and the signed zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "types/svxreal.h"

namespace {

// Reference: the Real nearest to v by frexp/ldexp/nearbyint; false when v
// has no Real form.
bool referenceFrom(long double v, Real* out)
{
    if (std::isnan(v) || std::isinf(v)) return false;
    Real r;
    if (v == 0.0L) {
        *out = r;
        return true;
    }
    const bool negative = std::signbit(v);
    int exp2 = 0;
    const long double m = std::frexp(std::fabs(v), &exp2);  // |v| = m * 2^exp2, m in [0.5, 1)
    auto mant = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(m, 40)));
    int e = exp2 - 1 + 129;
    if (mant == (std::uint64_t{1} << 40)) {
        mant >>= 1;
        ++e;
    }
    if (e > 255) return false;
    if (e < 1) {
        if (e == 0 && mant == (std::uint64_t{1} << 40) - 1) {
            e = 1;
            mant = std::uint64_t{1} << 39;
        } else {
            *out = r;
            return true;
        }
    }
    const std::uint64_t f = mant - (std::uint64_t{1} << 39);
    r.b[0] = static_cast<std::uint8_t>(e);
    for (int k = 0; k < 4; ++k) r.b[1 + k] = static_cast<std::uint8_t>((f >> (8 * k)) & 0xFF);
    r.b[5] = static_cast<std::uint8_t>(((f >> 32) & 0x7F) | (negative ? 0x80 : 0x00));
    *out = r;
    return true;
}

long double referenceValue(const Real& r)
{
    if (r.b[0] == 0) return 0.0L;
    std::uint64_t f = 0;
    for (int k = 0; k < 4; ++k) f |= std::uint64_t{r.b[1 + k]} << (8 * k);
    f |= std::uint64_t{r.b[5] & 0x7Fu} << 32;
    const long double v = std::ldexp(1.0L + std::ldexp(static_cast<long double>(f), -39), int(r.b[0]) - 129);
    return (r.b[5] & 0x80u) ? -v : v;
}

bool sameBits(long double a, long double b)
{
    // The ten value bytes; the padding of the 16-byte long double is not part of it.
    return std::memcmp(&a, &b, 10) == 0;
}

void expectSame(long double v)
{
    Real ref, got(7);
    const bool refOk = referenceFrom(v, &ref);
    ASSERT_EQ(Real::tryFrom(v, &got), refOk) << v;
    if (!refOk) {
        EXPECT_EQ(got.value(), 7.0L) << "a refused conversion must leave the target alone";
        EXPECT_THROW((void)Real(v), svx::RealRangeError) << v;
        EXPECT_THROW((void)svx::roundToReal(v), svx::RealRangeError) << v;
        return;
    }
    ASSERT_TRUE(got.identical(ref)) << v;
    ASSERT_TRUE(Real(v).identical(ref)) << v;
    const long double back = referenceValue(ref);
    ASSERT_TRUE(sameBits(got.value(), back)) << v;
    ASSERT_TRUE(sameBits(svx::roundToReal(v), back)) << v;
}

// A long double with the given 64-bit significand (leading bit set) and
// binary exponent e (value in [2^e, 2^(e+1))).
long double make(std::uint64_t mant, int e, bool negative)
{
    const long double v = std::ldexp(static_cast<long double>(mant | (std::uint64_t{1} << 63)), e - 63);
    return negative ? -v : v;
}

TEST(RealBits, AgreesWithTheLibmConversionOnRandomValues)
{
    std::mt19937_64 rng(12345);
    // Low 24 bits on and beside the rounding tie.
    static const std::uint64_t lows[] = {0x800000u, 0x7FFFFFu, 0x800001u, 0xFFFFFFu, 0};
    for (int i = 0; i < 1000000; ++i) {
        std::uint64_t m = rng();
        if (i % 2) m = (m & ~std::uint64_t{0xFFFFFF}) | lows[(i / 2) % 5];
        // Exponents over the Real range and beyond it on both sides.
        const int e = int(rng() % 340) - 170;
        expectSame(make(m, e, rng() & 1));
    }
}

TEST(RealBits, AgreesAtTheEdgesOfTheRange)
{
    std::mt19937_64 rng(99);
    // Around 2^-128 (the smallest Real; below it the values flush to zero),
    // 2^-129 and 2^127 (the largest exponent), every significand pattern
    // that matters for the carry.
    static const std::uint64_t highs[] = {0xFFFFFFFFFF000000u, 0xFFFFFFFFFF800000u, 0xFFFFFFFFFF7FFFFFu,
                                          0xFFFFFFFFFEFFFFFFu, 0xFFFFFFFFFE800000u, 0x8000000000000000u,
                                          0x8000000000800000u, 0x8000000001800000u};
    for (int e : {-130, -129, -128, -127, 125, 126, 127, 128})
        for (std::uint64_t m : highs)
            for (bool neg : {false, true}) expectSame(make(m, e, neg));
    for (int i = 0; i < 200000; ++i) expectSame(make(rng(), int(rng() % 6) - 131 + (i % 2) * 257, rng() & 1));

    const long double tie = 1.0L + std::ldexp(1.0L, -40);  // halfway between two Reals
    const long double cases[] = {
        0.0L,
        -0.0L,
        1.0L,
        -1.0L,
        20.0L,
        250.0L,
        1E30L,
        9.9E29L,
        0.1L,
        1E-07L,
        tie,
        -tie,
        1.0L + 3 * std::ldexp(1.0L, -40),
        2.0L - std::ldexp(1.0L, -41),
        svx::realMax(),
        -svx::realMax(),
        svx::realMax() * (1 + std::ldexp(1.0L, -41)),
        svx::realMax() * 2,
        svx::realMinPositive(),
        svx::realMinPositive() / 2,
        -svx::realMinPositive() / 2,
        svx::realMinPositive() * (1 - std::ldexp(1.0L, -41)),
        svx::realMinPositive() * (1 - std::ldexp(1.0L, -39)),
        std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::denorm_min(),
        -std::numeric_limits<long double>::denorm_min(),
        std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::max(),
    };
    for (long double v : cases) expectSame(v);
}

TEST(RealBits, DoublesAndSumsOfRealsRoundLikeTheirLongDoubles)
{
    std::mt19937_64 rng(2024);
    // Low 13 bits of a double's significand on and beside the halfway point
    // of a Real.
    static const std::uint64_t lows[] = {0x1000u, 0x0FFFu, 0x1001u, 0, 0x1FFFu};
    for (int i = 0; i < 500000; ++i) {
        std::uint64_t bits = rng();
        if (i % 2) bits = (bits & ~std::uint64_t{0x1FFF}) | lows[(i / 2) % 5];
        // Exponents over the Real range and a little beyond.
        const std::uint64_t e = 1023 - 140 + rng() % 280;
        bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | (e << 52);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        Real ref, got(7);
        const bool refOk = referenceFrom(d, &ref);
        bool gotOk = true;
        try {
            got = Real(d);
        } catch (const svx::RealRangeError&) {
            gotOk = false;
        }
        ASSERT_EQ(gotOk, refOk) << d;
        if (refOk) {
            ASSERT_TRUE(got.identical(ref)) << d;
        }
    }
    // Sums of two Reals of every sign and of exponents near and far apart:
    // exact in double or not, ties, carries, cancellation to zero.
    std::uniform_int_distribution<int> spread(-70, 70);
    for (int i = 0; i < 500000; ++i) {
        const double a = Real(make(rng(), int(rng() % 200) - 100, rng() & 1)).asDouble();
        double b = Real(make(rng(), std::clamp(int(std::ilogb(a)) + spread(rng), -128, 125), rng() & 1)).asDouble();
        if (i % 7 == 0) b = -a;
        if (i % 11 == 0) b = Real(-a * (1 + std::ldexp(1.0, -39))).asDouble();
        const long double sum = static_cast<long double>(a) + b;
        Real ref;
        if (!referenceFrom(sum, &ref)) {
            EXPECT_THROW((void)svx::roundRealSum(a, b), svx::RealRangeError);
            continue;
        }
        ASSERT_TRUE(sameBits(svx::roundRealSum(a, b), referenceValue(ref))) << a << " + " << b;
    }
}

TEST(RealBits, NegativeZeroAndFlushedValuesReadBackAsPositiveZero)
{
    for (long double v : {-0.0L, -svx::realMinPositive() / 3, -std::numeric_limits<long double>::denorm_min()}) {
        EXPECT_FALSE(std::signbit(svx::roundToReal(v))) << v;
        EXPECT_FALSE(std::signbit(Real(v).value())) << v;
        EXPECT_TRUE(Real(v).identical(Real())) << v;
    }
}

TEST(RealBits, WideningIsExactForEveryPattern)
{
    std::mt19937_64 rng(7);
    for (int e = 0; e <= 255; ++e) {
        for (int k = 0; k < 64; ++k) {
            std::uint8_t bytes[6] = {std::uint8_t(e)};
            for (int j = 1; j < 6; ++j) bytes[j] = std::uint8_t(rng());
            if (k < 4) bytes[5] = std::uint8_t(k * 0x55);
            const Real r = Real::fromBytes(bytes);
            ASSERT_TRUE(sameBits(r.value(), referenceValue(r))) << e;
        }
    }
}

}  // namespace

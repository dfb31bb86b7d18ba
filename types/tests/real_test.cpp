/*
 * Checks how Real encodes, rounds and limits its values, then the bounds checks of the arrays and
 * the truncation of PString. Known values are compared with handwritten byte patterns in both
 * directions, whereas the rounding and range tests go through value() and tryFrom. The tests share
 * no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "tests/support/testsupport.h"
#include "types/svxreal.h"
#include "types/svxtypes.h"

namespace {

using Bytes = std::array<std::uint8_t, 6>;

Bytes bytesOf(const Real& r) { return {r.b[0], r.b[1], r.b[2], r.b[3], r.b[4], r.b[5]}; }

struct Case {
    long double value;
    Bytes bytes;
};

class RealPatterns : public ::testing::TestWithParam<Case> {};

TEST_P(RealPatterns, EncodesAndDecodesByteForByte)
{
    const Case& c = GetParam();
    EXPECT_EQ(bytesOf(Real(c.value)), c.bytes);
    const Real back = Real::fromBytes(c.bytes.data());
    // 1.0E30 is not exact in a Real; its stored pattern reads back within
    // the Real's precision.
    EXPECT_TRUE(svxtest::near_rel(back.value(), c.value, svxtest::kRealEps));
}

// Byte 0 is the exponent plus 129 and the top bit of byte 5 is the sign; the leading 1 is not
// stored. So 20 = 1.25 * 2^4 gives 0x85 and the fraction 0.25 gives 0x20, while -20 turns that
// into 0xA0.
INSTANTIATE_TEST_SUITE_P(Known, RealPatterns,
                         ::testing::Values(Case{0.0L, {0, 0, 0, 0, 0, 0}}, Case{20.0L, {0x85, 0, 0, 0, 0, 0x20}},
                                           Case{250.0L, {0x88, 0, 0, 0, 0, 0x7A}},
                                           Case{1.0E30L, {0xE4, 0x04, 0xCD, 0xC9, 0xF2, 0x49}},
                                           Case{-20.0L, {0x85, 0, 0, 0, 0, 0xA0}}, Case{1.0L, {0x81, 0, 0, 0, 0, 0}},
                                           Case{-0.5L, {0x80, 0, 0, 0, 0, 0x80}}),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

TEST(Real, ExponentZeroReadsAsZeroWhateverTheOtherBytes)
{
    // Both the sign bit and the fraction bits are set here, so only the zero exponent byte can
    // make the result zero.
    const std::uint8_t junk[6] = {0, 0xFF, 0x12, 0x34, 0x56, 0xFF};
    EXPECT_EQ(Real::fromBytes(junk).value(), 0.0L);
}

TEST(Real, RoundsToNearestEvenOnTheFraction)
{
    // The fraction has 39 bits, so this is the step between neighbouring Reals from 1 up to 2.
    const long double ulp = std::ldexp(1.0L, -39);
    // Exactly half an ulp above 1: ties go to the even fraction (1.0).
    EXPECT_EQ(Real(1.0L + ulp / 2).value(), 1.0L);
    // Half an ulp above 1+ulp: ties go to 1+2ulp (even).
    EXPECT_EQ(Real(1.0L + ulp + ulp / 2).value(), 1.0L + 2 * ulp);
    // Just above the half rounds up, just below rounds down.
    EXPECT_EQ(Real(1.0L + ulp / 2 + ulp / 16).value(), 1.0L + ulp);
    EXPECT_EQ(Real(1.0L + ulp / 2 - ulp / 16).value(), 1.0L);
    // A carry out of the fraction raises the exponent.
    EXPECT_EQ(Real(2.0L - ulp / 4).value(), 2.0L);
    // The carry leaves an empty fraction and moves the exponent byte from 0x81 to 0x82.
    EXPECT_EQ(bytesOf(Real(2.0L - ulp / 4)), (Bytes{0x82, 0, 0, 0, 0, 0}));
}

TEST(Real, RefusesValuesWithoutRepresentation)
{
    for (long double bad : {std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
                            std::numeric_limits<long double>::quiet_NaN(), 1.0E39L, -2.0E38L}) {
        // Starts at a nonzero value so that a refused conversion that still wrote to r would show.
        Real r(5);
        EXPECT_FALSE(Real::tryFrom(bad, &r));
        EXPECT_EQ(r.value(), 5.0L) << "a refused conversion must leave the target alone";
        EXPECT_THROW((void)Real(bad), svx::RealRangeError);
    }
    EXPECT_EQ(Real(svx::realMax()).value(), svx::realMax());
    // The excess is many times half a step at this magnitude, so rounding cannot bring it back to
    // the maximum.
    EXPECT_THROW((void)Real(svx::realMax() * (1 + 1e-11L)), svx::RealRangeError);
}

TEST(Real, TinyValuesFlushToZeroAndTheSmallestSurvives)
{
    EXPECT_EQ(Real(svx::realMinPositive()).value(), svx::realMinPositive());
    // A quarter of the minimum is too small to round up to it; values just beneath the minimum
    // can.
    EXPECT_EQ(Real(svx::realMinPositive() / 4).value(), 0.0L);
    EXPECT_EQ(Real(-1e-45L).value(), 0.0L);
}

TEST(Real, RoundTripKeepsElevenSignificantDigits)
{
    for (long double v : {3.14159265358979L, -2.718281828459L, 1.23456789012e-20L, 9.87654321e25L, 0.05L}) {
        EXPECT_NEAR_REAL(Real(v).value(), v, 1.0L);
    }
}

TEST(Arrays, CheckedAccessRefusesIndicesOutsideTheBounds)
{
    // Static because a Mess takes 30000 bytes, which would otherwise sit on the stack.
    static Mess m;
    m[1] = Real(2);
    m[5000] = Real(3);
    EXPECT_EQ(m.first()[0].value(), 2.0L);
    EXPECT_THROW(m[0], svx::CapacityError);
    EXPECT_THROW(m[5001], svx::CapacityError);
    zahlarray z;
    z[0] = Real(1);
    EXPECT_THROW(z[101], svx::CapacityError);
    svx::MessView v(m.first(), "x");
    EXPECT_EQ(v[5000].value(), 3.0L);
    EXPECT_THROW(v[5001], svx::CapacityError);
    // With no capacity passed, the limit is MessCapacity, 5000.
    EXPECT_THROW(svx::checkCount("points", 5001), svx::CapacityError);
}

TEST(Records, StringsAreLengthPrefixed)
{
    svx::PString<10> s;
    s.assign("hello world, long");
    EXPECT_EQ(s.len, 10);
    EXPECT_EQ(s.str(), "hello worl");
}

}  // namespace

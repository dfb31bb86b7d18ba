// The C conversions of svxrealc.h give the same bytes as the Real class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "types/svxreal.h"
#include "types/svxrealc.h"

namespace {

TEST(RealC, ConvertsLikeTheRealClass)
{
    const double tiny = std::ldexp(1.0, -128);
    const double values[] = {0.0, 1.0, -1.0, 20.0, -250.0, 0.1, 1.0 / 3.0, 1.0E30, -1.0E-30, 6.02214076E23,
                             // Exactly halfway between two Reals: ties go to the even fraction.
                             1.0 + std::ldexp(1.0, -40), 1.0 + 3 * std::ldexp(1.0, -40),
                             // Rounding carries into the exponent.
                             2.0 - std::ldexp(1.0, -42),
                             // The ends of the range.
                             tiny, tiny * (1 - std::ldexp(1.0, -41)), tiny * 0.75, tiny / 4, 1.7E38,
                             std::ldexp(2.0 - std::ldexp(1.0, -39), 126)};
    for (const double v : values) {
        Real expected;
        ASSERT_TRUE(Real::tryFrom(v, &expected)) << v;
        Real got;
        std::memset(got.b, 0xAB, 6);
        ASSERT_EQ(svx_real_from_double(v, &got), 1) << v;
        EXPECT_EQ(std::memcmp(got.b, expected.b, 6), 0) << v;
        EXPECT_EQ(svx_real_to_double(got), static_cast<double>(expected.value())) << v;
    }
}

TEST(RealC, RefusesWhatHasNoRealForm)
{
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1.0E39, -3.5E38};
    for (const double v : refused) {
        Real r;
        ASSERT_FALSE(Real::tryFrom(v, &r)) << v;  // the class agrees that these have no form
        std::memset(r.b, 0x5C, 6);
        EXPECT_EQ(svx_real_from_double(v, &r), 0) << v;
        for (const std::uint8_t byte : r.b) EXPECT_EQ(byte, 0x5C) << v;  // left as it was
    }
}

}  // namespace

/*
 * Checks the number text used for Reals: the fixed scientific layout, reading it back, and padded
 * fixed-point output. Writing and reading are tested together because fields may touch, so the
 * reader has to find where each one ends.
 */
#include <gtest/gtest.h>

#include "tests/support/testsupport.h"
#include "types/scitext.h"

namespace {

TEST(SciText, FormatsInTheFixedLayout)
{
    struct {
        long double v;
        const char* text;
    } cases[] = {
        {12.0L, " 1.20000000000000E+0001"},      {0.0L, " 0.00000000000000E+0000"},
        {-0.00125L, "-1.25000000000000E-0003"},  {1.0E30L, " 1.00000000000000E+0030"},
        {5.0000002L, " 5.00000020000000E+0000"},
    };
    for (const auto& c : cases) {
        const std::string s = svx::formatSci(c.v);
        EXPECT_EQ(s, c.text);
        // Sign, digit, point, 14 decimals, E, exponent sign and four exponent digits make 23.
        EXPECT_EQ(s.size(), 23u);
    }
}

TEST(SciText, RoundsToFifteenSignificantDigits)
{
    EXPECT_EQ(svx::formatSci(1.234567890123456789L), " 1.23456789012346E+0000");
}

TEST(SciText, RoundTripsRealsThroughTextAndReadsAdjacentFields)
{
    for (long double v : {12.5L, -3.25e-7L, 18.123456789L, 6.02e23L}) {
        const Real r(v);
        // Two fields without a separator: the sign position separates them.
        const std::string line = svx::formatSci(r) + svx::formatSci(Real(4.75L));
        // Both reads share pos: the first must leave it at the second field for the next call to
        // succeed.
        std::size_t pos = 0;
        long double a = 0, b = 0;
        ASSERT_TRUE(svx::readNumber(line, pos, a));
        ASSERT_TRUE(svx::readNumber(line, pos, b));
        EXPECT_TRUE(Real(a).identical(r)) << line;
        EXPECT_EQ(b, 4.75L);
    }
}

TEST(SciText, ReaderRefusesNonNumbers)
{
    // The 7 must survive all four refusals below.
    long double v = 7;
    EXPECT_FALSE(svx::parseNumber("", v));
    EXPECT_FALSE(svx::parseNumber("abc", v));
    EXPECT_FALSE(svx::parseNumber("1.5x", v));
    EXPECT_FALSE(svx::parseNumber(" - ", v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(svx::parseNumber(" 0.00 ", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(svx::parseNumber("1e3", v));
    EXPECT_EQ(v, 1000);
}

TEST(SciText, FixedFormatPadsToWidth)
{
    EXPECT_EQ(svx::formatFixed(3.14159L, 8, 3), "   3.142");
    // A width smaller than the text does not cut it.
    EXPECT_EQ(svx::formatFixed(-2.5L, 1, 1), "-2.5");
}

}  // namespace

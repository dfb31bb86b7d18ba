// Character sets of the table files: code page 437 in the file, Windows-1252
// in memory, Unicode on screen.
#include <gtest/gtest.h>

#include "database/core/dbfcodepage.h"

using namespace elvano::database;

namespace {

// Bytes 0 to 255 are converted forth and back. A byte that returns unchanged and a target that is
// not seen twice together give a permutation, so text loses nothing in either direction.
TEST(CodePage, ConversionIsAPermutationOfAllBytes)
{
    bool seen[256] = {};
    for (int b = 0; b < 256; ++b) {
        const auto a = OemToAnsi(std::uint8_t(b));
        EXPECT_EQ(AnsiToOem(a), b) << b;
        EXPECT_FALSE(seen[a]) << "two bytes map to " << int(a);
        seen[a] = true;
    }
}

TEST(CodePage, FieldWriteTableHoldsBothWays)
{
    // Both directions are checked per pair, so the table may not give one byte two different
    // partners.
    for (const auto& p : kFieldWriteTable) {
        EXPECT_EQ(AnsiToOem(p.ansi), p.oem) << int(p.ansi);
        EXPECT_EQ(OemToAnsi(p.oem), p.ansi) << int(p.oem);
    }
}

TEST(CodePage, CharactersOfBothSetsMapOntoEachOther)
{
    // From the code page 437 chart: byte in 437, the same character in 1252.
    const std::pair<int, int> pairs[] = {
        {0x84, 0xE4}, {0x94, 0xF6}, {0x81, 0xFC}, {0x8E, 0xC4}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xE1, 0xDF},
        {0x9C, 0xA3}, {0xE6, 0xB5}, {0xF8, 0xB0}, {0xFD, 0xB2}, {0xF1, 0xB1}, {0xFF, 0xA0}, {0x9F, 0x83},
        {0xAD, 0xA1}, {0xA8, 0xBF}, {0xF6, 0xF7}, {0xFA, 0xB7}, {0x98, 0xFF}, {0x8B, 0xEF},
    };
    for (auto [oem, ansi] : pairs) {
        EXPECT_EQ(OemToAnsi(std::uint8_t(oem)), ansi) << oem;
        EXPECT_EQ(AnsiToOem(std::uint8_t(ansi)), oem) << ansi;
    }
    // Printable ASCII maps to itself. The range stops before 0x7F and leaves out the control
    // bytes.
    for (int c = 0x20; c < 0x7F; ++c) EXPECT_EQ(OemToAnsi(std::uint8_t(c)), c);
    // The literals are split because a hex escape takes in all hex digits that follow: "\xE1e"
    // would be read as one oversized escape.
    EXPECT_EQ(OemToAnsi("Gr\x94\xE1"
                        "e"),
              "Gr\xF6\xDF"
              "e");
    EXPECT_EQ(AnsiToOem("\xC4pfel"),
              "\x8E"
              "pfel");
}

TEST(CodePage, AnsiAndUnicode)
{
    EXPECT_EQ(AnsiToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(AnsiToUnicode(0xE4), U'\u00E4');
    EXPECT_EQ(AnsiToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(AnsiToUnicode(0x81), U'\u0081');
    EXPECT_EQ(AnsiToUnicode(0x41), U'A');
    // The round trip includes bytes such as 0x81, which become the control character of the same
    // number.
    for (int b = 0; b < 256; ++b) {
        std::uint8_t back = 0;
        ASSERT_TRUE(UnicodeToAnsi(AnsiToUnicode(std::uint8_t(b)), back)) << b;
        EXPECT_EQ(back, b);
    }
    std::uint8_t out = 0;
    EXPECT_FALSE(UnicodeToAnsi(U'\u4E2D', out));
    EXPECT_FALSE(UnicodeToAnsi(U'\u2500', out));
    EXPECT_EQ(AnsiToUtf16("Gr\xF6\xDF"
                          "e \x80"),
              u"Gr\u00F6\u00DFe \u20AC");
    // One substitute stands for one character: U+1F600 takes two UTF-16 units but yields a single
    // question mark.
    EXPECT_EQ(Utf16ToAnsi(u"\u00C4rger \u2500 \U0001F600!"), "\xC4rger ? ?!");
    EXPECT_EQ(Utf16ToAnsi(u"\u4E2D", '_'), "_");
}

}  // namespace

/*
 * Converts text between code page 437, Windows-1252 and Unicode by table lookup. The two byte
 * tables are built together on first use, in three passes that each take only values still free,
 * so either direction undoes the other. Unicode is reached through Windows-1252 alone, and the
 * step back from it can lose characters, which the byte conversion can't.
 */
#include "database/core/dbfcodepage.h"

namespace elvano::database {

namespace {

// Unicode of the code page 437 bytes 0x80..0xFF.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Unicode of the Windows-1252 bytes 0x80..0x9F (0xA0..0xFF equal Latin-1).
constexpr char16_t kAnsiC1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes below 0x80 keep their value, control codes included; 0x84 reads entry 4 and gives U+00E4.
char32_t oemToUnicode(std::uint8_t c) { return c < 0x80 ? char32_t(c) : char32_t(kOemHigh[c - 0x80]); }

// Two inverse permutations: toOem[toAnsi[b]] is b for every byte value.
struct Maps {
    std::uint8_t toAnsi[256];
    std::uint8_t toOem[256];
};

Maps buildMaps()
{
    Maps m{};
    bool oemUsed[256] = {};
    bool ansiUsed[256] = {};
    // Must run just once for each value on either side; a second call would overwrite one
    // direction and leave the other pointing at the old partner. The used flags guard the later
    // passes against that.
    auto pair = [&](int oem, int ansi) {
        m.toAnsi[oem] = std::uint8_t(ansi);
        m.toOem[ansi] = std::uint8_t(oem);
        oemUsed[oem] = ansiUsed[ansi] = true;
    };
    // The field-write table first: its pairs hold in both directions.
    for (const auto& p : kFieldWriteTable) pair(p.oem, p.ansi);
    // Then every character that both sets contain.
    for (int o = 0; o < 256; ++o) {
        // Needed for 0x15, for example: the field-write table has paired it with 0xA7, and by its
        // Unicode value it would otherwise go to ANSI 0x15.
        if (oemUsed[o]) continue;
        const char32_t u = oemToUnicode(std::uint8_t(o));
        for (int a = 0; a < 256; ++a) {
            // 437 byte 0x9B is U+00A2, so it pairs with ANSI 0xA2.
            if (!ansiUsed[a] && AnsiToUnicode(std::uint8_t(a)) == u) {
                pair(o, a);
                break;
            }
        }
    }
    // The rest pair off in ascending order; both sides have the same count.
    int a = 0;
    // `a` only moves forward, as values below it are all taken. The first pair made here is 437
    // byte 0x9E (U+20A7, not in 1252) with ANSI 0x15, which is free because 437 byte 0x15 went to
    // 0xA7.
    for (int o = 0; o < 256; ++o) {
        if (oemUsed[o]) continue;
        while (ansiUsed[a]) ++a;
        pair(o, a);
    }
    return m;
}

const Maps& maps()
{
    // Built by the first call; the language makes this initialisation safe when several threads
    // arrive together.
    static const Maps m = buildMaps();
    return m;
}

}  // namespace

const std::array<CodePagePair, 36> kFieldWriteTable = {{
    {0xA7, 0x15}, {0xAB, 0xAE}, {0xBB, 0xAF}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC6, 0x92}, {0xC7, 0x80}, {0xC9, 0x90},
    {0xD1, 0xA5}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1}, {0xE0, 0x85}, {0xE1, 0xA0}, {0xE2, 0x83}, {0xE4, 0x84},
    {0xE5, 0x86}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A}, {0xE9, 0x82}, {0xEA, 0x88}, {0xEB, 0x89}, {0xEC, 0x8D},
    {0xED, 0xA1}, {0xEE, 0x8C}, {0xF1, 0xA4}, {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF8, 0xED},
    {0xF9, 0x97}, {0xFA, 0xA3}, {0xFB, 0x96}, {0xFC, 0x81},
}};

char32_t AnsiToUnicode(std::uint8_t c)
{
    if (c >= 0x80 && c < 0xA0) return kAnsiC1[c - 0x80];
    return c;
}

// Writes `out` only on success. The range 0x80 to 0x9F is left to the table, since 1252 has other
// characters there: U+20AC gives 0x80, U+0081 gives 0x81, and U+0080 is refused.
bool UnicodeToAnsi(char32_t u, std::uint8_t& out)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        out = std::uint8_t(u);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kAnsiC1[i] == u) {
            out = std::uint8_t(0x80 + i);
            return true;
        }
    }
    return false;
}

std::uint8_t OemToAnsi(std::uint8_t c) { return maps().toAnsi[c]; }
std::uint8_t AnsiToOem(std::uint8_t c) { return maps().toOem[c]; }

std::string OemToAnsi(std::string_view text)
{
    std::string s(text);
    // Works byte for byte, so the length stays the same and zero bytes are converted like others.
    for (char& c : s) c = char(OemToAnsi(std::uint8_t(c)));
    return s;
}

std::string AnsiToOem(std::string_view text)
{
    std::string s(text);
    for (char& c : s) c = char(AnsiToOem(std::uint8_t(c)));
    return s;
}

std::u16string AnsiToUtf16(std::string_view text)
{
    std::u16string s;
    s.reserve(text.size());
    // Every character of 1252 fits one UTF-16 unit, so the result has as many units as the text
    // has bytes.
    for (char c : text) s.push_back(char16_t(AnsiToUnicode(std::uint8_t(c))));
    return s;
}

std::string Utf16ToAnsi(std::u16string_view text, char replacement)
{
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        // A surrogate pair is one character outside 1252.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        std::uint8_t a = 0;
        // After a pair `u` still holds its first half, which 1252 lacks, so the pair gives one
        // replacement. A lone surrogate gives one too.
        s.push_back(UnicodeToAnsi(u, a) ? char(a) : replacement);
    }
    return s;
}

}  // namespace elvano::database

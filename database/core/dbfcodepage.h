// Character sets of the measurement database.
//
// Text inside a table file is in code page 437 (the DOS character set of the
// dBase programs that make these tables); in memory the engine keeps the
// Windows ANSI set (Windows-1252); the windows show Unicode.
//
// The 437 <-> 1252 conversion is a permutation of the 256 byte values, so
// that reading a record and writing it back (Delete, Recall, Insert) never
// changes a byte of the file.  Characters that exist in both sets map onto
// each other; the translations of the field-write table below are part of it
// (section sign to 0x15, o with stroke to 0xED as the usual best fit); the
// remaining bytes of both sets, which have no counterpart, are paired off in
// ascending order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace elvano::database {

// One pair of the field-write translation table: ANSI byte, 437 byte.
struct CodePagePair {
    std::uint8_t ansi;
    std::uint8_t oem;
};

// The translation table that writing a field applies (German, French,
// Spanish and Scandinavian letters, section sign, guillemets).
extern const std::array<CodePagePair, 36> kFieldWriteTable;

std::uint8_t OemToAnsi(std::uint8_t c);
std::uint8_t AnsiToOem(std::uint8_t c);
std::string OemToAnsi(std::string_view text);
std::string AnsiToOem(std::string_view text);

// Windows-1252 <-> Unicode.  The five bytes that 1252 leaves undefined map to
// the C1 control characters of the same value, as the platform did.
char32_t AnsiToUnicode(std::uint8_t c);
// False when the character has no place in Windows-1252.
bool UnicodeToAnsi(char32_t u, std::uint8_t& out);

std::u16string AnsiToUtf16(std::string_view text);
// Characters without a place in Windows-1252 become `replacement`.
std::string Utf16ToAnsi(std::u16string_view text, char replacement = '?');

}  // namespace elvano::database

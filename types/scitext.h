// Scientific real text: a Real written right-aligned in 23 characters,
// " d.ddddddddddddddE+dddd" (sign position, one digit, point, 14 digits, "E",
// exponent sign, four exponent digits), for example " 1.20000000000000E+0001".
// Used by calibration files, peak files, ASCII exports and the zoom window's
// temporary file.
#pragma once

#include <string>
#include <string_view>

#include "types/svxreal.h"

namespace svx {

constexpr int SciTextWidth = 23;

// The value widened to extended precision, rounded to 15 significant digits.
std::string formatSci(long double v);
inline std::string formatSci(const Real& r) { return formatSci(r.value()); }

// Formats like Pascal's Str(v:width:decimals): fixed notation right-aligned in
// at least `width` characters.
std::string formatFixed(long double v, int width, int decimals);

// Reads one number from text at pos the way a Pascal text read does: leading
// blanks, tabs and line ends are skipped, then an optionally signed decimal
// number with optional fraction and exponent.  On success pos is left just
// behind the number.  Returns false (pos unchanged) when no number starts there.
bool readNumber(std::string_view text, std::size_t& pos, long double& out);

// Parses a whole field (surrounding blanks allowed) as a number; false for
// anything else, including an empty field.
bool parseNumber(std::string_view text, long double& out);

}  // namespace svx

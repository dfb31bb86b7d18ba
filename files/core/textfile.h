// Text members of the file family: lines ending in CR LF.
//
// The readers accept CR LF, bare LF and bare CR line ends (the last from
// older acquisition systems); a final line end does not start another line,
// and a DOS end-of-file mark (Ctrl-Z) ends the text.
// The writers always write CR LF and replace the file whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/core/fileio.h"

namespace elvano::files {

// Bytes that a text member may hold at most: more is refused (FileError
// Capacity) before anything is used.  Text members are small; the largest
// hold one line per point of a curve.
constexpr std::size_t MaxTextBytes = 16u * 1024u * 1024u;

std::vector<std::string> readTextLines(const std::string& path);
std::vector<std::string> splitTextLines(std::string_view text);

// Writes every line followed by CR LF.
void writeTextLines(const std::string& path, const std::vector<std::string>& lines);

// Whether a line holds nothing but blanks and tabs.
bool isBlankLine(std::string_view line);

// The read rule of the numeric text members: a number (leading blanks
// skipped), exactly one character of any kind, a number (leading blanks
// skipped); the rest of the line is ignored.  The character between the
// numbers is consumed whatever it is: with two scientific fields written side
// by side it is the blank sign position of the second number.  Returns false
// when the line does not start that way.
bool readNumberCharNumber(std::string_view line, long double& first, long double& second);

// `count` numbers, each after the first preceded by exactly one character.
bool readNumbersOneCharApart(std::string_view line, std::size_t count, long double* out);

// The first number of a line (leading blanks skipped).
bool readLeadingNumber(std::string_view line, long double& value);

}  // namespace elvano::files

// Companion files of ELVANO's own settings: "key = value" text.
//
// Settings that the measurement family has no field for (the calibration
// model a sample is evaluated with, a Mark-Houwink exponent, the spreading
// of a column set...) are kept in companions of their own, so that every
// member of the family keeps its layout and every other reader of it is
// unaffected:
//   NAME.setx  beside a sample: settings of its evaluation;
//   NAME.kalx  beside a calibration file: settings of that calibration;
//   NAME.qzwx  beside a sample: results of its concentration evaluation that
//              the summary (".qzw") has no field for.
// One setting per line, "key = value" (blanks around both are ignored);
// blank lines and lines starting with '#' are comments.  Keys are lower-case
// words joined by '.' or '-'.  Writers change only the keys they own and keep
// every other line, so several features share one file.
//
// Keys in use (owner in brackets):
//   calibration.model        linear | poly2..poly7 | spline   [.setx, .kalx]
//   mark-houwink.a           exponent a of [eta] = K M^a      [.setx]
//   spreading.*              column spreading sigma(v)        [.kalx]
//   result.mn, .mw, .mz, .mp, .mv  averages of the evaluation   [.qzwx]
//   calibration.model, mark-houwink.a  as used by it            [.qzwx]
#pragma once

#include <map>
#include <optional>
#include <string>

#include "files/core/family.h"
#include "files/core/fileerror.h"

namespace elvano::files {

namespace ext {
inline constexpr std::string_view SampleExtras = ".setx";       // key = value text
inline constexpr std::string_view CalibrationExtras = ".kalx";  // key = value text
inline constexpr std::string_view ConcResultExtras = ".qzwx";   // key = value text
}  // namespace ext

using KeyValues = std::map<std::string, std::string>;

// The settings of a companion; an empty map when the file does not exist.
// Throws FileError(Format) naming the line when a line is neither a comment
// nor "key = value" with a valid key, FileError(Read/Capacity) as any text
// member.
KeyValues readKeyValues(const std::string& path);

// One value, or nothing when the file or the key does not exist.
std::optional<std::string> readKeyValue(const std::string& path, const std::string& key);

// Sets (a value) or removes (nullopt) each given key and writes the file whole,
// keeping comments and all other keys in their places; new keys are appended.
// A file left with no setting and no comment is removed.  Throws FileError
// (Format for an invalid key or a value holding a line end, Write).
void updateKeyValues(const std::string& path, const std::map<std::string, std::optional<std::string>>& changes);

// The same with the lines of `from` (none when it does not exist) written to
// exactly the path `to` (a new file: the first write of a result set's
// temporary, which then needs no copy of the old companion first).
void updateKeyValuesFrom(const std::string& from, const std::string& to,
                         const std::map<std::string, std::optional<std::string>>& changes);

// Whether key is a valid key (see above).
bool isValidKey(const std::string& key);

}  // namespace elvano::files

// Names of the files of one measurement (one sample).
//
// A sample is the raw-data file ".qzc" and its companions in the same
// directory, which share the raw-data file's directory and name and differ in
// their extension.  The extension is the part of the last path element from
// its last dot; the name is everything before that dot, kept whole whatever
// its length.  So "run.1.qzc" and "run.2.qzc" are two samples ("run.1" and
// "run.2") whose companions never meet, and a dot in a directory name plays
// no part.
#pragma once

#include <string>
#include <string_view>

namespace elvano::files {

// Extensions of the family, lower case with the dot, as they are written.
namespace ext {
inline constexpr std::string_view RawData = ".qzc";           // SignalData records
inline constexpr std::string_view Settings = ".set";          // run settings, text
inline constexpr std::string_view ConcLimits = ".qze";        // grenzen, concentration
inline constexpr std::string_view LallsLimits = ".qzl";       // grenzen, light scattering
inline constexpr std::string_view ConcLeftNoise = ".qza";     // BaseLineData
inline constexpr std::string_view ConcRightNoise = ".qzb";    // BaseLineData
inline constexpr std::string_view LallsLeftNoise = ".qzg";    // BaseLineData
inline constexpr std::string_view LallsRightNoise = ".qzi";   // BaseLineData
inline constexpr std::string_view ElutionVolume = ".qzx";     // EV records
inline constexpr std::string_view LallsMass = ".qzy";         // Lalls records
inline constexpr std::string_view DesmearTrace = ".qzz";      // SignalData records
inline constexpr std::string_view Distribution = ".qzm";      // MMD records
inline constexpr std::string_view ConcResults = ".qzw";       // text
inline constexpr std::string_view LallsResults = ".qzr";      // text
inline constexpr std::string_view Report = ".rpt";            // text
inline constexpr std::string_view Calibration = ".kal";       // text
inline constexpr std::string_view PeakLine = ".pka";          // text, one line
inline constexpr std::string_view ExtrapolatedText = ".pkm";  // text
inline constexpr std::string_view ExtrapolatedMmd = ".pex";   // MMD records
inline constexpr std::string_view Eluogram = ".ev";           // text
}  // namespace ext

struct PathParts {
    std::string directory;  // up to and including the last '/', or empty
    std::string name;       // last element before its last dot
    std::string extension;  // from the last dot of the last element, or empty
};

// Splits a path into directory, name and extension as described above.  A
// last element that starts with its only dot (".qzc") has an empty name.
PathParts splitPath(std::string_view path);

// The path of a member: directory + name of `path` + `extension` (given with
// its dot; written in lower case).  `path` is any member of the family.
std::string companionPath(std::string_view path, std::string_view extension);

// The path under which the member exists on disk, whatever the letter case of
// its extension there; companionPath() when it does not exist.
std::string existingCompanion(std::string_view path, std::string_view extension);

// Whether the extension of path equals `extension`, ignoring letter case.
bool hasExtension(std::string_view path, std::string_view extension);

// ASCII lower case.
std::string lowerAscii(std::string_view s);

}  // namespace elvano::files

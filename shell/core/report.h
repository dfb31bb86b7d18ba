// The analysis report of one sample: the two result summaries that the
// eluogram windows leave beside the raw-data file (".qzw" for the
// concentration signal, ".qzr" for the light-scattering signal) turned into
// the fixed-layout text report ".rpt".  No GUI here; the frame command that
// asks for the sample and opens the editor is in reportcommand.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/svxreal.h"

namespace elvano::shell::report {

// The concentration result summary ".qzw", as far as the report uses it.
struct ConcentrationSummary {
    std::string calibrationFile;                           // line 1, at most 128 characters
    Real detectorLag, flowRate, injectedMass, loopVolume;  // line 2
    Real signalNoise, peakStart, peakEnd;                  // line 3
    int leftKind = 0, rightKind = 0;                       // line 3
    Real mn, mw, mz;                                       // last line
};

// The light-scattering result summary ".qzr", as far as the report uses it.
struct LallsSummary {
    Real detectorLag, flowRate, injectedMass, loopVolume;              // line 1
    Real g0, attenuation, refractiveIndex, dnDc, a2, scatteringAngle;  // line 2
    Real signalNoise, peakStart, peakEnd;                              // line 3
    int leftKind = 0, rightKind = 0;                                   // line 3
    Real mn, mw, mz, integral;                                         // last line
};

// Longest calibration file name kept from ".qzw" line 1 (in characters).
constexpr std::size_t MaxCalibrationName = 128;

// How many numbers the baseline model line of a kind holds: 2 for the
// straight line (5), 4 for kinds 1 to 3, 5 for kind 4; 0 when the kind writes
// no model line at all.
int modelLineNumbers(int kind);

// The summaries from their lines.  Empty when a line is missing or does not
// hold what it must (numbers that do not fit a Real count as malformed).
// Numbers are separated by one character, leading blanks skipped; whatever
// follows the last number a line must hold is ignored.
std::optional<ConcentrationSummary> parseConcentrationSummary(const std::vector<std::string>& lines);
std::optional<LallsSummary> parseLallsSummary(const std::vector<std::string>& lines);

// The same from files; empty also when the file cannot be read.
std::optional<ConcentrationSummary> readConcentrationSummary(const std::string& path);
std::optional<LallsSummary> readLallsSummary(const std::string& path);

// A field: v in fixed-point notation with `decimals` decimals, right-aligned
// in at least `width` characters.  A value that is not a number (a quotient
// whose divisor is 0) is written as "n/a" in the same width.
std::string fixedField(long double v, int width, int decimals);

// Report lines 1 to 29 (the concentration part), and 30 to 49.
std::vector<std::string> concentrationPart(const ConcentrationSummary& c, std::string_view sampleFile);
std::vector<std::string> lallsPart(const LallsSummary& l);

enum class ReportKind {
    None,               // no readable ".qzw": nothing was written
    NotWhole,           // the concentration results mix runs: nothing was written
    ConcentrationOnly,  // no readable ".qzr": lines 1 to 29 only
    Complete            // lines 1 to 49
};

struct ReportOutcome {
    ReportKind kind = ReportKind::None;
    std::string reportPath;  // the ".rpt" written (empty with None)
    // NotWhole, or ConcentrationOnly because the light-scattering results
    // are not whole: why, in English and German.
    std::string reason, reasonGerman;
};

// Writes the report of the sample whose raw-data file is samplePath beside
// it.  The report replaces an older one only once it is complete.  Throws
// files::FileError when the report cannot be written.
ReportOutcome writeAnalysisReport(const std::string& samplePath);

}  // namespace elvano::shell::report

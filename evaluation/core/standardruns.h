// Calibration from the runs of narrow standards: each run's peak apex, its
// elution volume, and the doubts about a standard that make its point
// unreliable.
//
// The apex: a straight baseline through the means of the first and last
// twentieth of the searched part of the run is subtracted, and a parabola is
// laid through the highest point and its two neighbours; its vertex is the
// apex.  Doubts:
//   - a second peak whose prominence (height above the higher of the two
//     valleys that separate it from higher ground) exceeds 20 % of the main
//     peak's height, on the signal smoothed over a quarter of the peak width;
//   - a peak at the edge of the searched part (it does not fall to a tenth
//     of its height before the end, or the apex is within three points of it);
//   - a shoulder: on a flank the slope rises, falls below half, and rises
//     again to at least 20 % of the steepest slope of the peak;
//   - out of order: when the apex volumes do not fall as Mp rises, the
//     standards outside the longest ordered subset (the one keeping the
//     strongest peaks where several are as long) are doubtful.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/core/calibrationfile.h"
#include "files/core/instrumentimport.h"
#include "resources/core/messageerror.h"

namespace elvano::evaluation {

// A run whose peak cannot be found, a flow rate not above 0, a run without
// an Mp: the message in English (what()) and in German (message(100)).
class StandardRunError : public resources::MessageError {
public:
    using resources::MessageError::MessageError;
};

// The molar mass a sample name gives: the last number followed by a unit
// "Da", "g/mol", "k", "kDa", "kg/mol", "M", "MDa" or standing at the end of
// the name ("PSt707Da" 707, "PS 32.66k" 32660, "PMMA200K" 200000,
// "PMMA2200" 2200); nothing for a name without one ("X90V").
std::optional<long double> molarMassFromName(const std::string& name);

// The elution volume of a time, as the concentration evaluation converts it:
// t * flow rate + detector lag * 1e-6 (the lag in ul as the run settings
// give it).
long double standardElutionVolume(long double minutes, long double flowRate, long double detectorLag);

// The part of a run searched for the peak (min); open ends: the whole run.
struct PeakSearch {
    std::optional<long double> from, to;
};

enum PeakDoubt : unsigned {
    NoDoubt = 0,
    SecondPeak = 1,
    PeakAtEdge = 2,
    Shoulder = 4,
    OutOfOrder = 8,
};

struct StandardPeak {
    long double apexTime = 0;                  // min
    long double apexHeight = 0;                // above the baseline
    long double baselineA = 0, baselineB = 0;  // baseline(t) = a + b t
    long double secondPeakRatio = 0;           // largest prominence of another peak / height
    long double shoulderRatio = 0;             // strongest second slope maximum / steepest slope
    std::size_t first = 0, last = 0;           // searched points [first, last)
    unsigned doubts = NoDoubt;
};

// Throws StandardRunError when the searched part holds fewer than
// seven points or no point rises above the baseline.
StandardPeak findStandardPeak(std::span<const long double> time, std::span<const long double> signal,
                              const PeakSearch& search);

struct StandardRun {
    std::string source;
    std::string name;               // the sample name of the header, else the file's name
    std::optional<long double> mp;  // g/mol, prefilled from the name
    std::vector<long double> time, signal;
    StandardPeak peak;
    long double volume = 0;          // ml
    bool excluded = false;           // left out of the calibration by the user
    std::string outOfOrderWith;      // the standard it conflicts with
    bool conflictIsLighter = false;  // that standard is lighter (else heavier)
};

// A run from an instrument export (the concentration column of the mapping)
// or from a raw-data file ".qzc".  Throws files::InstrumentImportError,
// files::FileError.
StandardRun readStandardRun(const std::string& source, const files::MappingOverrides& mapping = {});

// Finds every peak and volume and marks the doubts (including the order over
// all runs that have an Mp).  Throws StandardRunError naming the run
// whose peak cannot be found, or for a flow rate not above 0.
void locateStandards(std::vector<StandardRun>& runs, const PeakSearch& search, long double flowRate,
                     long double detectorLag);

// The doubts of a run in words, in the language of the offset (0 English,
// 100 German).
std::vector<std::string> doubtTexts(const StandardRun& run, int languageOffset);

// The points of the runs that are neither excluded nor (when leaveOutDoubtful)
// doubtful, in the order of a calibration file (volume decreasing).  Throws
// StandardRunError naming a used run without an Mp (or Mp <= 0).
std::vector<files::CalibrationPoint> standardCalibrationPoints(const std::vector<StandardRun>& runs,
                                                               bool leaveOutDoubtful);

}  // namespace elvano::evaluation

// The peak limits of a trace: the level the threshold is measured from (a
// straight line through the quiet ends of the run when the baseline
// drifts), the search from the maximum that lets a short dip below the
// threshold pass, the peaks beyond the limits that the search leaves out,
// limits the user sets, and the limits of the concentration result of a
// sample.  The evaluation run uses these; they take plain arrays so that
// they can be checked on their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace elvano::evaluation {

// Peak limits in ml (vA < vB).
struct PeakLimits {
    Real vA, vB;
};

// Parses "VA,VB" (two numbers in ml, vA < vB).  Throws std::invalid_argument
// with a message naming the text.
PeakLimits parsePeakLimits(const std::string& text);

// The peak limits written by the concentration evaluation of a sample (line
// 3 of its result summary ".qzw", where they are held to 0.001 ml), or
// nothing when that file does not exist or does not hold them.
std::optional<PeakLimits> concentrationLimits(const std::string& sampleFile);

// The level of the baseline without the peak: level(v) = a + b*v.
struct DriftLine {
    bool active = false;  // the ends of the run lie apart by more than the threshold and the line fits both
    long double a = 0, b = 0;
    long double startLevel = 0, endLevel = 0;  // the means of the first and of the last points
    long double at(long double v) const { return a + b * v; }
};

// The straight line through the means of the first `points` and of the last
// `points` points of (v, y).  It is active when the two means differ by more
// than `threshold` and the last points scatter about the line no more than
// three times as much as the first ones do (a run that ends inside a peak
// has no quiet end, and then the line is not used).
DriftLine driftLine(const std::vector<Real>& v, const std::vector<Real>& y, long points, long double threshold);

// sqrt(sum (y[i] - line(v[i]))^2 / (points - 1)) over the first `points`.
long double sigmaAboutLine(const std::vector<Real>& v, const std::vector<Real>& y, long points, const DriftLine& line);

// Indices (0-based) of the two limits; -1 where a side has none.
struct LimitIndices {
    long iL = -1, iR = -1;
};

// Going down and up from imax: the first point that is not above the
// threshold, where a dip below it that is shorter than `gap` (ml, from the
// first point of the dip to the next point above) does not count.  aboveLeft
// and aboveRight hold per point whether the signal lies above the threshold
// of that side.  gap 0 gives the first point not above.
LimitIndices thresholdLimits(const std::vector<Real>& v, const std::vector<char>& aboveLeft,
                             const std::vector<char>& aboveRight, long imax, long double gap);

// A peak beyond a limit.
struct SidePeak {
    Real from, to;          // first and last point above the threshold, ml
    Real vMax;              // the largest net signal
    long double share = 0;  // of the whole area above the level (this peak, the others and the main peak)
};

// The least share of the whole area a side peak must carry to be reported.
inline constexpr long double MinSidePeakShare = 0.001L;

// The peaks left of iL and right of iR: stretches above the threshold (with
// dips shorter than `gap` bridged) that hold at least `minRun` points above it
// in a row and at least MinSidePeakShare of the area.  net is the signal above the level; the areas are trapezoid sums
// of net over each peak and over iL..iR.
std::vector<SidePeak> sidePeaks(const std::vector<Real>& v, const std::vector<long double>& net,
                                const std::vector<char>& aboveLeft, const std::vector<char>& aboveRight,
                                const LimitIndices& limits, long double gap, long minRun);

// The limit indices for limits the user sets: iL the last point at or below
// vA (or the first point), iR the first point at or above vB (or the last).
LimitIndices userLimitIndices(const std::vector<Real>& v, const PeakLimits& limits);

}  // namespace elvano::evaluation

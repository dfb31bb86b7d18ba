// The noise statistics of a baseline segment: an outlier-cleaned fit of the
// chosen model and the histogram of its residuals, and the histogram files
// that the statistics window reads.
#pragma once

#include <string>
#include <vector>

#include "analysis/core/baselinemodels.h"

namespace elvano::analysis {

// The cleaning ends at the latest after this many passes.  A pass that
// replaces no point ends it earlier, and so does a pass whose residuals are
// all 0 (the model fits the segment exactly).
constexpr int MaxCleaningPasses = 1000;

// Outlier-cleaned fit of model (1..5) to the segment (x, y, n) with the
// sigma factor f (2, 3 or 4) and the number of histogram classes N.  Each
// pass fits the model, builds the histogram of the residuals in N classes,
// takes their mean and the deviation sigma over the positive residuals only,
// and replaces every point whose residual reaches mean + f sigma in
// magnitude by the fitted value (residual 0).  With the straight line the
// residuals of the first pass are kept for the later passes (the line is
// refitted to the changed y).  Logarithms are ln v / 2.30259 and powers of
// ten e^(u 2.30259).
//
// On return zaehler[1..N] and median[1..N] hold the histogram of the last
// pass, sigma the last sigma, k and d the straight line and r its
// correlation (model 5 only; untouched otherwise).  y is changed in place.
// Returns the number of passes run.  Throws BaselineError (without a side)
// for a segment the model cannot be fitted to; nothing is written then.
int CleanedBaselineStatistics(PMess x, PMess y, Integer classes, Integer model, Integer& n, Integer& sigmaFactor,
                              intervall& zaehler, zahlarray& median, Real& r, Real& k, Real& d, Real& sigma);

// The histogram records of a side: Nr = i, Anzahl = zaehler[i], Median =
// median[i] for i = 1..classes.
std::vector<BaseLineData> histogramRecords(const intervall& zaehler, const zahlarray& median, int classes);

// Signal kinds of the two signal windows, and the names of their files.
enum class SignalKind { Concentration = 1, LightScattering = 2 };
struct SampleFiles {
    std::string limits;          // ".qze" / ".qzl"
    std::string leftHistogram;   // ".qza" / ".qzg"
    std::string rightHistogram;  // ".qzb" / ".qzi"
};
SampleFiles sampleFiles(const std::string& sampleFile, SignalKind kind);

}  // namespace elvano::analysis

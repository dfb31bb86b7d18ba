// The sigma the desmearing of an HMM extrapolation found, beside the
// spreading of the column set stored with the calibration (measured from
// narrow standards or typed): the desmearing fits sigma to one sample, and
// where the two differ by more than a third of the column's spreading the
// user is warned that the extrapolation's band broadening is not the
// column's.
#pragma once

#include <optional>
#include <string>

#include "evaluation/core/evaluation.h"

namespace elvano::extrapolation {

struct SpreadingComparison {
    long double desmear = 0;  // sigma of the desmearing, ml
    long double column = 0;   // spreading of the column set at the sample's eluogram, ml
    long double volume = 0;   // first moment of the sample's eluogram (".qzx"), ml
    bool differs = false;     // |desmear - column| > column / 3
};

// Nothing when no spreading is stored beside the calibration.  Throws
// evaluation::EvaluationError or files::FileError when the stored spreading or
// the sample's ".qzx" cannot be read.
std::optional<SpreadingComparison> compareSpreading(const std::string& sample, const std::string& calibration,
                                                    long double desmearSigma);

// The text shown to the user (languageOffset 0 English, 100 German).
std::string comparisonText(const SpreadingComparison& c, int languageOffset);

}  // namespace elvano::extrapolation

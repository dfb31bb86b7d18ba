// The baseline segments of a signal and the baseline under a chromatogram:
// each side's chosen model over its region and a natural spline bridge under
// the peak between them.
#pragma once

#include "analysis/core/baselinemodels.h"

namespace elvano::analysis {

// Collects the segments of the signal (x, y) with points 1..n (x and y point
// at element 1): in signal order, every point with gr1 <= x <= gr2 goes to
// the left segment and every point with gr3 <= x <= gr4 to the right one.  A
// point inside both ranges goes to both.  The segments are emptied first.
void collectSegments(const Real* x, const Real* y, long n, const grenzen& limits, Segment& left, Segment& right);

// Fits model to the segment as the baseline of the evaluation does: the
// straight line by K_BER and D_BER, models 1..3 by LOG_REGRESSION_1..3,
// model 4 by SQUARE_REGRESSION_1.  Throws BaselineError (with the side) for an
// unusable segment or a failed fit.
ModelFit fitBaselineModel(const Segment& segment, int model, Side side);

// The two fitted side models of a baseline.
struct BaselineFits {
    ModelFit left, right;
};

// The baseline of the signal abscissae x[1..n] (element 1 at x) into
// b[1..n]: points in the left range get the left model's value (also when
// they lie in the right range too), points in the right range the right
// model's, points strictly between gr2 and gr3 the value of a natural cubic
// spline through all points of both ranges with their baseline values, and
// every other point 0.  Logarithms are ln v / 2.302585 and powers of ten
// e^(u ln 10).  Throws BaselineError when a model cannot be fitted or
// evaluated, and BridgeError when the bridge cannot be built.  Returns the
// fits of both sides (their coefficients go into the result files).
BaselineFits computeBaseline(const Segment& left, const Segment& right, const grenzen& limits, int leftModel,
                             int rightModel, const Real* x, long n, Real* b);

// The bridge under the peak cannot be built (too few or unordered points).
class BridgeError : public resources::MessageError {
public:
    // cause: why, in English (the library's text).
    explicit BridgeError(const std::string& cause) : resources::MessageError(resources::Msg::BridgeFailed, {cause}) {}
};

}  // namespace elvano::analysis

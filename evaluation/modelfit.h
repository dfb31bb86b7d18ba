// The coefficients of the chosen baseline models as the result summaries
// carry them.  The baseline itself (survey, models over their ranges and the
// spline bridge under the peak) is built by the baseline code of the
// analysis part; this fit gives, beside the coefficients, the sum of squared
// deviations and its root that the regression libraries report.
//
// Models as the regression libraries number them:
//   1  lg y = a + bx        2  y = a + b lgx       3  lg y = a + b lgx
//   4  y = a + bx + cx ²    5  y = ax + b
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "baselinemodels.h"
#include "svxtypes.h"

namespace svx::eval {

constexpr int StraightLine = 5;

// Model 5: slope k and intercept d; models 1..3: a, b, sigma, res; model 4:
// a, b, c, sigma, res (res the sum of squared deviations, sigma its root).
struct ModelFit {
    int model = StraightLine;
    Real a, b, c, sigma, res;
    Real k, d;
    // The values of the result file's model line, in its order.
    std::vector<Real> coefficients() const;
};

// A side that cannot be fitted; the message names the side and the model.
class BaselineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fits one side with its model (model 5 by K_BER and D_BER, 1..3 by
// LOG_REGRESSION_1..3, 4 by SQUARE_REGRESSION_1).  Throws BaselineError.
ModelFit fitModel(const analysis::Segment& segment, int model, analysis::Side side);

}  // namespace svx::eval

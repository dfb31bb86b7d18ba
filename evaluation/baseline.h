// The baseline under the peak of an eluogram: the survey of the five models
// on the two baseline segments, the fit of each side with its chosen model,
// and the baseline of every point (the side models over their ranges and a
// natural spline bridge under the peak).
//
// Models as the regression libraries number them:
//   1  lg y = a + bx        2  y = a + b lgx       3  lg y = a + b lgx
//   4  y = a + bx + cx ²    5  y = ax + b
// Decimal logarithms are ln v / 2.302585, powers of ten e^(u ln 10).
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "svxtypes.h"

namespace svx::eval {

constexpr int StraightLine = 5;

// The formula of a model as the dialogs show it.
const char* modelFormula(int model);

// The points of one baseline region, in signal order.
struct Segment {
    std::vector<Real> x;
    std::vector<Real> y;
    long size() const { return static_cast<long>(x.size()); }
};

// Chi-squared (sum of squared deviations) of every model on a segment;
// available[m - 1] is false when model m cannot be fitted to it (the reason in
// problem[m - 1]).
struct ModelSurvey {
    std::array<Real, 5> chi{};
    std::array<bool, 5> available{};
    std::array<std::string, 5> problem{};
};

// Fits all five models with the given number of histogram classes.
ModelSurvey surveyModels(const Segment& segment, int classes = 50);

// The coefficients of a fitted model: model 5 slope k and intercept d;
// models 1..3 a, b, sigma, res; model 4 a, b, c, sigma, res (sigma the root
// of the sum of squared deviations, res that sum).
struct ModelFit {
    int model = StraightLine;
    Real a, b, c, sigma, res;
    Real k, d;
    // The values of the result file's model line, in its order.
    std::vector<Real> coefficients() const;
    // The fitted curve at x; throws BaselineError when it has no value there.
    long double value(long double x) const;
};

// A baseline that cannot be built; the message names the side and the model.
class BaselineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Side { Left, Right };
const char* sideName(Side side);

// Fits one side with its model (model 5 by K_BER and D_BER, 1..3 by
// LOG_REGRESSION_1..3, 4 by SQUARE_REGRESSION_1).  Throws BaselineError.
ModelFit fitModel(const Segment& segment, int model, Side side);

struct Limits {
    long double gr1, gr2, gr3, gr4;
};

// The baseline of x[1..n] (x points at element 1) into b[1..n]: the left
// model for gr1 <= x <= gr2 (also when the point lies in the right range
// too), the right model for gr3 <= x <= gr4, the spline through every point
// of both ranges for gr2 < x < gr3, and 0 elsewhere.  Throws BaselineError.
void buildBaseline(const ModelFit& left, const ModelFit& right, const Limits& limits, const Real* x, long n,
                   Real* b);

}  // namespace svx::eval

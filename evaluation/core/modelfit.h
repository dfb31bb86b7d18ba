// The coefficients of a fitted baseline model in the order of the result
// summaries' model lines: model 5 slope k and intercept d; models 1..3 a, b,
// sigma, res; model 4 a, b, c, sigma, res (res the sum of squared
// deviations, sigma its root, as the regression libraries report them).
#pragma once

#include <vector>

#include "analysis/core/baselinemodels.h"

namespace elvano::evaluation {

constexpr int StraightLine = analysis::StraightLine;

std::vector<Real> resultCoefficients(const analysis::ModelFit& fit);

}  // namespace elvano::evaluation

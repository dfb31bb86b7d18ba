// Straightforward second implementations for the tests: least-squares fits
// of the five baseline models, a natural cubic spline, a residual histogram
// and the Gaussian searches of the statistics window, written independently
// of the code under test (plain double arithmetic, textbook solvers).
#pragma once

#include <array>
#include <vector>

namespace oracle {

struct Line {
    double slope = 0, intercept = 0;
};
Line leastSquares(const std::vector<double>& x, const std::vector<double>& y);

// Quadratic y = a + b x + c x^2 through the normal equations, solved by
// Cramer's rule.
std::array<double, 3> quadratic(const std::vector<double>& x, const std::vector<double>& y);

// Fitted curve of model 1..5 for data (x, y), with lg v = ln v / lgDivisor
// for the fit and 10^u = e^(u tenExponent) for the curve.
struct Model {
    int model = 5;
    double a = 0, b = 0, c = 0;  // model 5: a = slope, b = intercept
    double lgDivisor = 2.302585, tenExponent = 2.302585092994046;
    double operator()(double x) const;
};
Model fit(int model, const std::vector<double>& x, const std::vector<double>& y, double lgDivisor, double tenExponent);
double sumOfSquares(const Model& m, const std::vector<double>& x, const std::vector<double>& y);

// Natural cubic spline through (x, y), x ascending.
struct Spline {
    std::vector<double> x, y, y2;
    double operator()(double v) const;
};
Spline naturalSpline(const std::vector<double>& x, const std::vector<double>& y);

// Histogram of values in `classes` classes of width (max - min)/(classes - 1)
// starting at min: class j holds min + (j-1) w <= v < min + j w.
std::vector<int> histogram(const std::vector<double>& values, int classes);

// The Gaussian fit of the statistics window for one side, carrying mu and E
// in and out.
struct GaussSide {
    double mu = 0, sigma = 0, width = 0, firstCentre = 0;
    std::vector<double> gauss;  // 1-based, element 0 unused
};
GaussSide gaussSearch(const std::vector<int>& counts, double& mu, double& error);

}  // namespace oracle

// The Levenberg-Marquardt step behind MRQMIN and its parts: the model, the
// curvature pass, the Gauss-Jordan solution and the spreading of the
// covariance.  Not exported; the library's tests use them directly.
//
// Vectors and matrices are 1-based with six elements per row (element 0 is
// unused); every stored value is a Real.
#pragma once

#include <array>

#include "types/svxtypes.h"

namespace svx::math4 {

constexpr int kMaxParams = 6;

using Vec = std::array<Real, kMaxParams + 1>;
using Mat = std::array<Vec, kMaxParams + 1>;
using Order = std::array<int, kMaxParams + 1>;

// The fitted function at x for parameters q: with u = (x - q[2]) / q[3] and
// e = exp(-2 u^2) the value is q[1] e; the derivatives are D[1] = e,
// D[2] = 2 q[1] e u / q[3], D[3] = 2 q[1] e u^2 / q[3] (those of
// q[1] exp(-u^2) with e put in); D[4..6] = 0.
void gaussianModel(Real x, const Vec& q, Real& value, Vec& derivatives);

// Curvature matrix (fitCount x fitCount), gradient and chi-squared of the
// data at q for the parameters order[1..fitCount].
void curvatureAndGradient(const Real* x, const Real* y, const Real* sigma, int count, const Vec& q, const Order& order,
                          int fitCount, Mat& curvature, Vec& beta, Real& chiSquared);

// Gauss-Jordan elimination with full pivoting of the m x m matrix a and the
// right-hand side b: a becomes its inverse and b the solution.  A zero pivot
// (or a pivot too small to invert as a Real) or a column chosen twice ends
// the elimination at once, leaving a and b as far as they were reduced; the
// result is then false.
bool gaussJordan(Mat& a, int m, Vec& b);

// Moves the fitCount x fitCount covariance of the fitted parameters to the
// rows and columns order[1..fitCount] of the paramCount x paramCount matrix;
// the rows and columns of parameters not fitted become 0.
void spreadCovariance(Mat& c, int paramCount, const Order& order, int fitCount);

// What lasts from one call to the next: the trial parameters, the gradient
// and chi-squared of the accepted parameters.
struct FitState {
    Vec trial{};
    Vec beta{};
    Real previousChiSquared{};
    bool started = false;
    int paramCount = 0;
    int fitCount = 0;
};

struct Problem {
    const Real* x;  // element 1 of each data array
    const Real* y;
    const Real* sigma;
    int count;
    int paramCount;
    int fitCount;
};

// One call of the fit.  Throws svx::LibError, with nothing changed, for a
// call it refuses: counts out of range, a zero sigma, an order that names a
// parameter twice or leaves parameters out (initial call), a zero width at
// the start parameters, a later call without a fit under way or with other
// counts than the initial call.  singular is set when the Gauss-Jordan step
// ended early; the call then goes on with what it had.
void step(const Problem& p, Vec& params, Order& order, Mat& covariance, Mat& curvature, Real& chiSquared, Real& lambda,
          FitState& state, bool& singular);

}  // namespace svx::math4

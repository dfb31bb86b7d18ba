// The small linear solver of the regression library: Gaussian elimination
// with row exchange (first usable row, no search for the largest pivot) and
// back substitution.  Every entry is a Real; each arithmetic result is
// rounded to Real as it is stored.
#pragma once

#include "types/svxtypes.h"

namespace svx::stat2 {

constexpr int TNArraySize = 30;
using Float = Real;
using TNvector = svx::Array<Float, 1, TNArraySize>;
using TNmatrix = svx::Array<TNvector, 1, TNArraySize>;  // row i holds equation i

// Entries of at most this magnitude count as zero (1E-07 held as a Real).
extern const long double TNNearlyZero;

// Error codes of Gaussian_Elimination.
constexpr Byte kSolved = 0;
constexpr Byte kBadDimension = 1;  // Dimen below 1 (or above TNArraySize)
constexpr Byte kSingular = 2;      // no usable pivot

// Solves Coefficients * Solution = Constants for Dimen unknowns.  The
// coefficients and constants are taken by value, so the caller's arrays are
// never changed.  Solution is written only when Error is 0.
void Gaussian_Elimination(Integer Dimen, TNmatrix Coefficients, TNvector Constants, TNvector& Solution, Byte& Error);

// The steps, exposed for the tests of the row exchange and the 1E-07 rule.
void Initial(Integer Dimen, const TNmatrix& Coefficients, const TNvector& Constants, TNvector& Solution, Byte& Error);
void UpperTriangular(Integer Dimen, TNmatrix& Coefficients, TNvector& Constants, Byte& Error);
void Pivot(Integer Dimen, Integer ReferenceRow, TNmatrix& Coefficients, TNvector& Constants, Byte& Error);
void EROswitch(TNvector& Row1, TNvector& Row2);
void EROmultAdd(long double Multiplier, Integer Dimen, const TNvector& ReferenceRow, TNvector& ChangingRow);
void BackwardsSub(Integer Dimen, const TNmatrix& Coefficients, const TNvector& Constants, TNvector& Solution);

}  // namespace svx::stat2

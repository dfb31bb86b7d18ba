// The numerical routines behind the SVXSTAT3 tests.  Not exported; the tests
// of the library link them directly.
//
// Every intermediate value is a Real variable: each operation runs in long
// double and is rounded to Real when stored.  LnGamma alone keeps its
// intermediates as doubles.  The tolerances (3E-07, 0.001, 1E-08) and the
// iteration limits (300, 300, 100, 100) are part of the results.
#pragma once

#include "types/svxtypes.h"

namespace svx::stat3 {

// ln Gamma(xx) for xx > 0 by the Lanczos approximation.
Real LnGamma(Real xx);

// Regularised lower incomplete gamma P(a, x) by its series, x >= 0.
// lngamma receives LnGamma(a).
void GammaSeries(Real a, Real x, Real& result, Real& lngamma);

// Regularised upper incomplete gamma Q(a, x) by its continued fraction.
void GammaFraction(Real a, Real x, Real& result, Real& lngamma);

// Q(a, x) = 1 - P(a, x): the series below x = a + 1, the fraction above.
Real GammaQ(Real a, Real x);

// Kolmogorov-Smirnov probability Q_KS(lambda) = 2 sum (-1)^(j-1) exp(-2 lambda^2 j^2);
// 1 when 100 terms do not meet the tolerances.
Real KsProbability(Real lambda);

// Mean and variance (divisor n - 1) of data[1..n]; data points at element 0.
void AverageVariance(const Real* data, int n, Real& average, Real& variance);

// Continued fraction of the incomplete beta function, always 100 steps.  The
// result is the last convergent if step 100 met the tolerance, else 1000.
// converged (optional) tells which.
Real BetaFraction(Real a, Real b, Real x, bool* converged = nullptr);

// Regularised incomplete beta I_x(a, b) for 0 <= x <= 1.  converged is
// cleared when the continued fraction did not converge.
Real IncompleteBeta(Real a, Real b, Real x, bool* converged = nullptr);

// Ascending heapsort of data[1..n] in place; data points at element 0.
void HeapSort(Real* data, int n);

}  // namespace svx::stat3

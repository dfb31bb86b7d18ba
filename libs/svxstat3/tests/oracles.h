// Independent reference values for the statistical routines: closed forms of
// the incomplete gamma and beta functions, a hypergeometric series for the
// incomplete beta function and the theta-function form of the Kolmogorov
// distribution.  All in long double, none shares code with the library.
#pragma once

#include <vector>

namespace oracle {

// Q(a, x) for a integer or half-integer (a = k or k + 1/2, a > 0).
long double gammaQ(long double a, long double x);

// I_x(a, b) for positive integers a, b (binomial sum).
long double betaIntegers(int a, int b, long double x);

// I_x(a, b) for a, b > 0, 0 <= x <= 1, by the series of B_x(a, b) =
// x^a sum (1 - b)_n x^n / (n! (a + n)), switched to 1 - I_{1-x}(b, a) above
// x = a / (a + b) when b > 1.
long double beta(long double a, long double b, long double x);

// Q_KS(lambda) = 1 - K(lambda), with K from the theta-function series below
// lambda = 1.5 and the alternating series summed to convergence above.
long double ksQ(long double lambda);
long double ksQTheta(long double lambda);
long double ksQAlternating(long double lambda);

// Two-pass mean and variance (divisor n - 1).
void meanVariance(const std::vector<long double>& v, long double& mean, long double& var);

}  // namespace oracle

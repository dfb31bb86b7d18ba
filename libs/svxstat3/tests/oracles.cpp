/*
 * Computes reference values for the test probabilities: the incomplete gamma and beta functions,
 * the Kolmogorov tail, and a sample's mean and variance. The gamma and binomial sums are finite,
 * while the beta and Kolmogorov series run until a term becomes negligible or a fixed cap is
 * reached. Powers and factorials are combined as logarithms before the exponential, so an argument
 * of zero has to be dealt with before its logarithm is taken. The functions share no state.
 */
#include "libs/svxstat3/tests/oracles.h"

#include <cmath>
#include <numbers>

namespace oracle {

long double gammaQ(long double a, long double x)
{
    const long double twice = 2.0L * a;
    const long double k = std::round(twice);
    // Any other a gives NaN, which compares equal to nothing.
    if (std::fabs(twice - k) > 1e-12L || k < 1) return NAN;
    if (x == 0.0L) return 1.0L;
    long double q;
    long double start;
    // An even value of 2a means that a is an integer. For a = 1.5 the start is 0.5 and the
    // recurrence adds one term, s = 0.5; the 0.25 in the loop bound absorbs rounding.
    if (static_cast<long>(k) % 2 == 0) {
        q = std::exp(-x);  // Q(1, x)
        start = 1.0L;
    } else {
        q = std::erfc(std::sqrt(x));  // Q(1/2, x)
        start = 0.5L;
    }
    // Q(s + 1, x) = Q(s, x) + x^s e^-x / Gamma(s + 1)
    for (long double s = start; s < a - 0.25L; s += 1.0L) q += std::exp(s * std::log(x) - x - std::lgamma(s + 1.0L));
    return q;
}

long double betaIntegers(int a, int b, long double x)
{
    const int n = a + b - 1;
    long double sum = 0;
    for (int j = a; j <= n; ++j) {
        const long double logc = std::lgamma(n + 1.0L) - std::lgamma(j + 1.0L) - std::lgamma(n - j + 1.0L);
        // The ends are handled apart because a zero exponent times log(0) would give NaN.
        if (x == 0.0L) {
            sum += (j == 0) ? 1.0L : 0.0L;
        } else if (x == 1.0L) {
            sum += (j == n) ? 1.0L : 0.0L;
        } else {
            sum += std::exp(logc + j * std::log(x) + (n - j) * std::log1p(-x));
        }
    }
    return sum;
}

namespace {

long double betaSeries(long double a, long double b, long double x)
{
    if (x == 0.0L) return 0.0L;
    long double coef = 1.0L;  // (1 - b)_n / n!
    long double xn = 1.0L;
    long double sum = 0.0L;
    for (int n = 0; n < 2000000; ++n) {
        const long double term = coef * xn / (a + n);
        sum += term;
        if (n > 10 && std::fabs(term) < 1e-22L * std::fabs(sum)) break;
        coef *= (n + 1.0L - b) / (n + 1.0L);
        xn *= x;
        // For a positive integer b the coefficient reaches 0 after the term n = b - 1, and the
        // series ends exactly there.
        if (coef == 0.0L) break;
    }
    const long double lbeta = std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
    return std::exp(a * std::log(x) - lbeta) * sum;
}

}  // namespace

long double beta(long double a, long double b, long double x)
{
    if (x <= 0.0L) return 0.0L;
    if (x >= 1.0L) return 1.0L;
    if (b > 1.0L && x > a / (a + b)) return 1.0L - betaSeries(b, a, 1.0L - x);
    return betaSeries(a, b, x);
}

long double ksQTheta(long double lambda)
{
    const long double pi = std::numbers::pi_v<long double>;
    long double sum = 0;
    for (int k = 1; k < 1000; ++k) {
        const long double m = 2.0L * k - 1.0L;
        const long double term = std::exp(-m * m * pi * pi / (8.0L * lambda * lambda));
        sum += term;
        if (term < 1e-25L) break;
    }
    return 1.0L - std::sqrt(2.0L * pi) / lambda * sum;
}

long double ksQAlternating(long double lambda)
{
    long double sum = 0;
    for (int j = 1; j < 100000; ++j) {
        const long double term = std::exp(-2.0L * lambda * lambda * j * j);
        sum += (j % 2 ? 2.0L : -2.0L) * term;
        if (term < 1e-30L) break;
    }
    return sum;
}

long double ksQ(long double lambda) { return lambda < 1.5L ? ksQTheta(lambda) : ksQAlternating(lambda); }

void meanVariance(const std::vector<long double>& v, long double& mean, long double& var)
{
    long double s = 0;
    for (long double x : v) s += x;
    mean = s / v.size();
    long double q = 0;
    for (long double x : v) q += (x - mean) * (x - mean);
    // Needs at least two values; one would divide 0 by 0.
    var = q / (v.size() - 1);
}

}  // namespace oracle

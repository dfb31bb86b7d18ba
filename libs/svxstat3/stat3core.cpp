/*
 * Evaluates the special functions behind the tests by series and continued fractions, and supplies
 * the sample mean, variance and sort. Chi-square probabilities go through GammaQ, which picks one
 * of two incomplete gamma forms by the size of x. F and t probabilities go through IncompleteBeta,
 * which prepares the arguments for BetaFraction and scales its result. Both gamma forms and the
 * beta function take their normalising constants from LnGamma. The routines share no state, and
 * arguments outside a domain they check raise LibError.
 */
#include "libs/svxstat3/stat3core.h"

#include <cmath>

#include "types/svxstatus.h"

namespace svx::stat3 {

namespace {

constexpr int kGammaIterations = 300;
constexpr long double kGammaTolerance = 3.0E-7L;
constexpr int kKsTerms = 100;
constexpr long double kKsRatioTolerance = 0.001L;
constexpr long double kKsSumTolerance = 1.0E-8L;
constexpr int kBetaSteps = 100;
constexpr long double kBetaTolerance = 3.0E-7L;
// Far above any plausible fraction value, so it stays visible in whatever is computed from it.
constexpr long double kBetaNotConverged = 1000.0L;

inline long double mag(Real v) { return std::fabs(v.value()); }

// The common factor exp(-x + a ln x - ln Gamma(a)) of both incomplete gamma forms.
inline long double gammaFactor(Real a, Real x, Real lngamma)
{
    return std::exp(-x.value() + a.value() * std::log(x.value()) - lngamma.value());
}

}  // namespace

Real LnGamma(Real xx)
{
    static const double cof[6] = {76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.120858003E-2, -0.536382E-5};
    double x = xx.value() - 1.0L;
    double tmp = x + 5.5L;
    tmp = (x + 0.5L) * std::log(static_cast<long double>(tmp)) - tmp;
    double ser = 1.0;
    for (double c : cof) {
        // x starts at xx - 1 and grows before each division, so the divisors run xx, xx + 1, ...
        // xx + 5; xx = 0 would divide by zero.
        x = x + 1.0L;
        ser = ser + static_cast<long double>(c) / x;
    }
    return Real(tmp + std::log(2.50662827465L * ser));
}

void GammaSeries(Real a, Real x, Real& result, Real& lngamma)
{
    // Set before the checks on x, so the caller has lngamma even for x = 0 or after a throw.
    lngamma = LnGamma(a);
    if (x.value() == 0.0L) {
        result = Real(0);
        return;
    }
    if (x.value() < 0.0L) throw LibError(SVX_ERR_ARGUMENT, "incomplete gamma function of a negative argument");
    Real ap = a;
    Real del = 1.0L / a.value();
    Real sum = del;
    for (int n = 1; n <= kGammaIterations; ++n) {
        ap = ap.value() + 1.0L;
        // Each term is the last one times x / (a + n). For a = 1, x = 1 the terms 1, 1/2, 1/6, ...
        // add up to e - 1, and the factor exp(-1) turns that into 1 - 1/e = 0.632.
        del = del.value() * x.value() / ap.value();
        sum = sum.value() + del.value();
        if (mag(del) < mag(sum) * kGammaTolerance) break;
    }
    // Also reached after 300 terms without meeting the tolerance; the partial sum is then used and
    // nothing signals it.
    result = sum.value() * gammaFactor(a, x, lngamma);
}

void GammaFraction(Real a, Real x, Real& result, Real& lngamma)
{
    lngamma = LnGamma(a);
    if (x.value() <= 0.0L) throw LibError(SVX_ERR_ARGUMENT, "incomplete gamma fraction of a non-positive argument");
    // Numerators p0, p1 and denominators r0, r1 of two successive convergents,
    // rescaled by s at every step to stay in range.
    Real p0 = 1, p1 = x, r0 = 0, r1 = 1, s = 1;
    Real previous = 0, c = 0;
    for (int k = 1; k <= kGammaIterations; ++k) {
        const Real kr = k;
        const Real ka = kr.value() - a.value();
        p0 = (p1.value() + p0.value() * ka.value()) * s.value();
        r0 = (r1.value() + r0.value() * ka.value()) * s.value();
        // p1 and r1 still lack the scaling that p0 and r0 have just received, so s enters here
        // through ks.
        const Real ks = kr.value() * s.value();
        p1 = x.value() * p0.value() + ks.value() * p1.value();
        r1 = x.value() * r0.value() + ks.value() * r1.value();
        // A zero p1 gives no convergent: the step keeps the old s and c, and the recurrence goes
        // on.
        if (p1.value() != 0.0L) {
            s = 1.0L / p1.value();
            // The convergent is r1 / p1. For a = 1, x = 2 the first step gives p1 = 6, r1 = 3 and
            // c = 0.5, the second gives 0.5 again and stops; the factor 2 exp(-2) then makes the
            // result exp(-2).
            c = r1.value() * s.value();
            if (c.value() != 0.0L && std::fabs((c.value() - previous.value()) / c.value()) < kGammaTolerance) break;
            previous = c;
        }
    }
    result = gammaFactor(a, x, lngamma) * c.value();
}

Real GammaQ(Real a, Real x)
{
    Real result, lngamma;
    // The series converges quickly for small x and the fraction for large x. A negative x throws
    // in whichever branch it reaches.
    if (x.value() < a.value() + 1.0L) {
        GammaSeries(a, x, result, lngamma);
        return Real(1.0L - result.value());
    }
    GammaFraction(a, x, result, lngamma);
    return result;
}

Real KsProbability(Real lambda)
{
    const Real a2 = -2.0L * lambda.value() * lambda.value();
    Real fac = 2, sum = 0, previous = 0;
    for (int j = 1; j <= kKsTerms; ++j) {
        const Real term = fac.value() * std::exp(a2.value() * j * j);
        sum = sum.value() + term.value();
        // previous is 0 for the first term, so the ratio test can stop there only if the term
        // itself is 0. For lambda = 1 the terms are 0.2707, -0.00067 and 3E-08; the third meets
        // the ratio test and the sum is 0.2700.
        if (mag(term) <= kKsRatioTolerance * previous.value() || mag(term) <= kKsSumTolerance * sum.value()) return sum;
        fac = -fac.value();
        previous = mag(term);
    }
    return Real(1);
}

void AverageVariance(const Real* data, int n, Real& average, Real& variance)
{
    Real sum = 0;
    for (int j = 1; j <= n; ++j) sum = sum.value() + data[j].value();
    average = sum.value() / n;
    Real squares = 0;
    for (int j = 1; j <= n; ++j) {
        const Real dev = data[j].value() - average.value();
        squares = squares.value() + dev.value() * dev.value();
    }
    // Needs n >= 2, since n = 1 divides by zero. The values 2, 4, 6 have mean 4, squares 8 and
    // variance 4.
    variance = squares.value() / (n - 1);
}

Real BetaFraction(Real a, Real b, Real x, bool* converged)
{
    // u, v: previous numerator and denominator; p, r: current ones.
    Real u = 1, v = 1, p = 1;
    const Real qab = a.value() + b.value();
    const Real qap = a.value() + 1.0L;
    const Real qam = a.value() - 1.0L;
    Real r = 1.0L - qab.value() * x.value() / qap.value();
    Real result = kBetaNotConverged;
    bool met = false;
    for (int m = 1; m <= kBetaSteps; ++m) {
        const Real em = m;
        const Real tem = em.value() + em.value();
        Real e = em.value() * (b.value() - em.value()) * x.value() /
                 ((qam.value() + tem.value()) * (a.value() + tem.value()));
        const Real u1 = p.value() + e.value() * u.value();
        const Real v1 = r.value() + e.value() * v.value();
        const Real o = -(a.value() + em.value()) * (qab.value() + em.value()) * x.value() /
                       ((a.value() + tem.value()) * (qap.value() + tem.value()));
        const Real p2 = u1.value() + o.value() * p.value();
        const Real r2 = v1.value() + o.value() * r.value();
        const Real old = p;
        if (r2.value() == 0.0L) throw LibError(SVX_ERR_NUMERIC, "incomplete beta fraction met a zero denominator");
        u = u1.value() / r2.value();
        v = v1.value() / r2.value();
        p = p2.value() / r2.value();
        // Dividing by r2 makes the current denominator 1, so p alone is the convergent and the
        // values stay in range. For a = b = 1 and x = 0.25 the first step already gives p = 4/3 =
        // 1 / (1 - x).
        r = 1;
        met = std::fabs(p.value() - old.value()) < kBetaTolerance * mag(p);
        // Overwritten at every step, so a tolerance met earlier but missed at step 100 does not
        // count.
        result = met ? p : Real(kBetaNotConverged);
    }
    if (converged) *converged = met;
    return result;
}

Real IncompleteBeta(Real a, Real b, Real x, bool* converged)
{
    const long double xv = x.value();
    if (xv < 0.0L || xv > 1.0L) throw LibError(SVX_ERR_ARGUMENT, "incomplete beta function outside 0 <= x <= 1");
    Real bt = 0;
    // At the ends a logarithm would be infinite; bt stays 0 and the branches below return exactly
    // 0 for x = 0 and 1 for x = 1.
    if (xv != 0.0L && xv != 1.0L)
        bt = std::exp(LnGamma(a.value() + b.value()).value() - LnGamma(a).value() - LnGamma(b).value() +
                      a.value() * std::log(xv) + b.value() * std::log(1.0L - xv));
    bool met = true;
    Real result;
    // The fraction converges fast only below this bound; above it the symmetry I_x(a, b) = 1 -
    // I_(1-x)(b, a) is used. For a = b = 1, x = 0.25 the bound is 0.5, bt is 0.1875 and the result
    // 0.1875 * 4/3 = 0.25.
    if (xv < (a.value() + 1.0L) / (a.value() + b.value() + 2.0L))
        result = bt.value() * BetaFraction(a, b, x, &met).value() / a.value();
    else
        result = 1.0L - bt.value() * BetaFraction(b, a, 1.0L - xv, &met).value() / b.value();
    // Only ever cleared, so the caller must set the flag to true beforehand.
    if (converged && !met) *converged = false;
    return result;
}

void HeapSort(Real* data, int n)
{
    // One element must leave here: the loop returns when ir drops to exactly 1, which a start at 1
    // would step past.
    if (n < 2) return;
    int l = (n >> 1) + 1;
    int ir = n;
    for (;;) {
        Real sifted;
        // While l > 1 the elements are sifted in from the middle down to build a heap with the
        // largest value on top. After that each round moves the top to the end of the range and
        // sifts the displaced value from element 1. For 3, 1, 2 the top 3 goes to element 3, then
        // 2 to element 2, and 1 is left.
        if (l > 1) {
            sifted = data[--l];
        } else {
            sifted = data[ir];
            data[ir] = data[1];
            if (--ir == 1) {
                data[1] = sifted;
                return;
            }
        }
        int i = l;
        int j = l + l;
        while (j <= ir) {
            // Picks the larger child; j < ir keeps the comparison from reading past the heap into
            // values already in place.
            if (j < ir && data[j].value() < data[j + 1].value()) ++j;
            if (sifted.value() < data[j].value()) {
                data[i] = data[j];
                i = j;
                j += j;
            } else {
                j = ir + 1;
            }
        }
        data[i] = sifted;
    }
}

}  // namespace svx::stat3

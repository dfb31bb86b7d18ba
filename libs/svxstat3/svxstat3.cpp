// Exports of SVXSTAT3.  Each export checks the domain of its test, computes
// into locals and writes its results at the end; a failed call writes the
// statistic 0 and the probability -1 (see svxstat3.h).
#include "libs/svxstat3/svxstat3.h"

#include <cmath>
#include <string>

#include "libs/svxstat3/stat3core.h"
#include "types/svxargs.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXSTAT3)

namespace {

using svx::LibError;
using svx::requirePointer;
namespace core = svx::stat3;

constexpr int kSampleCapacity = 100;  // zahlarray holds elements 1..100
const Real kNoProbability = Real(-1);

// Counts of values beyond the 100 elements of the caller's arrays.
void requireCount(const char* what, int n, int minimum) { svx::requireCount(what, n, minimum, kSampleCapacity); }

// Runs one test: the body returns its statistic and probability through the
// two references; on failure both result variables get the failure values.
template <class Body>
void runTest(const char* name, Real* statistic, Real* probability, Body&& body)
{
    // The body works on these locals, so a throw half way leaves no partial statistic or
    // probability with the caller.
    Real stat, prob;
    // Must start as true, because IncompleteBeta only clears it; tests without a beta fraction
    // never touch it.
    bool betaConverged = true;
    const bool ok = svx::guarded(SVXSTAT3_status(), name, [&] {
        // Checked inside the guarded body so that a null result pointer is reported like any other
        // bad argument.
        requirePointer(statistic, "the statistic");
        requirePointer(probability, "the probability");
        body(stat, prob, betaConverged);
    });
    if (ok) {
        *statistic = stat;
        *probability = prob;
        // Set after the results are stored: the caller gets the computed values together with the
        // error code.
        if (!betaConverged)
            SVXSTAT3_status().set(SVX_ERR_NUMERIC, std::string(name) +
                                                       ": the incomplete beta fraction did not converge "
                                                       "in 100 steps; the probability is not valid");
        return;
    }
    // The failure may be a null result pointer itself, so each pointer is tested again before the
    // write.
    if (statistic) *statistic = Real(0);
    if (probability) *probability = kNoProbability;
}

}  // namespace

SVX_API void CHSONE(Real* observed, Real* expected, int16_t classes, int16_t constraints, Real* freedom,
                    Real* chiSquare, Real* probability)
{
    runTest("CHSONE", chiSquare, probability, [&](Real& chi, Real& prob, bool&) {
        requirePointer(observed, "observed");
        requirePointer(expected, "expected");
        // Unlike the other two results, freedom is written straight to the caller before the count
        // and domain checks, so it keeps its value when one of them fails.
        requirePointer(freedom, "freedom");
        *freedom = Real(classes - 1 - constraints);
        requireCount("classes", classes, 1);
        if (freedom->value() <= 0.0L)
            throw LibError(SVX_ERR_ARGUMENT, "no degrees of freedom (classes - 1 - constraints <= 0)");
        Real sum = 0;
        for (int j = 1; j <= classes; ++j) {
            const long double o = observed[j].value();
            const long double e = expected[j].value();
            // Keeps the division below from meeting a zero or negative divisor; a single class
            // that is empty in both arrays fails the whole test.
            if (o + e <= 0.0L)
                throw LibError(SVX_ERR_ARGUMENT, "observed + expected is not positive in class " + std::to_string(j));
            const Real term = (o - e) * (o - e) / (o + e);
            sum = sum.value() + term.value();
        }
        // The factor is applied before GammaQ, so it changes the probability as well as the
        // statistic. Classes 12 against 8 and 8 against 12 give 0.8 each, a sum of 1.6 and chi =
        // 1.2; with no constraints freedom is 1 and the probability is Q(0.5, 0.6).
        chi = sum.value() * 3.0L / 4.0L;
        prob = core::GammaQ(0.5L * freedom->value(), 0.5L * chi.value());
    });
}

SVX_API void KSTWO(Real* sample1, int16_t count1, Real* sample2, int16_t count2, Real* d, Real* probability)
{
    runTest("KSTWO", d, probability, [&](Real& dist, Real& prob, bool&) {
        requirePointer(sample1, "sample1");
        requirePointer(sample2, "sample2");
        // Both counts are checked before either sort, so a bad second count leaves the first
        // sample in its old order too.
        requireCount("count1", count1, 1);
        requireCount("count2", count2, 1);
        core::HeapSort(sample1, count1);
        core::HeapSort(sample2, count2);
        const Real en1 = count1, en2 = count2;
        int i = 1, j = 1;
        Real f1 = 0, f2 = 0;
        dist = 0;
        // Walks both sorted samples together. Once one is used up its distribution function is 1
        // and the other can only rise towards 1, so the distance cannot grow any more.
        while (i <= count1 && j <= count2) {
            const Real u = sample1[i], w = sample2[j];
            if (u.value() <= w.value()) {
                f1 = i / en1.value();
                ++i;
            }
            // Not an else: when the two current values are equal, both functions step before the
            // distance is taken. For 1, 2 against 2, 3 the distance is 0.5 after the value 1 and
            // again 0.5 after the shared 2.
            if (w.value() <= u.value()) {
                f2 = j / en2.value();
                ++j;
            }
            const Real dt = std::fabs(f2.value() - f1.value());
            if (dt.value() > dist.value()) dist = dt;
        }
        // The distance is scaled by the effective sample size; two samples of 2 with d = 0.5 give
        // lambda = sqrt(4 / 4) * 0.5 = 0.5.
        prob = core::KsProbability(std::sqrt(en1.value() * en2.value() / (en1.value() + en2.value())) * dist.value());
    });
}

SVX_API void FTEST(Real* sample1, int16_t count1, Real* sample2, int16_t count2, Real* f, Real* probability)
{
    runTest("FTEST", f, probability, [&](Real& ratio, Real& prob, bool& converged) {
        requirePointer(sample1, "sample1");
        requirePointer(sample2, "sample2");
        // Two values at least, because AverageVariance divides by n - 1.
        requireCount("count1", count1, 2);
        requireCount("count2", count2, 2);
        Real m1, v1, m2, v2;
        core::AverageVariance(sample1, count1, m1, v1);
        core::AverageVariance(sample2, count2, m2, v2);
        if (v1.value() == 0.0L || v2.value() == 0.0L) throw LibError(SVX_ERR_ARGUMENT, "a sample has variance 0");
        Real df1, df2;
        // The degrees of freedom are swapped along with the variances, so df1 belongs to the
        // numerator. Equal variances take the second branch with ratio 1.
        if (v1.value() > v2.value()) {
            ratio = v1.value() / v2.value();
            df1 = count1 - 1;
            df2 = count2 - 1;
        } else {
            ratio = v2.value() / v1.value();
            df1 = count2 - 1;
            df2 = count1 - 1;
        }
        // The beta function gives the upper tail beyond ratio, doubled for a two-sided test. Equal
        // variances and equal counts give x = 0.5, a tail of 0.5 and the probability 1.
        prob = 2.0L * core::IncompleteBeta(0.5L * df2.value(), 0.5L * df1.value(),
                                           df2.value() / (df2.value() + df1.value() * ratio.value()), &converged)
                          .value();
        // With unequal degrees of freedom the tail of a ratio near 1 can exceed one half; a tail
        // of 0.6 doubles to 1.2 and folds to 0.8.
        if (prob.value() > 1.0L) prob = 2.0L - prob.value();
    });
}

SVX_API void TTEST(Real* sample1, int16_t count1, Real* sample2, int16_t count2, Real* t, Real* probability)
{
    runTest("TTEST", t, probability, [&](Real& tv, Real& prob, bool& converged) {
        requirePointer(sample1, "sample1");
        requirePointer(sample2, "sample2");
        requireCount("count1", count1, 2);
        requireCount("count2", count2, 2);
        Real m1, v1, m2, v2;
        core::AverageVariance(sample1, count1, m1, v1);
        core::AverageVariance(sample2, count2, m2, v2);
        const long double q1 = v1.value() / count1;
        const long double q2 = v2.value() / count2;
        // One zero variance is accepted: the sum is still positive and df becomes the other
        // sample's count less 1.
        if (q1 + q2 == 0.0L) throw LibError(SVX_ERR_ARGUMENT, "both samples have variance 0");
        tv = (m1.value() - m2.value()) / std::sqrt(q1 + q2);
        // Usually not a whole number: with q1 = q2 = 1 and counts 4 and 9 it is 4 / (1/3 + 1/8),
        // about 8.73.
        const Real df = (q1 + q2) * (q1 + q2) / (q1 * q1 / (count1 - 1) + q2 * q2 / (count2 - 1));
        // t enters squared, so its sign does not matter; equal means give x = 1 and the
        // probability 1.
        prob = core::IncompleteBeta(0.5L * df.value(), 0.5L, df.value() / (df.value() + tv.value() * tv.value()),
                                    &converged);
    });
}

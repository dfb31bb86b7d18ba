/* SVXSTAT3: significance tests on two small data sets.
 *
 * CHSONE  chi-square comparison of two binned distributions
 * KSTWO   two-sample Kolmogorov-Smirnov test
 * FTEST   F-test for different variances
 * TTEST   t-test for different means of two samples with unequal variances
 *
 * Data arrays are zahlarray (array[0..100] of Real): the values sit in
 * elements 1..n, element 0 is not used, so a sample holds at most 100 values.
 * Every array parameter points at element 0 of the caller's zahlarray.
 * Statistics and probabilities are Reals written through the result
 * pointers.  The library keeps no state and touches no file.
 *
 * Inputs outside the domain of a test do not fault.  The call then sets
 * SVXSTAT3_LASTERROR() to SVX_ERR_ARGUMENT (SVX_ERR_CAPACITY for a count
 * above 100) and returns the statistic 0 and the probability -1, a value no
 * probability can take:
 *   CHSONE  classes outside 1..100, freedom = classes - 1 - constraints <= 0,
 *           or a class with observed + expected <= 0 (freedom is still
 *           returned as computed);
 *   KSTWO   a count outside 1..100 (the arrays are then left unsorted);
 *   FTEST   a count outside 2..100, or a sample with variance 0;
 *   TTEST   a count outside 2..100, or both variances 0.
 * A value that does not fit a Real sets SVX_ERR_REAL_RANGE with the same
 * results.
 *
 * FTEST and TTEST take their probability from a continued fraction that is
 * run for exactly 100 steps.  When it has not reached its tolerance by then
 * its value is 1000, so the probability lies outside [0, 1]; that value is
 * returned unchanged and SVXSTAT3_LASTERROR() is SVX_ERR_NUMERIC.
 */
#ifndef ELVANO_SVXSTAT3_H
#define ELVANO_SVXSTAT3_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

/* freedom := classes - 1 - constraints; chiSquare := 3/4 of the sum of
 * (observed - expected)^2 / (observed + expected) over classes 1..classes;
 * probability := Q(freedom/2, chiSquare/2), the regularised upper incomplete
 * gamma function. */
SVX_API void CHSONE(Real* observed, Real* expected, int16_t classes, int16_t constraints, Real* freedom,
                    Real* chiSquare, Real* probability);

/* Sorts both samples ascending in place, then returns the largest distance d
 * of the two empirical distribution functions and the Kolmogorov-Smirnov
 * probability of a distance at least that large. */
SVX_API void KSTWO(Real* sample1, int16_t count1, Real* sample2, int16_t count2, Real* d, Real* probability);

/* f := larger variance / smaller variance (f >= 1); probability: two-sided
 * significance of f, folded into [0, 1]. */
SVX_API void FTEST(Real* sample1, int16_t count1, Real* sample2, int16_t count2, Real* f, Real* probability);

/* t := (mean1 - mean2) / sqrt(var1/n1 + var2/n2) with the Welch degrees of
 * freedom; probability: two-sided significance of |t|. */
SVX_API void TTEST(Real* sample1, int16_t count1, Real* sample2, int16_t count2, Real* t, Real* probability);

SVX_API int16_t SVXSTAT3_LASTERROR(void);
SVX_API const char* SVXSTAT3_LASTERRORTEXT(void);

#endif

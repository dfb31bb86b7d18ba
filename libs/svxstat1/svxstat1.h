/* SVXSTAT1: straight-line least squares y = k*x + d.
 *
 *   KORRELATION        correlation coefficient r of (x[i], y[i]), i = 1..n
 *   K_BER              slope k
 *   D_BER              intercept d for a given slope k
 *   SIGMA_BER          residuals abstand[i] = y[i] - (k*x[i] + d) (when calc
 *                      is true) and their root sum of squares sigma
 *   TIMES              histogram of x[1..n] in anz classes
 *   LINEAR_REGRESSION  all of the above in one call; the histogram is that
 *                      of the residual array as SIGMA_BER leaves it
 *
 * Arrays are 1-based Mess arrays (5000 Real); a PMess points at element 1.
 * abstand is a reference to the caller's PMess.  median points at element 0
 * of a zahlarray (Real[0..100]; element j is the centre of class j, element 0
 * is never written); zaehler points at element 1 of an intervall
 * (Integer[1..100], the class counts).  Every sum over the points is kept as
 * a Real and rounded after each addition; expressions run in long double.
 *
 * Histogram (TIMES): max and min are the largest and smallest of x[1..n];
 * w = |max - min| / (anz - 1) and class j (1..anz) holds the values v with
 * min + (j-1)*w <= v < min + j*w, so the last class reaches one width beyond
 * max.  The class bounds are compared exactly (as (j-1)*(max-min) <=
 * (v-min)*(anz-1) < j*(max-min)), so every value lands in exactly one class,
 * the maximum in the last one and a value on a bound in the upper class.
 * With all values equal (w = 0) every class is empty.  The class centres are
 * median[1] = min + w/2 and median[j] = median[1] + (j-1)*w.  The last
 * parameter of TIMES is accepted and not read.
 *
 * Failures (see svxabi.h; SVXSTAT1_LASTERROR() is 0 after a call that
 * succeeded):
 *   - n below 1 (below 0 for SIGMA_BER with calc false): SVX_ERR_ARGUMENT;
 *     n above 5000: SVX_ERR_CAPACITY; nothing is written.
 *   - Abscissae that do not spread (all x equal, so also n = 1; or
 *     n*Sum(x^2) - Sum(x)^2 not positive after rounding): the slope is
 *     undefined.  KORRELATION, K_BER and D_BER return 0; SIGMA_BER with calc
 *     true sets abstand[1..n] and sigma to 0; LINEAR_REGRESSION sets r, k, d
 *     and sigma to 0 (and abstand[1..n] when calc is true) and leaves the
 *     histogram outputs untouched.  The code is SVX_ERR_ZERO_DIVISOR.
 *   - Ordinates that do not spread (all y equal) while the abscissae do:
 *     the line is well defined (k = 0) and the correlation coefficient is
 *     returned as 0; this is not a failure.
 *   - TIMES with anz below 2 or n below 1: SVX_ERR_ARGUMENT; anz above 100:
 *     SVX_ERR_CAPACITY; nothing is written.  LINEAR_REGRESSION reports the
 *     same after it has written its fit.
 *   - A value beyond the range of Real: SVX_ERR_REAL_RANGE.
 *   SIGMA_BER with calc false only measures the residual array as it stands
 *   and cannot fail on the data.
 */
#ifndef ELVANO_SVXSTAT1_H
#define ELVANO_SVXSTAT1_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API Real KORRELATION(PMess x, PMess y, int16_t n);
SVX_API Real K_BER(PMess x, PMess y, int16_t n);
SVX_API Real D_BER(PMess x, PMess y, int16_t n, Real k);
SVX_API void SIGMA_BER(PMess x, PMess y, uint8_t calc, int16_t n, PMess* abstand, Real* sigma);
SVX_API void TIMES(PMess x, Real* median, Real* max, Real* min, int16_t* zaehler, int16_t n, int16_t anz, Real unused);
SVX_API void LINEAR_REGRESSION(PMess x, PMess y, int16_t n, uint8_t calc, PMess* abstand, Real* sigma, Real* median,
                               Real* max, Real* min, int16_t* zaehler, Real* k, Real* d, Real* r, int16_t anz);

SVX_API int16_t SVXSTAT1_LASTERROR(void);
SVX_API const char* SVXSTAT1_LASTERRORTEXT(void);

#endif

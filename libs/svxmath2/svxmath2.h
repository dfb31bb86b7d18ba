/* SVXMATH2: replacement of the main peak of a sampled curve by a Gaussian bell.
 *
 * GAUSSIAN_FIT(X, Y, n, median, width, area)
 *   Removes a straight baseline (least-squares slope over all n points,
 *   intercept over the baseline points 1..100 and n-1 down to n-20), finds
 *   the peak maximum, takes the peak window between the first points on
 *   either side at or below a tenth of the maximum, and replaces the window
 *   by the bell
 *       1 / (width sqrt(2 pi)) exp(-((x - median) / width)^2)
 *   scaled to the baseline-free peak sum.  The 20 points on either side of
 *   the window are scaled by the same factor; the baseline is put back there
 *   and the input values are restored everywhere else.  Finally the whole
 *   curve is scaled so that the sum of Y[1..n] is that of the input.
 *   width = sqrt(sum over the window of (x - median)^2 / (points - 2)); it is
 *   sqrt(2) times the standard deviation of the bell (the exponent has no
 *   factor 1/2).  median is the x of the maximum; area is the sum of the new
 *   Y over the window.
 *
 * LOWFRACTION_FIT(X, Y, n, median, width, area)
 *   The same without a baseline and without the 20-point margins: only the
 *   window is replaced; every other point keeps its input value apart from
 *   the common factor that keeps the sum.
 *
 * X and Y are the addresses of the caller's PMess variables;
 * X^[1..n] is only read, Y^[1..n] receives the new curve.  No element
 * outside 1..n is read or written.  1 <= n <= 5000.
 *
 * Rules for curves that do not show a clear peak:
 *   - a window reaching past 1 or n (also the 20-point margins) is cut to 1..n;
 *   - a baseline point set is cut to the points that exist (n < 121); the
 *     intercept divides by the number of points taken;
 *   - when no point exceeds the start value of the running maximum (Y[1]
 *     less the intercept), the maximum is taken at point 1 with that value;
 *   - a missing limit on one side mirrors the other about the maximum; when
 *     both are missing the window is the whole curve 1..n.
 * The call fails, leaving Y untouched and setting median, width and area to
 * 0, when n is outside 1..5000 (SVX_ERR_CAPACITY), a pointer is null
 * (SVX_ERR_ARGUMENT), all abscissae are equal so that the baseline slope is
 * undefined (GAUSSIAN_FIT, SVX_ERR_ZERO_DIVISOR), the window holds fewer
 * than three points or has no spread (SVX_ERR_NUMERIC), the bell sums to 0
 * (SVX_ERR_NUMERIC), the new curve sums to 0 while the input does not
 * (SVX_ERR_ZERO_DIVISOR), or a value does not fit a Real
 * (SVX_ERR_REAL_RANGE).  SVXMATH2_LASTERROR() tells which.
 */
#ifndef ELVANO_SVXMATH2_H
#define ELVANO_SVXMATH2_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void GAUSSIAN_FIT(PMess* X, PMess* Y, int16_t n, Real* median, Real* width, Real* area);
SVX_API void LOWFRACTION_FIT(PMess* X, PMess* Y, int16_t n, Real* median, Real* width, Real* area);

SVX_API int16_t SVXMATH2_LASTERROR(void);
SVX_API const char* SVXMATH2_LASTERRORTEXT(void);

#endif

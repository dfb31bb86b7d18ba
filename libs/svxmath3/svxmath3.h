/* SVXMATH3: interpolation.
 *
 *   SPLINE       second derivatives of the cubic spline through (x[i], y[i]),
 *                i = 1..n, with natural or clamped ends
 *   SPLINEVALUE  the value of that spline at an abscissa
 *   POLINT       the value and an error estimate of the polynomial through all
 *                n points (Neville's scheme)
 *
 * Arrays are 1-based Mess arrays (5000 Real); a PMess points at element 1.
 * SPLINE and SPLINEVALUE take references to the caller's PMess variables,
 * POLINT takes the pointers themselves.  Arithmetic runs in long double and
 * every stored value is rounded to Real.
 *
 * End conditions of SPLINE: an end derivative that is not less than or equal
 * to 0.99E30 (as a Real, so that a caller's 9.9E29 stays a clamped end)
 * selects the natural end (second derivative 0).  Pass 1E30 for a natural
 * spline.
 *
 * Extrapolation: SPLINEVALUE uses the first interval below x[1] and the last
 * one above x[n].  An x equal to a node goes to the interval on its right,
 * except at the last node.
 *
 * Failures (see svxabi.h; SVXMATH3_LASTERROR() is 0 after a call that
 * succeeded):
 *   - n < 2 for SPLINE and SPLINEVALUE, n < 1 for POLINT: SVX_ERR_ARGUMENT;
 *     n above 5000: SVX_ERR_CAPACITY.
 *   - SPLINE checks the abscissae before it writes anything: two equal
 *     neighbours give SVX_ERR_ZERO_DIVISOR, a change of direction
 *     SVX_ERR_ARGUMENT; y2 is then left untouched.  Strictly decreasing
 *     abscissae are accepted by SPLINE (the second derivatives are those of
 *     the same points in increasing order), but SPLINEVALUE needs them
 *     increasing.
 *   - SPLINEVALUE with a zero-length interval at x: SVX_ERR_ZERO_DIVISOR.
 *   - POLINT with a zero Neville denominator (two equal abscissae, or two
 *     that are equal once their distances to x are rounded to Real):
 *     SVX_ERR_ZERO_DIVISOR.
 *   - A value beyond the range of Real: SVX_ERR_REAL_RANGE; SPLINE then
 *     leaves y2 untouched as well (it writes y2 only once the whole
 *     solution stands).
 *   A failed SPLINEVALUE returns 0; a failed POLINT sets y and dy to 0.
 *   POLINT with n = 1 returns y = ya[1] and dy = 0.
 */
#ifndef ELVANO_SVXMATH3_H
#define ELVANO_SVXMATH3_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void POLINT(PMess xa, PMess ya, int16_t n, Real x, Real* y, Real* dy);
SVX_API void SPLINE(PMess* x, PMess* y, int16_t n, Real yp1, Real ypn, PMess* y2);
SVX_API Real SPLINEVALUE(PMess* xa, PMess* ya, PMess* y2a, int16_t n, Real x);

SVX_API int16_t SVXMATH3_LASTERROR(void);
SVX_API const char* SVXMATH3_LASTERRORTEXT(void);

#endif

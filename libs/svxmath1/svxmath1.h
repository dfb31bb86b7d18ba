/* SVXMATH1: fast Fourier transforms and FFT smoothing.
 *
 *   FOUR1   in-place radix-2 transform of count complex values held
 *           interleaved (element 2k-1 real part, 2k imaginary part):
 *           direction +1 gives H_k = sum_j h_j e^(+2 pi i jk/count),
 *           direction -1 the inverse sum without the factor 1/count
 *   REALFT  transform of 2n real values through one complex transform of n
 *           values.  After the forward transform (direction +1) element 1
 *           holds the zero-frequency term, element 2 the highest frequency
 *           (both real), elements 2k+1, 2k+2 the real and imaginary parts of
 *           frequency k, k = 1..n-1.  The inverse (direction -1) returns the
 *           forward transform's input multiplied by n.
 *   SMOOFT  low-pass smoothing of y[1..n] through the real transform: the
 *           straight line through the end points is removed, the curve is
 *           padded with zeros to m points (the smallest power of two, at
 *           least 2, not below n + Round(2 * window)), frequency j is
 *           weighted by max(0, 1 - (window * j / m)^2), the highest by
 *           max(0, 1 - window^2 / 4), and the line is added back.
 *
 * Arrays are 1-based arrays of Real passed as references to the caller's
 * pointer variable (a PMess*); the transforms work in place.  Data and
 * butterfly temporaries are rounded to Real, the rotation factors are
 * doubles.
 *
 * Capacities: the callers' arrays are Mess arrays of 5000 elements, so FOUR1
 * and REALFT accept count and n up to 2048 (2*count elements).  SMOOFT works
 * in the caller's array when m is at most 4096 (elements n+1..m then hold
 * what the inverse transform left there); for a larger m (n + Round(2 *
 * window) above 4096) it works on a buffer of m elements of its own and
 * copies y[1..n] back, leaving the caller's elements beyond n untouched.
 * n + Round(2 * window) may not exceed 16384.
 *
 * Failures (see svxabi.h; SVXMATH1_LASTERROR() is 0 after a call that
 * succeeded); a refused call leaves the data unchanged:
 *   - count or n below 1 or not a power of two, a direction other than +1 or
 *     -1: SVX_ERR_ARGUMENT; count or n above 2048: SVX_ERR_CAPACITY.
 *   - SMOOFT with n below 2 (the end-point line needs two points) or a
 *     negative window: SVX_ERR_ARGUMENT; n above 5000 or n + Round(2 *
 *     window) above 16384: SVX_ERR_CAPACITY.
 *   - A value beyond the range of Real: SVX_ERR_REAL_RANGE; the data are
 *     left unchanged as well (the transforms run on a copy that is written
 *     back only when they complete).
 */
#ifndef ELVANO_SVXMATH1_H
#define ELVANO_SVXMATH1_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void FOUR1(PMess* data, int16_t count, int16_t direction);
SVX_API void REALFT(PMess* data, int16_t n, int16_t direction);
SVX_API void SMOOFT(PMess* y, int16_t n, Real window);

SVX_API int16_t SVXMATH1_LASTERROR(void);
SVX_API const char* SVXMATH1_LASTERRORTEXT(void);

#endif

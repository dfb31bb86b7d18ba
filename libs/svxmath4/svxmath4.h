/* SVXMATH4: one iteration of a Levenberg-Marquardt least-squares fit of a
 * single Gaussian with up to six parameters.
 *
 * MRQMIN(x, y, sigma, count, params, paramCount, order, fitCount,
 *        covariance, curvature, chiSquared, lambda)
 *
 *   x, y, sigma   element 1 of the caller's data arrays, count points each
 *   params        element 1 of an array of six Reals
 *   order         element 1 of an array of six 16-bit integers: the numbers
 *                 of the fitted parameters first (order[1..fitCount]); the
 *                 initial call completes it with the others
 *   covariance,   element [1,1] of 6 x 6 Real matrices stored row by row
 *   curvature     (element [j,k] at offset 6 (j - 1) + (k - 1))
 *   chiSquared, lambda   the caller's variables
 *
 * Calling sequence: first with lambda < 0.  That call completes order, sets
 * lambda to 0, computes the curvature matrix, the gradient and chi-squared
 * at params and returns with the covariance at params; it moves no
 * parameter.  Then set lambda > 0 (for example 0.001) and call repeatedly:
 * each call tries the step from the curvature with its diagonal scaled by
 * 1 + lambda; a step that lowers chi-squared is taken (params, curvature
 * and chiSquared updated, lambda divided by 10), a worse one is not
 * (lambda multiplied by 10, chiSquared the value of the current params; the
 * covariance matrix then holds working values).  A last call with
 * lambda = 0 returns the covariance of the final parameters, spread to the
 * parameter positions (rows and columns of parameters not fitted are 0).
 *
 * The library keeps the trial parameters, the gradient and the chi-squared
 * of the accepted parameters from the initial call to the last one: one fit
 * at a time per thread.  The caller keeps params, covariance, curvature,
 * chiSquared and lambda unchanged between the calls.
 *
 * The model.  With u = (x - p[2]) / p[3] and e = exp(-2 u^2):
 *     value        p[1] e
 *     derivatives  d/dp1 = e,  d/dp2 = 2 p[1] e u / p[3],
 *                  d/dp3 = 2 p[1] e u^2 / p[3]
 * The derivatives are those of p[1] exp(-u^2) (with exp(-2 u^2) put in),
 * not of the value as computed: for p[2] and p[3] they are half the true
 * derivatives of p[1] exp(-2 u^2).  The fit still descends, because every
 * gradient component keeps its sign and vanishes where the true one does,
 * so it converges to the least-squares parameters of p[1] exp(-2 u^2), but
 * only linearly (the steps for p[2] and p[3] come out twice too long, and
 * lambda keeps alternating between a refused and a taken step), and the
 * curvature and covariance for p[2] and p[3] are those of the halved
 * derivatives (covariance entries 4 times, and 2 times for p[1] with
 * p[2] or p[3], the ones of the true derivatives).  Parameters 4 to 6 do not
 * enter the model; fitting one of them makes the curvature matrix singular.
 *
 * Failures.  A refused call changes nothing (params, order, matrices,
 * chiSquared, lambda and the fit kept in the library) and sets
 * SVXMATH4_LASTERROR():
 *   SVX_ERR_ARGUMENT      count < 1, paramCount outside 1..6, fitCount
 *                         outside 1..paramCount, a null pointer, an order
 *                         that names a parameter twice or leaves one out
 *                         (initial call) or names one outside 1..paramCount,
 *                         a later call without an initial call or with other
 *                         paramCount or fitCount;
 *   SVX_ERR_ZERO_DIVISOR  a sigma[i] = 0, or p[3] = 0 in the initial call.
 * A trial step that lands on p[3] = 0 (or leaves the range of a Real) is
 * treated as a worse step.  A singular curvature matrix ends the elimination
 * early; the call goes on with what it had and SVXMATH4_LASTERROR() is
 * SVX_ERR_NUMERIC afterwards.
 */
#ifndef ELVANO_SVXMATH4_H
#define ELVANO_SVXMATH4_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void MRQMIN(Real* x, Real* y, Real* sigma, int16_t count, Real* params, int16_t paramCount, int16_t* order,
                    int16_t fitCount, Real* covariance, Real* curvature, Real* chiSquared, Real* lambda);

SVX_API int16_t SVXMATH4_LASTERROR(void);
SVX_API const char* SVXMATH4_LASTERRORTEXT(void);

#endif

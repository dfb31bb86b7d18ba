/* SVXSTAT2: the curved baseline models.
 *
 *   LOG_REGRESSION_1     lg y = a + b*x          (yhat = 10^(a + b*x))
 *   LOG_REGRESSION_2     y = a + b*lg x          (yhat = a + b*lg x)
 *   LOG_REGRESSION_3     lg y = a + b*lg x       (yhat = 10^(a + b*lg x))
 *   LOG_REGRESSION_4     the fit of LOG_REGRESSION_1 (same a and b), with the
 *                        residuals taken against yhat = a * b^x, computed as
 *                        a * e^(x * ln b)
 *   SQUARE_REGRESSION_1  y = a + b*x + c*x^2 through its normal equations
 *   NON_LINEAR_REGRESSION  model steu: 1..3 the LOG_REGRESSIONs (c is left
 *                        untouched), 4 SQUARE_REGRESSION_1, 5 the fit
 *                        y = a + b*x + c*sqrt(x); anz, zaehler and median
 *                        are accepted and not used
 *
 * The linearised models fit a straight line in transformed coordinates;
 * lg v is ln v / 2.302585 and 10^u is e^(u * ln 10).  Every regression
 * writes, for i = 1..index: abstand[i] = y[i] - yhat(x[i]); res = the sum of
 * (y[i] - yhat)^2; sigma = sqrt(|sum of abstand[i]^2|) (not divided by the
 * number of points).  Sums are Real variables, rounded after each addition.
 *
 * Arrays are 1-based Mess arrays (5000 Real); a PMess points at element 1 and
 * abstand is a reference to the caller's PMess.  zaehler points at element 1
 * of an intervall and median at element 0 of a zahlarray (both unused).
 *
 * Failures (see svxabi.h; SVXSTAT2_LASTERROR() is 0 after a call that
 * succeeded).  A fit that fails writes a = b = 0 (and c = 0 for the
 * quadratic models), res = sigma = 0 and abstand[1..index] = 0, so that no
 * undefined coefficient ever leaves the library; the code tells why:
 *   - index below 1: SVX_ERR_ARGUMENT; above 5000: SVX_ERR_CAPACITY (for
 *     these nothing is written).
 *   - Fewer than two distinct abscissae (the linearised models) or fewer than
 *     three (the quadratic models), or normal equations that the solver finds
 *     singular: SVX_ERR_NUMERIC.
 *   - The logarithm or root of a value outside its domain: y <= 0 for models
 *     1, 3 and 4, x <= 0 for models 2 and 3, x < 0 for the square-root model,
 *     and b <= 0 for the residuals of LOG_REGRESSION_4: SVX_ERR_ARGUMENT.
 *   - A value beyond the range of Real: SVX_ERR_REAL_RANGE.
 *   NON_LINEAR_REGRESSION with steu outside 1..5 changes none of its
 *   reference parameters and reports SVX_ERR_ARGUMENT.
 */
#ifndef ELVANO_SVXSTAT2_H
#define ELVANO_SVXSTAT2_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void LOG_REGRESSION_1(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res,
                              Real* sigma);
SVX_API void LOG_REGRESSION_2(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res,
                              Real* sigma);
SVX_API void LOG_REGRESSION_3(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res,
                              Real* sigma);
SVX_API void LOG_REGRESSION_4(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* res,
                              Real* sigma);
SVX_API void SQUARE_REGRESSION_1(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* c, Real* res,
                                 Real* sigma);
SVX_API void NON_LINEAR_REGRESSION(PMess x, PMess y, PMess* abstand, int16_t index, Real* a, Real* b, Real* c,
                                   Real* res, int16_t steu, Real* sigma, int16_t anz, int16_t* zaehler, Real* median);

SVX_API int16_t SVXSTAT2_LASTERROR(void);
SVX_API const char* SVXSTAT2_LASTERRORTEXT(void);

#endif

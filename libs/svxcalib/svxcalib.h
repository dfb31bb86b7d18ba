/* SVXCALIB: calibration models of a column set.  It fits lg M as a function
 * of the elution volume v to the points of narrow standards (a calibration
 * file or arrays), evaluates the fitted curve (lg M, d lg M / dv, residuals,
 * R^2), checks that it falls over a volume range, and evaluates a sliced
 * eluogram through it (molar masses, the distribution per unit ln M, Mn, Mw,
 * Mz, Mp and Mv).
 *
 * Models (the code passed as `model`):
 *   SVXCALIB_LINEAR (1)   the calibration line of the evaluation library,
 *                         ln M = D - K v (K = |slope|*2.302585,
 *                         D = |intercept|*2.302585 of the least-squares line
 *                         through every point);
 *   2 .. 7                the least-squares polynomial of that degree in v
 *                         (Householder QR on the centred, scaled volume);
 *   SVXCALIB_SPLINE (8)   the natural cubic spline through the points.
 * lg M is the decimal logarithm of the calibration files, ln(M) / 2.302585.
 *
 * Calling convention of svxabi.h; the header is usable from C.  A model is
 * an opaque handle owned by the caller: SVXCALIB_FIT* create it,
 * SVXCALIB_FREE releases it.  Every export clears the status on entry; a
 * failed call sets SVXCALIB_LASTERROR() to an SvxErrorCode and
 * SVXCALIB_LASTERRORTEXT() to an English text naming the cause, returns
 * null, 0 or NaN and writes nothing of its outputs:
 *   SVX_ERR_FILE_OPEN / SVX_ERR_FILE_READ  the calibration file is missing or
 *                        holds a line without two numbers
 *   SVX_ERR_ARGUMENT     an unknown model, too few points for the model
 *                        (linear 2, polynomial degree + 1, spline 3), equal
 *                        volumes where distinct ones are needed, a model that
 *                        does not fall over the checked range (the text names
 *                        the volume where its slope changes sign), no point
 *                        inside the peak limits, a null argument, a
 *                        Mark-Houwink exponent outside 0 < a <= 2
 *   SVX_ERR_NUMERIC      a polynomial the volumes do not determine
 *   SVX_ERR_ZERO_DIVISOR equal neighbouring molar masses, a zero sum
 *   SVX_ERR_CAPACITY     more than 5000 points
 *   SVX_ERR_REAL_RANGE   a result beyond the range of a Real
 */
#ifndef ELVANO_SVXCALIB_H
#define ELVANO_SVXCALIB_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

#define SVXCALIB_LINEAR 1
#define SVXCALIB_POLY_MIN 2
#define SVXCALIB_POLY_MAX 7
#define SVXCALIB_SPLINE 8

typedef struct SvxCalibModel SvxCalibModel;

/* The averages of a sliced eluogram.  hasMv is 1 when a Mark-Houwink exponent
 * was given and Mv holds the viscosity average, else 0. */
typedef struct SvxSliceAverages {
    Real Mn;
    Real Mw;
    Real Mz;
    Real Mp;
    Real Mv;
    uint8_t hasMv;
} SvxSliceAverages;

/* The code of "linear", "poly2".."poly7" or "spline"; 0 (and
 * SVX_ERR_ARGUMENT) for any other name. */
SVX_API int16_t SVXCALIB_MODEL_CODE(const char* name);
/* The name of a model code; "" (and SVX_ERR_ARGUMENT) for a bad code.  The
 * text is static. */
SVX_API const char* SVXCALIB_MODEL_NAME(int16_t model);

/* Fits the model to n points (any order). */
SVX_API SvxCalibModel* SVXCALIB_FIT(const double* volumes, const double* lgMp, int32_t n, int16_t model);
/* Fits the model to every line of a calibration file (".kal"). */
SVX_API SvxCalibModel* SVXCALIB_FIT_FILE(const char* calibrationFile, int16_t model);
SVX_API void SVXCALIB_FREE(SvxCalibModel* m);

SVX_API int16_t SVXCALIB_MODEL(const SvxCalibModel* m);
/* The number of fitted points and, in their input (file) order, their
 * volumes, lg Mp and residuals lg Mp - lg M(v); each array holds
 * SVXCALIB_POINTS values. */
SVX_API int32_t SVXCALIB_POINTS(const SvxCalibModel* m);
SVX_API void SVXCALIB_POINT_DATA(const SvxCalibModel* m, double* volumes, double* lgMp, double* residuals);
/* 1 - SSres/SStot over the fitted points; NaN when all lg Mp are equal. */
SVX_API double SVXCALIB_R2(const SvxCalibModel* m);

/* lg M(v) and d lg M / dv at n volumes (out may be the same array as v). */
SVX_API void SVXCALIB_LG_M(const SvxCalibModel* m, const double* v, double* out, int32_t n);
SVX_API void SVXCALIB_SLOPE(const SvxCalibModel* m, const double* v, double* out, int32_t n);

/* 1 when lg M falls strictly over [from, to], else 0 with SVX_ERR_ARGUMENT
 * and a text naming where the slope changes sign. */
SVX_API uint8_t SVXCALIB_CHECK_FALLING(const SvxCalibModel* m, double from, double to);

/* The evaluation of the eluogram h[1..n] on the equidistant, increasing
 * volumes v[1..n] through the model: masses[1..n], distribution[2..n] per
 * unit ln M, and the averages over the points 2..n with vA <= v <= vB.  The
 * linear model repeats the evaluation library's arithmetic exactly
 * (backward-difference distribution, plain sums of it).  Other models must
 * fall over v[1]..v[n]; they use the exact Jacobian h / |d ln M/dv| and
 * weigh each point by its share h of the area: Mn = sum h / sum h/M,
 * Mw = sum h M / sum h, Mz = sum h M^2 / sum h M.  Mp: the vertex of the
 * parabola in ln M through the highest distribution value inside the limits
 * and its neighbours.  markHouwinkA: null, or the exponent a of
 * [eta] = K M^a for Mv = (sum q M^a / sum q)^(1/a). */
SVX_API void SVXCALIB_SLICES(const SvxCalibModel* m, PMess v, PMess h, int16_t n, Real vA, Real vB,
                             const double* markHouwinkA, PMess masses, PMess distribution, SvxSliceAverages* out);

SVX_API int16_t SVXCALIB_LASTERROR(void);
SVX_API const char* SVXCALIB_LASTERRORTEXT(void);

#endif

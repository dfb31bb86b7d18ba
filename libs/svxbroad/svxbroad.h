/* SVXBROAD, the band-broadening library: the spreading of a column set from
 * runs of narrow standards, and the correction of a measured concentration
 * eluogram for that spreading.
 *
 * The model (Tung's integral equation, L. H. Tung, J. Appl. Polym. Sci. 10
 * (1966) 375): the detector sees
 *     F(v) = integral W(y) G(v - y; sigma(y)) dy,
 * W the eluogram an ideal column would give and G a normalised Gaussian of
 * standard deviation sigma(y) (ml), the spreading of the column set.  The
 * spreading is a straight line in the elution volume,
 *     sigma(v) = sigma0 + slope * (v - v0),
 * taken as 0 where it falls below 0 (slope 0: a constant spreading).
 *
 * Arrays are plain C arrays of double, 0-based, owned by the caller, with
 * 32-bit counts (2 <= n <= 5000), so that the library can be called from C
 * and from scripting languages without the 6-byte Real.  Internally every
 * computation runs in long double; every value handed back is rounded to
 * the precision of a Real, like everything the evaluation stores.
 *
 * Failures: every export clears the status on entry; on failure
 * SVXBROAD_LASTERROR() is one of the SvxErrorCode values of svxabi.h and
 * SVXBROAD_LASTERRORTEXT() names the export and the cause; the outputs are
 * then left as they were.
 *   SVX_ERR_ARGUMENT  a missing array or result, a count outside 2..5000 (1..5000
 *                     for SPREADING_FIT), volumes that do not increase strictly
 *                     or are not evenly spaced (within 1 %), a negative noise
 *                     level, a dispersity below 1, a calibration slope of 0,
 *                     a value that is not a finite number, a linear fit with
 *                     fewer than two distinct volumes
 *   SVX_ERR_ZERO_DIVISOR  a peak whose net heights sum to 0 or less
 */
#ifndef ELVANO_SVXBROAD_H
#define ELVANO_SVXBROAD_H

#include "types/svxabi.h"

/* The spreading of one narrow standard.  v[0..n-1], h[0..n-1]: elution
 * volumes (ml) and net heights (signal minus baseline) of its peak.
 * center := the first moment of h in v; the observed variance is the second
 * central moment.  The standard's own distribution, a log-normal of the
 * stated dispersity Mw/Mn, has the variance ln(Mw/Mn) in ln M, which the
 * column turns into ln(Mw/Mn) / lnSlope^2 in v (lnSlope = d ln M / dv of the
 * calibration at the peak).  sigma := the square root of the observed
 * variance minus that one, or 0 when the peak is not wider than the
 * standard's own dispersity makes it. */
SVX_API void SPREADING_OF_STANDARD(const double* v, const double* h, int32_t n, double dispersity, double lnSlope,
                                   double* center, double* sigma);

/* The spreading sigma(v) through the spreadings sigma[0..n-1] of standards
 * at the volumes v[0..n-1]: v0 := the mean volume; linear = 0: the constant
 * sigma0 := the mean spreading, slope := 0; linear != 0: the least-squares
 * straight line sigma0 + slope * (v - v0). */
SVX_API void SPREADING_FIT(const double* v, const double* sigma, int32_t n, int32_t linear, double* sigma0,
                           double* slope, double* v0);

/* sigma(v) of the spreading (sigma0, slope, v0), not below 0. */
SVX_API double SPREADING_AT(double sigma0, double slope, double v0, double v);

/* The corrected eluogram: solves Tung's equation for W >= 0 by the
 * Richardson-Lucy iteration (W. H. Richardson, J. Opt. Soc. Am. 62 (1972) 55;
 * L. B. Lucy, Astron. J. 79 (1974) 745), which keeps every weight
 * non-negative, started from the measured heights and stopped by the
 * discrepancy principle (V. A. Morozov, Soviet Math. Dokl. 7 (1966) 414):
 * at the first iterate whose squared residual against h is at most
 * noise^2 (n + 2 sqrt(2 n)) (the residual of the true W scatters about
 * n noise^2 by sqrt(2 n) noise^2), or when the residual no longer falls, or
 * after 5000 iterations.  The iteration runs on h lifted by a background of
 * three noise deviations (modelled as G * W plus that background), so that
 * heights below the baseline pull W towards 0 without turning it negative.
 * v[0..n-1] evenly spaced volumes (ml), h[0..n-1] the net heights, noise the
 * standard deviation of the noise of h (0: the plain iteration until the
 * residual no longer falls).  w[0..n-1] := W on the same volumes (the
 * kernel is the Gaussian sampled on the grid, each column normalised to
 * unit sum over the unbounded grid and cut at 5 sigma; where sigma(v) is 0
 * nothing is spread).  iterations := the iterations made, rmsResidual :=
 * the root mean square of h - (G * W) at the end (either may be null). */
SVX_API void BROADENING_DECONVOLUTION(const double* v, const double* h, int32_t n, double noise, double sigma0,
                                      double slope, double v0, double* w, int32_t* iterations, double* rmsResidual);

/* The analytic corrections of the averages for a constant Gaussian
 * spreading sigma and a linear calibration ln M = D - K v (K > 0), after
 * A. E. Hamielec and W. H. Ray, J. Appl. Polym. Sci. 13 (1969) 1319 (see
 * also Yau, Kirkland, Bly, Modern Size-Exclusion Liquid Chromatography,
 * 1979, ch. 3).  With G of variance s^2, the moments of F over M^k are
 * e^(k^2 K^2 s^2 / 2) times those of W, so
 *   Mn = Mn_obs * e^(+(K s)^2 / 2),
 *   Mw = Mw_obs * e^(-(K s)^2 / 2),
 *   Mz = Mz_obs * e^(-3 (K s)^2 / 2). */
SVX_API void HAMIELEC_CORRECTION(double K, double sigma, double Mn, double Mw, double Mz, double* MnTrue,
                                 double* MwTrue, double* MzTrue);

SVX_API int16_t SVXBROAD_LASTERROR(void);
SVX_API const char* SVXBROAD_LASTERRORTEXT(void);

#endif

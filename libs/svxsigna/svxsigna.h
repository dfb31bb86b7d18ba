/* SVXSIGNA: the evaluation library.  It turns a detector trace into a molar
 * mass distribution and its averages: elution volume, normalisation to the
 * injected mass, the area under a sampled curve, the calibration line of a
 * calibration file, the calibration-path distribution, the light-scattering
 * molar masses and their distribution, and the distribution of an
 * extrapolated trace.  It uses the natural cubic spline of SVXMATH3 and the
 * straight-line fit of SVXSTAT1.
 *
 * Calling convention of svxabi.h.  "array reference" parameters are PMess*
 * (the address of the caller's PMess variable), "array pointer" parameters
 * are PMess; counts are 16-bit (Integer).  The header is usable from C (the C
 * view of Real and PMess is in svxabi.h).  Arrays are 1-based Mess blocks owned by the caller; only
 * elements 1..n are read or written.
 *
 * Exports in the order of their ordinals (1 is the library's exit entry,
 * which has no work of its own; ELF libraries are linked by name only):
 *   2 ELUATION_VOLUME, 3 E_V_BERECHNEN, 4 INTEGRATION, 5 UNIVERSAL_CALIBRATION,
 *   6 MASSEN_NORMIERUNG, 7 LALLS_BERECHNEN, 8 EXTRAPOLATED_MMD, 9 MWD_BERECHNEN;
 *   and MWD_FITRANGE, which reports the fit range of MWD_BERECHNEN.
 *
 * Files.  Sibling files are named from the given path: its directory and the
 * whole name before the last dot of the last path element, with the new
 * extension (".qzx", ".qzy", ".qzz", ".pka", ".set").  A file to be read is
 * also found when its extension is spelled in another letter case on disk.
 * Every file is written whole to a temporary file beside the target and then
 * replaces it, so a failed call never leaves a half-written file and an older
 * file of the same name survives a failure.
 *
 * Failures.  Every export clears the status on entry.  When it fails it sets
 * SVXSIGNA_LASTERROR() to one of the SvxErrorCode values and
 * SVXSIGNA_LASTERRORTEXT() to an English text naming the export and the
 * cause, and it leaves the caller's arrays, its reference results (except the
 * running estimate of INTEGRATION) and its output files as they were:
 *   SVX_ERR_FILE_OPEN    a file to read is missing, or a file cannot be created
 *   SVX_ERR_FILE_READ    a file ends inside a record or a line, or a line does
 *                        not hold the expected numbers (".kal", ".set")
 *   SVX_ERR_FILE_WRITE   an output file could not be written completely
 *   SVX_ERR_ZERO_DIVISOR a zero integral, equal neighbouring molar masses, a
 *                        zero concentration value, a zero sum of the averages,
 *                        a zero light-scattering denominator or G0 = 0
 *   SVX_ERR_REAL_RANGE   a result too large for a Real (or not a number)
 *   SVX_ERR_CAPACITY     n above 5000 points, or above the 1000 records of a
 *                        staged file (E_V_BERECHNEN, LALLS_BERECHNEN, and the
 *                        files read by MWD_BERECHNEN)
 *   SVX_ERR_ARGUMENT     too few points (n < 2; n < 3 for LALLS_BERECHNEN;
 *                        fewer than two calibration lines; fewer than 20
 *                        records for MWD_BERECHNEN; fewer than three points with a
 *                        molar mass in its fit range; a light-scattering
 *                        maximum behind the concentration maximum), volumes that do not increase
 *                        strictly, no point inside the peak limits, no peak
 *                        maximum from point 10 on, a null or empty file name
 */
#ifndef ELVANO_SVXSIGNA_H
#define ELVANO_SVXSIGNA_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

/* t[i] := t[i]*factor + offset for i = 1..n. */
SVX_API void ELUATION_VOLUME(PMess* t, Real factor, int16_t n, Real offset);

/* The calibration-path evaluation.  E(v) := |signal - baseline| normalised to
 * unit area between vA and vB (written to qzxFile as n EV records), molar
 * masses from the calibration line of calibrationFile, the distribution per
 * unit ln M (distribution[2..n], after a second normalisation) and the
 * averages over the points 2..n with vA <= v <= vB.  injectedMass, flowRate
 * and scaledLag are accepted and not used.  n <= 1000. */
SVX_API void E_V_BERECHNEN(PMess* v, PMess* signal, PMess* baseline, PMess* masses, PMess* distribution, int16_t n,
                           Real injectedMass, Real flowRate, Real scaledLag, Real vA, Real vB, Real* Mn, Real* Mw,
                           Real* Mz, const char* calibrationFile, const char* qzxFile);

/* result := the integral from a to b of the natural cubic spline through
 * (x[i], y[i]), i = 1..n (Simpson's rule, at most 20 passes, relative
 * tolerance 0.001).  x must increase strictly; n >= 2. */
SVX_API void INTEGRATION(PMess x, PMess y, Real a, Real b, Real* result, int16_t n);

/* The calibration line ln M = D - K*v from a calibration file: the straight
 * least-squares line through every line of the file (at least two),
 * K = |slope|*2.302585, D = |intercept|*2.302585. */
SVX_API void UNIVERSAL_CALIBRATION(Real* D, Real* K, const char* calibrationFile);

/* y[i] := y[i] / mass for i = 1..n. */
SVX_API void MASSEN_NORMIERUNG(PMess* y, Real mass, int16_t n);

/* Light-scattering molar mass values M[i] = R[i] / (c*(K - 2*A2*R[i])) with
 * R[i] = att*sigmaL*|scatter[i] - scatterBase[i]| / G0 and
 * K = 4.097E-06*dndc^2*refIndex^2; the detector settings are read from the
 * ".set" sibling of qzyFile (the seven setting parameters are replaced by
 * them).  Writes qzyFile (n Lalls records, n <= 1000) and integral := the
 * area of M between a and b over the first n - 1 points (n >= 3).
 * flowRate and scaledLag are accepted and not used. */
SVX_API void LALLS_BERECHNEN(PMess v, PMess scatter, PMess scatterBase, int16_t n, Real flowRate, Real scaledLag,
                             Real c, Real a, Real b, Real* integral, const char* qzyFile, Real G0, Real att,
                             Real refIndex, Real dndc, Real A2, Real angle, Real sigmaL);

/* The distribution of an extrapolated trace: masses from the calibration
 * line, distribution[i] := |signal[i]*masses[i]*dv/(masses[i] - masses[i-1])|
 * for i = 2..n, and the averages over the points 2..n with vA <= v <= vB.
 * otherFile is accepted and not used. */
SVX_API void EXTRAPOLATED_MMD(PMess* v, PMess* signal, PMess* masses, PMess* distribution, int16_t n, Real vA, Real vB,
                              Real* Mn, Real* Mw, Real* Mz, const char* calibrationFile, const char* otherFile);

/* The light-scattering distribution: reads the ".qzy" and ".qzx" siblings of
 * sampleFile, fits ln M over the range between the light-scattering and the
 * concentration maxima, and returns the averages over the points with
 * *vA <= v <= *vB.  Writes the ".pka" (the fitted line) and ".qzz" siblings.
 * vA and vB are read only; flowRate is accepted and not read.
 * Only the points of the fit need a molar mass: a point there whose
 * concentration or light-scattering value is not above 0 is skipped.  When
 * fewer than three points lie between the two maxima the range is widened
 * symmetrically around them to three points, or to the points around them
 * where both curves are at least half their maxima, whichever is wider, and
 * then every point of it enters the fit.  Fails when the range holds fewer
 * than three points with a molar mass. */
SVX_API void MWD_BERECHNEN(Real* Mn, Real* Mw, Real* Mz, Real* vA, Real* vB, Real* flowRate, const char* sampleFile);

/* The fit range MWD_BERECHNEN uses for the same files: the volumes of its
 * first and last point, the number of points that enter the fit, whether the
 * range was widened (1) or lies between the two maxima (0), and the number
 * of its points skipped for want of a molar mass.  Writes no file. */
SVX_API void MWD_FITRANGE(Real* vFrom, Real* vTo, int16_t* points, int16_t* widened, int16_t* skipped,
                          const char* sampleFile);

SVX_API int16_t SVXSIGNA_LASTERROR(void);
SVX_API const char* SVXSIGNA_LASTERRORTEXT(void);

#endif

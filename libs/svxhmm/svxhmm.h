/* SVXHMM, the desmearing library.
 *
 * DESMEAR_SAMPLE(InFile, KalFile, v1, ev, grev, anz1)
 *   Estimates the band broadening sigma of one sample and returns its trace
 *   with a correction factor per point.
 *
 *   InFile   path of the sample's data file; only its directory and name are
 *            used (the name is the last path element up to its last dot).
 *   KalFile  path of the calibration file (".kal").
 *   v1, ev, grev  references to the caller's PMess variables (5000 elements
 *            each): elution volumes, correction factors and the shifted
 *            light-scattering molar masses.
 *   anz1     number of points returned.
 *
 *   Reads the sample's ".qzz" combined trace and checks that its ".qzw"
 *   concentration result file exists with two numbers on its third line;
 *   writes the sample's ".pka" file (D, K and sigma, each in 23-character
 *   scientific text, one blank between them, CR LF).  Companion files are
 *   found whatever the case of their extension on disk.
 *
 * Failures (SVXHMM_LASTERROR() != 0 after the call; the text says which file
 * and why).  In every case no ".pka" file is written or changed:
 *   SVX_ERR_FILE_OPEN   the ".qzz", ".qzw" or calibration file cannot be opened;
 *   SVX_ERR_FILE_READ   a ".qzz" file that ends inside a record or holds fewer
 *                       than 32 records, a ".qzw" file without two numbers on
 *                       its third line, a calibration file with fewer than
 *                       three lines or a line without two numbers;
 *   SVX_ERR_CAPACITY    a ".qzz" file of more than 1000 records (the most the
 *                       evaluation library writes) or a calibration file of
 *                       more than 5000 lines;
 *   SVX_ERR_ZERO_DIVISOR  volumes of the ".qzz" file that do not increase over
 *                       the points used, or a calibration whose fitted points
 *                       share one volume;
 *   SVX_ERR_ARGUMENT    a missing array argument, or a ".qzz" file so short
 *                       that no point is left in the fit range;
 *   SVX_ERR_REAL_RANGE  a value that does not fit a real number;
 *   SVX_ERR_FILE_WRITE  the ".pka" file cannot be written.
 * Failures found in the input files are reported before the arrays are
 * changed; a failure of the fit itself leaves the arrays as far as filled.
 */
#ifndef ELVANO_SVXHMM_H
#define ELVANO_SVXHMM_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void DESMEAR_SAMPLE(const char* InFile, const char* KalFile, PMess* v1, PMess* ev, PMess* grev, int16_t* anz1);
SVX_API int16_t SVXHMM_LASTERROR(void);
SVX_API const char* SVXHMM_LASTERRORTEXT(void);

#endif

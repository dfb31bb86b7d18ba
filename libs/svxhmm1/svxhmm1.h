/* SVXHMM1, the second build of the desmearing library.
 *
 * The same DESMEAR_SAMPLE as SVXHMM (see svxhmm.h) built from the same
 * sources with three differences:
 *   - no ".qzw" file is read;
 *   - the objective compares natural logarithms of the two molar masses;
 *     a non-positive molar mass has no logarithm and ends the call with
 *     SVX_ERR_ARGUMENT (no ".pka" file is written);
 *   - the start simplex is built inside DESMEAR_SAMPLE in work arrays of its
 *     own.
 * No part of the program loads this library; it ships beside SVXHMM.
 */
#ifndef ELVANO_SVXHMM1_H
#define ELVANO_SVXHMM1_H

#include "types/svxabi.h"

#ifdef __cplusplus
#include "types/svxtypes.h"
#endif

SVX_API void DESMEAR_SAMPLE(const char* InFile, const char* KalFile, PMess* v1, PMess* ev, PMess* grev, int16_t* anz1);
SVX_API int16_t SVXHMM1_LASTERROR(void);
SVX_API const char* SVXHMM1_LASTERRORTEXT(void);

#endif

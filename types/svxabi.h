/* The calling convention of every ELVANO shared library.
 *
 * - Exported names have C linkage and are spelled as the library documents
 *   them (upper case, e.g. MWD_BERECHNEN).
 * - Scalar inputs: Real (6 bytes) by value; Integer = int16_t; Boolean and
 *   Byte = uint8_t.  Scalar results: Real* (or Integer*) to the caller's
 *   variable.  A function that has a result returns it by value.
 * - A PMess is a Real* pointing at element 1 of the caller's Mess.  An
 *   "array pointer" parameter is a PMess; an "array reference" parameter is a
 *   PMess* (the address of the caller's pointer variable).  Other arrays and
 *   records passed by reference are pointers to their first declared element
 *   (element 0 of a zahlarray, element 1 of an intervall).
 * - File names are zero-terminated UTF-8 paths.
 * - The caller owns every array; a library allocates only temporaries.
 *
 * Failure reporting.  A library never throws across the C boundary.  Every
 * library L exports two functions:
 *
 *     int16_t     L_LASTERROR(void);      0 after a call that succeeded
 *     const char *L_LASTERRORTEXT(void);  English detail, "" after success
 *
 * Each exported call clears the status on entry and sets it when it fails
 * (a file that cannot be opened or written, a zero divisor, a value too large
 * for a Real, a count beyond a capacity).  Out parameters of a failed call
 * keep whatever the call had written so far; the caller checks L_LASTERROR()
 * after the call and reports the failure to the user.  The status is per
 * library and per thread.
 */
#ifndef ELVANO_SVXABI_H
#define ELVANO_SVXABI_H

#include <stdint.h>

#if defined(__GNUC__)
#define SVX_EXPORT __attribute__((visibility("default")))
#else
#define SVX_EXPORT
#endif

#ifdef __cplusplus
#define SVX_EXTERN_C extern "C"
#else
#define SVX_EXTERN_C
#endif

#define SVX_API SVX_EXTERN_C SVX_EXPORT

#ifndef __cplusplus
/* The C view of the shared types (C++ callers get them from svxtypes.h).  A
 * Real is six bytes and travels by value exactly like the C++ struct, which
 * has the same layout and is trivially copyable. */
#ifndef SVX_C_TYPES_DEFINED
#define SVX_C_TYPES_DEFINED
typedef struct Real {
    uint8_t b[6];
} Real;
typedef Real* PMess;
#endif
#endif

enum SvxErrorCode {
    SVX_OK = 0,
    SVX_ERR_FILE_OPEN = 1,    /* a file could not be opened or created */
    SVX_ERR_FILE_READ = 2,    /* a file ended early or held bad data */
    SVX_ERR_FILE_WRITE = 3,   /* a file could not be written completely */
    SVX_ERR_ZERO_DIVISOR = 4, /* a division by zero was met */
    SVX_ERR_REAL_RANGE = 5,   /* a result too large for a Real, or not a number */
    SVX_ERR_CAPACITY = 6,     /* a count or index beyond an array's capacity */
    SVX_ERR_ARGUMENT = 7,     /* an argument outside its domain */
    SVX_ERR_NUMERIC = 8,      /* a singular system or no convergence */
    SVX_ERR_INTERNAL = 9      /* anything else */
};

#endif

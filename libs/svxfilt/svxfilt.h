/* SVXFILT: the file-format check run before a data window opens a file.
 *
 * CHECKFILEFORMAT(FileName, Kind, Bad) tells whether FileName is of the given
 * kind (the file-type codes of svxtypes.h):
 *   1 MMDFile ".qzm", 2 EvFile ".qzx", 3 LallsFile ".qzy": 12-byte records;
 *   5 RawDataFile ".qzc": 18-byte records;
 *   4 CalibrationFile ".kal": lines of two numbers one character apart.
 * For the record kinds at most the first 20 records are read, for the
 * calibration kind at most the first 4 lines, so the test costs the same for
 * any file size.  *Bad becomes 1 when the file cannot be opened or read (a
 * short record among the first 20, a line among the first 4 that does not
 * hold two numbers) or when its extension (the part of the file name from
 * its last dot) is not the kind's, compared without regard to case;
 * otherwise 0.  Any other Kind leaves *Bad unchanged.  The check never shows
 * a message and never fails: file errors are answers, not failures.
 * SVXFILT_LASTERROR() is non-zero only after a call with a null argument.
 */
#ifndef ELVANO_SVXFILT_H
#define ELVANO_SVXFILT_H

#include "types/svxabi.h"

SVX_API void CHECKFILEFORMAT(const char* FileName, int16_t Kind, uint8_t* Bad);
SVX_API int16_t SVXFILT_LASTERROR(void);
SVX_API const char* SVXFILT_LASTERRORTEXT(void);

#endif

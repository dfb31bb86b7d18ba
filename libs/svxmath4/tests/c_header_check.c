/* Compiled as C: the public header must declare the export for C callers
 * with exactly these types. */
#include "libs/svxmath4/svxmath4.h"

void (*const svxmath4_c_mrqmin)(Real*, Real*, Real*, int16_t, Real*, int16_t, int16_t*, int16_t, Real*, Real*, Real*,
                                Real*) = MRQMIN;
int16_t (*const svxmath4_c_lasterror)(void) = SVXMATH4_LASTERROR;
const char* (*const svxmath4_c_lasterrortext)(void) = SVXMATH4_LASTERRORTEXT;

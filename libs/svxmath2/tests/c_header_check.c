/* Compiled as C: the public header must declare the exports for C callers
 * with exactly these types. */
#include "libs/svxmath2/svxmath2.h"

void (*const svxmath2_c_gaussian_fit)(PMess*, PMess*, int16_t, Real*, Real*, Real*) = GAUSSIAN_FIT;
void (*const svxmath2_c_lowfraction_fit)(PMess*, PMess*, int16_t, Real*, Real*, Real*) = LOWFRACTION_FIT;
int16_t (*const svxmath2_c_lasterror)(void) = SVXMATH2_LASTERROR;
const char* (*const svxmath2_c_lasterrortext)(void) = SVXMATH2_LASTERRORTEXT;

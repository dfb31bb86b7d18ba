/* Compiled as C: the public header must declare the exports for C callers
 * with exactly these types. */
#include "libs/svxstat3/svxstat3.h"

void (*const svxstat3_c_chsone)(Real*, Real*, int16_t, int16_t, Real*, Real*, Real*) = CHSONE;
void (*const svxstat3_c_kstwo)(Real*, int16_t, Real*, int16_t, Real*, Real*) = KSTWO;
void (*const svxstat3_c_ftest)(Real*, int16_t, Real*, int16_t, Real*, Real*) = FTEST;
void (*const svxstat3_c_ttest)(Real*, int16_t, Real*, int16_t, Real*, Real*) = TTEST;
int16_t (*const svxstat3_c_lasterror)(void) = SVXSTAT3_LASTERROR;
const char* (*const svxstat3_c_lasterrortext)(void) = SVXSTAT3_LASTERRORTEXT;

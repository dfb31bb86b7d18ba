/* A plain C caller of DESMEAR_SAMPLE: the header compiles as C and the call
 * follows the library ABI (three caller-owned arrays of 5000 reals passed by
 * reference, the count by address). */
#include <stdlib.h>

#include "libs/svxhmm/svxhmm.h"

int desmearFromC(const char* inFile, const char* kalFile, int16_t* n, double* firstVolumeBytes0)
{
    PMess v = (PMess)calloc(5000, sizeof(Real));
    PMess ev = (PMess)calloc(5000, sizeof(Real));
    PMess grev = (PMess)calloc(5000, sizeof(Real));
    int code;
    if (!v || !ev || !grev) {
        free(v);
        free(ev);
        free(grev);
        return -1;
    }
    DESMEAR_SAMPLE(inFile, kalFile, &v, &ev, &grev, n);
    code = SVXHMM_LASTERROR();
    *firstVolumeBytes0 = v[0].b[0]; /* exponent byte of v[1]; 0 when nothing was written */
    free(v);
    free(ev);
    free(grev);
    return code;
}

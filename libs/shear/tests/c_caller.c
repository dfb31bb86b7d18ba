/* A plain C caller of BSW: the header compiles as C and the call follows the
 * library ABI (three caller-owned arrays of 5000 reals passed by reference,
 * the count by address). */
#include <stdlib.h>

#include "libs/shear/shear.h"

int bswFromC(const char* path, int16_t* n, unsigned* firstExponentByte)
{
    PMess f = (PMess)calloc(5000, sizeof(Real));
    PMess g1 = (PMess)calloc(5000, sizeof(Real));
    PMess g2 = (PMess)calloc(5000, sizeof(Real));
    int code;
    if (!f || !g1 || !g2) {
        free(f);
        free(g1);
        free(g2);
        return -1;
    }
    BSW(path, n, &f, &g1, &g2);
    code = SHEAR_LASTERROR();
    *firstExponentByte = g1[0].b[0]; /* 0 when nothing was written */
    free(f);
    free(g1);
    free(g2);
    return code;
}

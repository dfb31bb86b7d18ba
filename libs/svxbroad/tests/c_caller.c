/* A plain C caller of the band-broadening library: the header compiles as
 * C, arrays are plain doubles and the status pair reports a failure. */
#include <math.h>

#include "libs/svxbroad/svxbroad.h"

/* Deconvolves a Gaussian of variance 0.09 + 0.04 (ml^2) for sigma 0.2 on 201
 * points; returns the second central moment of the result, or -1 with code
 * set to the status when the call fails. */
double broadenedMomentFromC(int16_t* code)
{
    double v[201], h[201], w[201];
    double s0 = 0, s1 = 0, s2 = 0, mean;
    int32_t it = 0, i;
    for (i = 0; i < 201; ++i) {
        v[i] = 10.0 + 0.05 * i;
        h[i] = exp(-(v[i] - 15.0) * (v[i] - 15.0) / (2 * 0.13));
    }
    BROADENING_DECONVOLUTION(v, h, 201, 1e-5, 0.2, 0.0, 15.0, w, &it, 0);
    *code = SVXBROAD_LASTERROR();
    if (*code != 0) return -1;
    for (i = 0; i < 201; ++i) {
        s0 += w[i];
        s1 += w[i] * v[i];
    }
    mean = s1 / s0;
    for (i = 0; i < 201; ++i) s2 += w[i] * (v[i] - mean) * (v[i] - mean);
    return s2 / s0;
}

/* A call with one point: returns the status code and whether a text came. */
int16_t failingCallFromC(int* hasText)
{
    double v[1] = {1}, h[1] = {1}, w[1] = {7};
    BROADENING_DECONVOLUTION(v, h, 1, 0.0, 0.1, 0.0, 0.0, w, 0, 0);
    *hasText = SVXBROAD_LASTERRORTEXT()[0] != 0 && w[0] == 7;
    return SVXBROAD_LASTERROR();
}

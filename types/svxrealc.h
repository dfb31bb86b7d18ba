/* The 6-byte Real from and to double, for callers written in C (C++ callers
 * have the conversions of the Real class in svxreal.h).
 *
 * Layout (little-endian): byte 0 is the exponent biased by 129 (0 for the
 * value 0), bytes 1..4 the low 32 bits of the 39-bit fraction, byte 5 the
 * sign in bit 7 and the upper 7 fraction bits:
 *     value = (-1)^s * (1 + f / 2^39) * 2^(e - 129).
 * A double is rounded to the nearest Real (ties to even, in the default
 * rounding mode); magnitudes below 2^-128 become 0 unless they round up to
 * it, as in the Real class. */
#ifndef ELVANO_SVXREALC_H
#define ELVANO_SVXREALC_H

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "types/svxabi.h"

/* Stores v as a Real in *out and returns 1; returns 0 and leaves *out as it
 * was when v is a NaN, an infinity or too large for a Real (about 1.7E38). */
static inline int svx_real_from_double(double v, Real* out)
{
    Real r;
    memset(r.b, 0, sizeof r.b);
    if (isnan(v) || isinf(v)) return 0;
    if (v != 0.0) {
        int e = 0;
        const double m = frexp(fabs(v), &e);            /* |v| = m * 2^e, m in [0.5, 1) */
        uint64_t mant = (uint64_t)llrint(ldexp(m, 40)); /* [2^39, 2^40] */
        int biased = e - 1 + 129;
        if (mant == ((uint64_t)1 << 40)) {
            mant >>= 1;
            ++biased;
        }
        if (biased > 255) return 0;
        if (biased == 0 && mant == ((uint64_t)1 << 40) - 1) {
            biased = 1;
            mant = (uint64_t)1 << 39;
        }
        if (biased >= 1) {
            const uint64_t f = mant - ((uint64_t)1 << 39);
            r.b[0] = (uint8_t)biased;
            for (int i = 0; i < 4; ++i) r.b[1 + i] = (uint8_t)(f >> (8 * i));
            r.b[5] = (uint8_t)(((f >> 32) & 0x7F) | (v < 0 ? 0x80 : 0));
        }
    }
    *out = r;
    return 1;
}

/* The value of a Real; every Real is exact as a double. */
static inline double svx_real_to_double(Real r)
{
    if (r.b[0] == 0) return 0.0;
    uint64_t f = 0;
    for (int i = 0; i < 4; ++i) f |= (uint64_t)r.b[1 + i] << (8 * i);
    f |= (uint64_t)(r.b[5] & 0x7F) << 32;
    const double v = ldexp(1.0 + ldexp((double)f, -39), (int)r.b[0] - 129);
    return (r.b[5] & 0x80) ? -v : v;
}

#endif

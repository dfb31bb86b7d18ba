/* Helpers for the plain C callers of the shared libraries: Real from and to
 * double, loading a library by name, and a check macro. */
#ifndef ELVANO_SVXTEST_C_H
#define ELVANO_SVXTEST_C_H

#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "svxabi.h"

static int svxc_failures = 0;

#define SVXC_CHECK(cond)                                                        \
    do {                                                                        \
        if (!(cond)) {                                                          \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++svxc_failures;                                                    \
        }                                                                       \
    } while (0)

#define SVXC_NEAR(a, b, tol) SVXC_CHECK(fabs((double)(a) - (double)(b)) <= (tol))

/* The 6-byte Real: byte 0 the exponent biased by 129 (0 for zero), bytes 1..4
 * the low 32 fraction bits, byte 5 the sign and the upper 7 fraction bits. */
static Real svxc_real(double v)
{
    Real r;
    memset(&r, 0, sizeof r);
    if (v == 0.0) return r;
    int e = 0;
    double m = frexp(fabs(v), &e); /* fabs(v) = m * 2^e, m in [0.5, 1) */
    double scaled = ldexp(m, 40);  /* [2^39, 2^40) */
    uint64_t mant = (uint64_t)llround(scaled);
    int biased = e - 1 + 129;
    if (mant == ((uint64_t)1 << 40)) {
        mant >>= 1;
        ++biased;
    }
    uint64_t f = mant - ((uint64_t)1 << 39);
    r.b[0] = (uint8_t)biased;
    for (int i = 0; i < 4; ++i) r.b[1 + i] = (uint8_t)(f >> (8 * i));
    r.b[5] = (uint8_t)(((f >> 32) & 0x7F) | (v < 0 ? 0x80 : 0));
    return r;
}

static double svxc_value(Real r)
{
    if (r.b[0] == 0) return 0.0;
    uint64_t f = 0;
    for (int i = 0; i < 4; ++i) f |= (uint64_t)r.b[1 + i] << (8 * i);
    f |= (uint64_t)(r.b[5] & 0x7F) << 32;
    double v = ldexp(1.0 + ldexp((double)f, -39), (int)r.b[0] - 129);
    return (r.b[5] & 0x80) ? -v : v;
}

/* Opens a library by its plain name, as a caller outside the program would. */
static void *svxc_open(const char *name)
{
    void *h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        fprintf(stderr, "cannot load %s: %s\n", name, dlerror());
        exit(2);
    }
    return h;
}

/* The address of an export, which must exist under its plain name. */
static void *svxc_symbol(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    if (!p) {
        fprintf(stderr, "export %s missing: %s\n", name, dlerror());
        ++svxc_failures;
    }
    return p;
}

static int svxc_finish(const char *what)
{
    if (svxc_failures) {
        fprintf(stderr, "%s: %d check(s) failed\n", what, svxc_failures);
        return 1;
    }
    printf("%s: all exports called from C\n", what);
    return 0;
}

#endif

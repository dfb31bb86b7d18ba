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

#include "types/svxabi.h"
#include "types/svxrealc.h"

static int svxc_failures = 0;

#define SVXC_CHECK(cond)                                                             \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++svxc_failures;                                                         \
        }                                                                            \
    } while (0)

#define SVXC_NEAR(a, b, tol) SVXC_CHECK(fabs((double)(a) - (double)(b)) <= (tol))

/* Real from and to double through the conversions of svxrealc.h; a value
 * without a Real form gives 0 and counts as a failed check. */
static Real svxc_real(double v)
{
    Real r;
    memset(&r, 0, sizeof r);
    if (!svx_real_from_double(v, &r)) {
        fprintf(stderr, "%g has no Real form\n", v);
        ++svxc_failures;
    }
    return r;
}

static double svxc_value(Real r) { return svx_real_to_double(r); }

/* Opens a library by its plain name, as a caller outside the program would. */
static void* svxc_open(const char* name)
{
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        fprintf(stderr, "cannot load %s: %s\n", name, dlerror());
        exit(2);
    }
    return h;
}

/* The address of an export, which must exist under its plain name. */
static void* svxc_symbol(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    if (!p) {
        fprintf(stderr, "export %s missing: %s\n", name, dlerror());
        ++svxc_failures;
    }
    return p;
}

static int svxc_finish(const char* what)
{
    if (svxc_failures) {
        fprintf(stderr, "%s: %d check(s) failed\n", what, svxc_failures);
        return 1;
    }
    printf("%s: all exports called from C\n", what);
    return 0;
}

#endif

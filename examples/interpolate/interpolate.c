/* Calls SVXMATH3 through the installed headers:
 *   - POLINT, the polynomial through eight samples of exp(x) on [0, 1],
 *   - SPLINE and SPLINEVALUE, the cubic spline through nine samples of
 *     p(x) = 2x^3 - 3x^2 + x/2 + 1 on [0, 2] with the end slopes of p
 *     (a clamped spline reproduces a cubic exactly),
 * and prints "polint X VALUE" and "spline X VALUE" lines.
 *
 * Build with CMake (find_package(Elvano COMPONENTS svxmath3)) or with
 *   cc interpolate.c $(pkg-config --cflags --libs elvano-svxmath3) -lm */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "svxmath3.h"
#include "svxrealc.h"

/* The library's arrays hold up to 5000 Reals; a PMess points at element 1. */
static Real xs[5000], ys[5000], y2[5000];

static Real real(double v)
{
    Real r;
    if (!svx_real_from_double(v, &r)) {
        fprintf(stderr, "interpolate: %g has no Real form\n", v);
        exit(1);
    }
    return r;
}

static void check(const char* what)
{
    if (SVXMATH3_LASTERROR() != 0) {
        fprintf(stderr, "interpolate: %s failed: %s\n", what, SVXMATH3_LASTERRORTEXT());
        exit(1);
    }
}

static double p(double x) { return ((2 * x - 3) * x + 0.5) * x + 1; }
static double dp(double x) { return (6 * x - 6) * x + 0.5; }

int main(void)
{
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        const double x = i / (double)(n - 1);
        xs[i] = real(x);
        ys[i] = real(exp(x));
    }
    const double at[] = {0.05, 0.33, 0.5, 0.91};
    for (int k = 0; k < 4; ++k) {
        Real y, dy;
        POLINT(xs, ys, (int16_t)n, real(at[k]), &y, &dy);
        check("POLINT");
        printf("polint %.17g %.17g\n", svx_real_to_double(real(at[k])), svx_real_to_double(y));
    }

    const int m = 9;
    for (int i = 0; i < m; ++i) {
        const double x = 0.25 * i;
        xs[i] = real(x);
        ys[i] = real(p(x));
    }
    PMess x = xs, y = ys, d2 = y2;
    SPLINE(&x, &y, (int16_t)m, real(dp(0.0)), real(dp(2.0)), &d2);
    check("SPLINE");
    const double sat[] = {0.1, 0.6, 1.3, 1.95};
    for (int k = 0; k < 4; ++k) {
        const Real v = SPLINEVALUE(&x, &y, &d2, (int16_t)m, real(sat[k]));
        check("SPLINEVALUE");
        printf("spline %.17g %.17g\n", svx_real_to_double(real(sat[k])), svx_real_to_double(v));
    }
    return 0;
}

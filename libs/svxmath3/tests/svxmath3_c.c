/* A plain C caller of SVXMATH3: loads the library by name and calls every
 * export through the addresses it looks up. */
#include "libs/svxmath3/svxmath3.h"
#include "tests/support/svxtest_c.h"

static Real xs[5000], ys[5000], y2[5000];

int main(void)
{
    void* lib = svxc_open("libsvxmath3.so");
    __typeof__(&SPLINE) spline = (__typeof__(&SPLINE))svxc_symbol(lib, "SPLINE");
    __typeof__(&SPLINEVALUE) value = (__typeof__(&SPLINEVALUE))svxc_symbol(lib, "SPLINEVALUE");
    __typeof__(&POLINT) polint = (__typeof__(&POLINT))svxc_symbol(lib, "POLINT");
    __typeof__(&SVXMATH3_LASTERROR) lasterror = (__typeof__(&SVXMATH3_LASTERROR))svxc_symbol(lib, "SVXMATH3_LASTERROR");
    __typeof__(&SVXMATH3_LASTERRORTEXT) lasttext =
        (__typeof__(&SVXMATH3_LASTERRORTEXT))svxc_symbol(lib, "SVXMATH3_LASTERRORTEXT");
    if (svxc_failures) return 1;

    /* Natural spline through points of y = 2x + 1: the line itself. */
    const double px[] = {0, 1, 3, 4}, py[] = {1, 3, 7, 9};
    for (int i = 0; i < 4; ++i) {
        xs[i] = svxc_real(px[i]);
        ys[i] = svxc_real(py[i]);
    }
    PMess x = xs, y = ys, d2 = y2;
    spline(&x, &y, 4, svxc_real(1E30), svxc_real(1E30), &d2);
    SVXC_CHECK(lasterror() == 0);
    SVXC_CHECK(strcmp(lasttext(), "") == 0);
    for (int i = 0; i < 4; ++i) SVXC_CHECK(svxc_value(y2[i]) == 0.0);
    SVXC_NEAR(svxc_value(value(&x, &y, &d2, 4, svxc_real(2.0))), 5.0, 1e-11);
    SVXC_NEAR(svxc_value(value(&x, &y, &d2, 4, svxc_real(-1.0))), -1.0, 1e-11);

    /* Neville through y = x^2 at 0, 1, 2, evaluated at 3. */
    const double qx[] = {0, 1, 2}, qy[] = {0, 1, 4};
    for (int i = 0; i < 3; ++i) {
        xs[i] = svxc_real(qx[i]);
        ys[i] = svxc_real(qy[i]);
    }
    Real r = svxc_real(-1), dr = svxc_real(-1);
    polint(xs, ys, 3, svxc_real(3.0), &r, &dr);
    SVXC_CHECK(lasterror() == 0);
    SVXC_NEAR(svxc_value(r), 9.0, 1e-10);

    /* A failure is reported through the status pair. */
    spline(&x, &y, 1, svxc_real(1E30), svxc_real(1E30), &d2);
    SVXC_CHECK(lasterror() == SVX_ERR_ARGUMENT);
    SVXC_CHECK(strlen(lasttext()) > 0);

    dlclose(lib);
    return svxc_finish("SVXMATH3");
}

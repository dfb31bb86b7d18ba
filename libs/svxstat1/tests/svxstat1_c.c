/* A plain C caller of SVXSTAT1: loads the library by name and calls every
 * export through the addresses it looks up. */
#include "libs/svxstat1/svxstat1.h"
#include "tests/support/svxtest_c.h"

static Real xs[5000], ys[5000], res[5000];
static Real median[101];     /* a zahlarray, element 0 first */
static int16_t zaehler[100]; /* an intervall, element 1 first */

#define LOOKUP(name) __typeof__(&name) p_##name = (__typeof__(&name))svxc_symbol(lib, #name)

int main(void)
{
    void* lib = svxc_open("libsvxstat1.so");
    LOOKUP(KORRELATION);
    LOOKUP(K_BER);
    LOOKUP(D_BER);
    LOOKUP(SIGMA_BER);
    LOOKUP(TIMES);
    LOOKUP(LINEAR_REGRESSION);
    LOOKUP(SVXSTAT1_LASTERROR);
    LOOKUP(SVXSTAT1_LASTERRORTEXT);
    if (svxc_failures) return 1;

    /* y = 3x - 2 at x = 1..10: exact sums, exact line. */
    for (int i = 0; i < 10; ++i) {
        xs[i] = svxc_real(i + 1);
        ys[i] = svxc_real(3.0 * (i + 1) - 2);
    }
    SVXC_CHECK(svxc_value(p_K_BER(xs, ys, 10)) == 3.0);
    SVXC_CHECK(svxc_value(p_D_BER(xs, ys, 10, svxc_real(3))) == -2.0);
    SVXC_CHECK(svxc_value(p_KORRELATION(xs, ys, 10)) == 1.0);
    SVXC_CHECK(p_SVXSTAT1_LASTERROR() == 0);

    PMess a = res;
    Real sigma = svxc_real(9);
    p_SIGMA_BER(xs, ys, 1, 10, &a, &sigma);
    SVXC_CHECK(svxc_value(sigma) == 0.0);

    /* Histogram of 0..10 in 11 classes of width 1. */
    Real mx, mn;
    p_TIMES(xs, median, &mx, &mn, zaehler, 10, 10, svxc_real(0));
    SVXC_CHECK(svxc_value(mx) == 10.0 && svxc_value(mn) == 1.0);
    for (int j = 0; j < 10; ++j) SVXC_CHECK(zaehler[j] == 1);
    SVXC_CHECK(svxc_value(median[1]) == 1.5);

    Real k, d, r;
    p_LINEAR_REGRESSION(xs, ys, 10, 1, &a, &sigma, median, &mx, &mn, zaehler, &k, &d, &r, 25);
    SVXC_CHECK(p_SVXSTAT1_LASTERROR() == 0);
    SVXC_CHECK(svxc_value(k) == 3.0 && svxc_value(d) == -2.0 && svxc_value(r) == 1.0);

    /* All abscissae equal: reported, zero slope. */
    for (int i = 0; i < 4; ++i) xs[i] = svxc_real(2);
    SVXC_CHECK(svxc_value(p_K_BER(xs, ys, 4)) == 0.0);
    SVXC_CHECK(p_SVXSTAT1_LASTERROR() == SVX_ERR_ZERO_DIVISOR);
    SVXC_CHECK(strlen(p_SVXSTAT1_LASTERRORTEXT()) > 0);

    dlclose(lib);
    return svxc_finish("SVXSTAT1");
}

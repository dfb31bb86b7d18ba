/* A plain C caller of SVXMATH1: loads the library by name and calls every
 * export through the addresses it looks up. */
#include "libs/svxmath1/svxmath1.h"
#include "tests/support/svxtest_c.h"

static Real data[5000];

#define LOOKUP(name) __typeof__(&name) p_##name = (__typeof__(&name))svxc_symbol(lib, #name)

int main(void)
{
    void* lib = svxc_open("libsvxmath1.so");
    LOOKUP(FOUR1);
    LOOKUP(REALFT);
    LOOKUP(SMOOFT);
    LOOKUP(SVXMATH1_LASTERROR);
    LOOKUP(SVXMATH1_LASTERRORTEXT);
    if (svxc_failures) return 1;
    PMess p = data;

    /* Two complex values (1, 0) and (0, 1): H0 = (1, 1), H1 = (1, -1). */
    data[0] = svxc_real(1);
    data[1] = svxc_real(0);
    data[2] = svxc_real(0);
    data[3] = svxc_real(1);
    p_FOUR1(&p, 2, 1);
    SVXC_CHECK(p_SVXMATH1_LASTERROR() == 0);
    SVXC_NEAR(svxc_value(data[0]), 1, 1e-11);
    SVXC_NEAR(svxc_value(data[1]), 1, 1e-11);
    SVXC_NEAR(svxc_value(data[2]), 1, 1e-11);
    SVXC_NEAR(svxc_value(data[3]), -1, 1e-11);

    /* Real transform of 1, 2, 3, 4: F0 = 10, F2 = -2, F1 = -2 - 2i. */
    for (int i = 0; i < 4; ++i) data[i] = svxc_real(i + 1);
    p_REALFT(&p, 2, 1);
    SVXC_NEAR(svxc_value(data[0]), 10, 1e-11);
    SVXC_NEAR(svxc_value(data[1]), -2, 1e-11);
    SVXC_NEAR(svxc_value(data[2]), -2, 1e-11);
    SVXC_NEAR(svxc_value(data[3]), -2, 1e-11);
    p_REALFT(&p, 2, -1);
    for (int i = 0; i < 4; ++i) SVXC_NEAR(svxc_value(data[i]), 2.0 * (i + 1), 1e-10);

    /* Smoothing with window 0 reproduces the curve. */
    for (int i = 0; i < 100; ++i) data[i] = svxc_real(sin(i * 0.1));
    p_SMOOFT(&p, 100, svxc_real(0));
    SVXC_CHECK(p_SVXMATH1_LASTERROR() == 0);
    for (int i = 0; i < 100; ++i) SVXC_NEAR(svxc_value(data[i]), sin(i * 0.1), 1e-9);

    p_FOUR1(&p, 3, 1);
    SVXC_CHECK(p_SVXMATH1_LASTERROR() == SVX_ERR_ARGUMENT);
    SVXC_CHECK(strlen(p_SVXMATH1_LASTERRORTEXT()) > 0);

    dlclose(lib);
    return svxc_finish("SVXMATH1");
}

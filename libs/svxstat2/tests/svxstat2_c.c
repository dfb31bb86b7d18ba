/* A plain C caller of SVXSTAT2: loads the library by name and calls every
 * export through the addresses it looks up. */
#include "libs/svxstat2/svxstat2.h"
#include "tests/support/svxtest_c.h"

static Real xs[5000], ys[5000], res[5000];
static Real median[101];
static int16_t zaehler[100];

#define LOOKUP(name) __typeof__(&name) p_##name = (__typeof__(&name))svxc_symbol(lib, #name)

int main(void)
{
    void* lib = svxc_open("libsvxstat2.so");
    LOOKUP(LOG_REGRESSION_1);
    LOOKUP(LOG_REGRESSION_2);
    LOOKUP(LOG_REGRESSION_3);
    LOOKUP(LOG_REGRESSION_4);
    LOOKUP(SQUARE_REGRESSION_1);
    LOOKUP(NON_LINEAR_REGRESSION);
    LOOKUP(SVXSTAT2_LASTERROR);
    LOOKUP(SVXSTAT2_LASTERRORTEXT);
    if (svxc_failures) return 1;

    PMess ab = res;
    Real a, b, c, chi, sigma;

    /* y = 1 + 2x + 3x^2 at x = 0..3: the elimination is exact. */
    for (int i = 0; i < 4; ++i) {
        xs[i] = svxc_real(i);
        ys[i] = svxc_real(1 + 2.0 * i + 3.0 * i * i);
    }
    p_SQUARE_REGRESSION_1(xs, ys, &ab, 4, &a, &b, &c, &chi, &sigma);
    SVXC_CHECK(p_SVXSTAT2_LASTERROR() == 0);
    SVXC_CHECK(svxc_value(a) == 1.0 && svxc_value(b) == 2.0 && svxc_value(c) == 3.0);
    SVXC_CHECK(svxc_value(chi) == 0.0 && svxc_value(sigma) == 0.0);

    /* y = a + b lg x with lg = ln / 2.302585. */
    for (int i = 0; i < 6; ++i) {
        xs[i] = svxc_real(1.0 + i);
        ys[i] = svxc_real(0.5 - 0.25 * log(1.0 + i) / 2.302585);
    }
    p_LOG_REGRESSION_2(xs, ys, &ab, 6, &a, &b, &chi, &sigma);
    SVXC_NEAR(svxc_value(a), 0.5, 1e-9);
    SVXC_NEAR(svxc_value(b), -0.25, 1e-9);

    /* Positive data for the logarithmic models. */
    for (int i = 0; i < 6; ++i) ys[i] = svxc_real(2.0 * pow(1.2, 1.0 + i));
    p_LOG_REGRESSION_1(xs, ys, &ab, 6, &a, &b, &chi, &sigma);
    SVXC_CHECK(p_SVXSTAT2_LASTERROR() == 0);
    p_LOG_REGRESSION_3(xs, ys, &ab, 6, &a, &b, &chi, &sigma);
    SVXC_CHECK(p_SVXSTAT2_LASTERROR() == 0);
    p_LOG_REGRESSION_4(xs, ys, &ab, 6, &a, &b, &chi, &sigma);
    SVXC_CHECK(p_SVXSTAT2_LASTERROR() == 0);

    /* The dispatcher: model 5 (y = a + b x + c sqrt x) and an unknown model. */
    for (int i = 0; i < 6; ++i) ys[i] = svxc_real(1 + 0.5 * (1.0 + i) - 2 * sqrt(1.0 + i));
    p_NON_LINEAR_REGRESSION(xs, ys, &ab, 6, &a, &b, &c, &chi, 5, &sigma, 25, zaehler, median);
    SVXC_CHECK(p_SVXSTAT2_LASTERROR() == 0);
    SVXC_NEAR(svxc_value(c), -2.0, 1e-6);
    Real keep = svxc_real(42);
    c = keep;
    p_NON_LINEAR_REGRESSION(xs, ys, &ab, 6, &a, &b, &c, &chi, 9, &sigma, 25, zaehler, median);
    SVXC_CHECK(p_SVXSTAT2_LASTERROR() == SVX_ERR_ARGUMENT);
    SVXC_CHECK(svxc_value(c) == 42.0);
    SVXC_CHECK(strlen(p_SVXSTAT2_LASTERRORTEXT()) > 0);

    dlclose(lib);
    return svxc_finish("SVXSTAT2");
}

/* A plain C caller of SVXCALIB: it loads the library by name, fits a cubic
 * to points on a known cubic and a line to a seven-line calibration file it
 * writes itself, reads back values, slopes, residuals and R^2, checks the
 * monotonicity refusal and evaluates a sliced eluogram through the line
 * against the closed forms of a log-normal distribution.  Usage:
 * svxcalib_c WORKDIR.  Exit status 0 on success. */
#include <errno.h>
#include <sys/stat.h>

#include "libs/svxcalib/svxcalib.h"
#include "tests/support/svxtest_c.h"

#define LOOKUP(name) __typeof__(&name) p_##name = (__typeof__(&name))svxc_symbol(lib, #name)

static Real vs[5000], hs[5000], ms[5000], ws[5000];

static double cubic(double v) { return 7.0 - 0.3 * (v - 15) + 0.01 * (v - 15) * (v - 15) - 0.002 * pow(v - 15, 3); }

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    if (mkdir(argv[1], 0777) != 0 && errno != EEXIST) return 2;
    void* lib = svxc_open("libsvxcalib.so");
    LOOKUP(SVXCALIB_MODEL_CODE);
    LOOKUP(SVXCALIB_MODEL_NAME);
    LOOKUP(SVXCALIB_FIT);
    LOOKUP(SVXCALIB_FIT_FILE);
    LOOKUP(SVXCALIB_FREE);
    LOOKUP(SVXCALIB_MODEL);
    LOOKUP(SVXCALIB_POINTS);
    LOOKUP(SVXCALIB_POINT_DATA);
    LOOKUP(SVXCALIB_R2);
    LOOKUP(SVXCALIB_LG_M);
    LOOKUP(SVXCALIB_SLOPE);
    LOOKUP(SVXCALIB_CHECK_FALLING);
    LOOKUP(SVXCALIB_SLICES);
    LOOKUP(SVXCALIB_LASTERROR);
    LOOKUP(SVXCALIB_LASTERRORTEXT);
    if (svxc_failures) return 1;

    SVXC_CHECK(p_SVXCALIB_MODEL_CODE("poly3") == 3);
    SVXC_CHECK(p_SVXCALIB_MODEL_CODE("spline") == SVXCALIB_SPLINE);
    SVXC_CHECK(p_SVXCALIB_MODEL_CODE("quartic") == 0 && p_SVXCALIB_LASTERROR() == SVX_ERR_ARGUMENT);
    SVXC_CHECK(strcmp(p_SVXCALIB_MODEL_NAME(SVXCALIB_LINEAR), "linear") == 0);

    /* A cubic through nine points on a cubic. */
    double v[9], lg[9], res[9], back[9];
    for (int i = 0; i < 9; ++i) {
        v[i] = 11.0 + i;
        lg[i] = cubic(v[i]);
    }
    SvxCalibModel* m = p_SVXCALIB_FIT(v, lg, 9, 3);
    SVXC_CHECK(m != NULL && p_SVXCALIB_LASTERROR() == 0);
    if (!m) return svxc_finish("svxcalib");
    SVXC_CHECK(p_SVXCALIB_MODEL(m) == 3 && p_SVXCALIB_POINTS(m) == 9);
    double at[3] = {11.5, 14.2, 18.9}, out[3], slope[3];
    p_SVXCALIB_LG_M(m, at, out, 3);
    p_SVXCALIB_SLOPE(m, at, slope, 3);
    for (int i = 0; i < 3; ++i) {
        SVXC_NEAR(out[i], cubic(at[i]), 1e-10);
        SVXC_NEAR(slope[i], (cubic(at[i] + 1e-5) - cubic(at[i] - 1e-5)) / 2e-5, 1e-6);
    }
    p_SVXCALIB_POINT_DATA(m, back, NULL, res);
    for (int i = 0; i < 9; ++i) {
        SVXC_CHECK(back[i] == v[i]);
        SVXC_NEAR(res[i], 0.0, 1e-10);
    }
    SVXC_NEAR(p_SVXCALIB_R2(m), 1.0, 1e-12);
    SVXC_CHECK(p_SVXCALIB_CHECK_FALLING(m, 11, 19) == 1);
    p_SVXCALIB_FREE(m);

    /* A parabola with its vertex at 14 ml does not fall over 12..18 ml. */
    for (int i = 0; i < 9; ++i) lg[i] = 6.0 - (v[i] - 14.0) * (v[i] - 14.0) / 9.0;
    m = p_SVXCALIB_FIT(v, lg, 9, 2);
    SVXC_CHECK(p_SVXCALIB_CHECK_FALLING(m, 12, 18) == 0);
    SVXC_CHECK(p_SVXCALIB_LASTERROR() == SVX_ERR_ARGUMENT);
    SVXC_CHECK(strstr(p_SVXCALIB_LASTERRORTEXT(), "14 ml") != NULL);
    p_SVXCALIB_FREE(m);

    /* Seven standards on lg M = 11 - 0.5 v in the dialog's layout: every
     * line is fitted, the seventh too. */
    char kal[4096];
    snprintf(kal, sizeof kal, "%s/seven.kal", argv[1]);
    FILE* f = fopen(kal, "wb");
    if (!f) return 2;
    for (int i = 0; i < 7; ++i) fprintf(f, "%.6f %.6f\r\n", 16.0 - i, 11.0 - 0.5 * (16.0 - i));
    fclose(f);
    m = p_SVXCALIB_FIT_FILE(kal, SVXCALIB_LINEAR);
    SVXC_CHECK(m != NULL && p_SVXCALIB_POINTS(m) == 7);
    if (!m) return svxc_finish("svxcalib");

    /* A log-normal sample (mu, sigma in ln M) through that line. */
    const double D = 11.0 * 2.302585, K = 0.5 * 2.302585, mu = log(1.0e5), sigma = 0.4, a = 0.7;
    const double centre = (D - mu) / K, width = sigma / K;
    const int n = 800;
    for (int i = 0; i < n; ++i) {
        double x = centre - 4.0 + 0.01 * i, z = (x - centre) / width;
        vs[i] = svxc_real(x);
        hs[i] = svxc_real(exp(-0.5 * z * z));
    }
    SvxSliceAverages avg;
    p_SVXCALIB_SLICES(m, vs, hs, (int16_t)n, vs[0], vs[n - 1], &a, ms, ws, &avg);
    SVXC_CHECK(p_SVXCALIB_LASTERROR() == 0);
    SVXC_NEAR(svxc_value(avg.Mn) / exp(mu - sigma * sigma / 2), 1.0, 1e-4);
    SVXC_NEAR(svxc_value(avg.Mw) / exp(mu + sigma * sigma / 2), 1.0, 1e-4);
    SVXC_NEAR(svxc_value(avg.Mz) / exp(mu + 1.5 * sigma * sigma), 1.0, 1e-4);
    SVXC_NEAR(svxc_value(avg.Mp) / exp(mu), 1.0, 1e-4);
    SVXC_CHECK(avg.hasMv == 1);
    SVXC_NEAR(svxc_value(avg.Mv) / exp(mu + a * sigma * sigma / 2), 1.0, 1e-4);
    SVXC_NEAR(svxc_value(ms[100]), exp(D - K * svxc_value(vs[100])), 1e-6 * svxc_value(ms[100]));
    p_SVXCALIB_FREE(m);

    SVXC_CHECK(p_SVXCALIB_FIT_FILE("/nonexistent/x.kal", 1) == NULL);
    SVXC_CHECK(p_SVXCALIB_LASTERROR() == SVX_ERR_FILE_OPEN);
    return svxc_finish("svxcalib");
}

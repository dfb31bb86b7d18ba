/* A plain C caller of the evaluation library: it loads the library by name
 * at run time, runs the concentration path (elution volume, normalisation,
 * evaluation through a calibration file) on a synthetic sample whose weight
 * distribution over ln M is normal, and compares Mn, Mw and Mz with their
 * closed forms.  The 6-byte Real is encoded and decoded here from its
 * documented layout, independently of the library's own conversion.  Usage: svxsigna_c_caller WORKDIR.  Exit status 0
 * on success. */
#include <dlfcn.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "libs/svxsigna/svxsigna.h"

/* The library's C view of Real; the encoding below follows its layout. */
typedef Real Real6;

static Real6 toReal(double x)
{
    Real6 r;
    memset(&r, 0, sizeof r);
    if (x == 0.0) return r;
    int ex = 0;
    double m = frexp(fabs(x), &ex); /* |x| = m * 2^ex, m in [0.5, 1) */
    uint64_t mant = (uint64_t)llround(ldexp(m, 40));
    if (mant == ((uint64_t)1 << 40)) {
        mant >>= 1;
        ++ex;
    }
    uint64_t f = mant - ((uint64_t)1 << 39);
    r.b[0] = (uint8_t)(ex - 1 + 129);
    for (int i = 0; i < 4; ++i) r.b[1 + i] = (uint8_t)((f >> (8 * i)) & 0xFF);
    r.b[5] = (uint8_t)(((f >> 32) & 0x7F) | (x < 0 ? 0x80 : 0));
    return r;
}

static double fromReal(Real6 r)
{
    if (r.b[0] == 0) return 0.0;
    uint64_t f = 0;
    for (int i = 0; i < 4; ++i) f |= (uint64_t)r.b[1 + i] << (8 * i);
    f |= (uint64_t)(r.b[5] & 0x7F) << 32;
    double v = ldexp(1.0 + ldexp((double)f, -39), r.b[0] - 129);
    return (r.b[5] & 0x80) ? -v : v;
}

/* Pointer types of the exports, taken from the header's declarations (the
 * program does not link the library; it only loads it). */
typedef __typeof__(&ELUATION_VOLUME) EluationVolumeFn;
typedef __typeof__(&MASSEN_NORMIERUNG) MassNormFn;
typedef __typeof__(&E_V_BERECHNEN) EvFn;
typedef __typeof__(&SVXSIGNA_LASTERROR) LastErrorFn;
typedef __typeof__(&SVXSIGNA_LASTERRORTEXT) LastErrorTextFn;

static Real6 t[5000], y[5000], base[5000], masses[5000], dist[5000];

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s WORKDIR\n", argv[0]);
        return 2;
    }
    if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
        perror(argv[1]);
        return 2;
    }
    void* lib = dlopen("libsvxsigna.so", RTLD_NOW);
    if (!lib) {
        fprintf(stderr, "cannot load libsvxsigna.so: %s\n", dlerror());
        return 1;
    }
    EluationVolumeFn eluationVolume = (EluationVolumeFn)dlsym(lib, "ELUATION_VOLUME");
    MassNormFn massNorm = (MassNormFn)dlsym(lib, "MASSEN_NORMIERUNG");
    EvFn evaluate = (EvFn)dlsym(lib, "E_V_BERECHNEN");
    LastErrorFn lastError = (LastErrorFn)dlsym(lib, "SVXSIGNA_LASTERROR");
    LastErrorTextFn lastErrorText = (LastErrorTextFn)dlsym(lib, "SVXSIGNA_LASTERRORTEXT");
    if (!eluationVolume || !massNorm || !evaluate || !lastError || !lastErrorText) {
        fprintf(stderr, "an export is missing: %s\n", dlerror());
        return 1;
    }

    /* Calibration line lg M = 11 - 0.5 v; the evaluation uses ln M = D - K v
     * with D = 11 * 2.302585 and K = 0.5 * 2.302585 (every line is fitted). */
    char kal[4096], qzx[4096];
    snprintf(kal, sizeof kal, "%s/line.kal", argv[1]);
    snprintf(qzx, sizeof qzx, "%s/sample.qzx", argv[1]);
    FILE* f = fopen(kal, "wb");
    if (!f) {
        perror(kal);
        return 2;
    }
    for (int i = 0; i < 8; ++i) fprintf(f, "%.6f %.6f\r\n", 8.0 + i, 11.0 - 0.5 * (8.0 + i));
    fprintf(f, "%.6f %.6f\r\n", 20.0, 11.0 - 0.5 * 20.0);
    fclose(f);

    const double D = 11.0 * 2.302585, K = 0.5 * 2.302585;
    const double mu = log(2.0e5), sigma = 0.35;
    const double centre = (D - mu) / K, width = sigma / K;
    const double flow = 0.5, lag = 30.0, injected = 2.0e-4;
    const int n = 600;
    const double v1 = centre - 3.0, dv = 0.01;
    for (int i = 0; i < n; ++i) {
        double v = v1 + dv * i;
        double z = (v - centre) / width;
        double e = exp(-0.5 * z * z) / (width * sqrt(2.0 * M_PI));
        t[i] = toReal((v - lag * 1e-6) / flow);
        base[i] = toReal(0.002);
        y[i] = toReal((e + 0.002) * injected);
    }
    PMess pt = t, py = y, pb = base, pm = masses, pw = dist;
    eluationVolume(&pt, toReal(flow), (int16_t)n, toReal(lag * 1e-6));
    if (lastError() != 0) {
        fprintf(stderr, "ELUATION_VOLUME failed: %s\n", lastErrorText());
        return 1;
    }
    massNorm(&py, toReal(injected), (int16_t)n);
    if (lastError() != 0) {
        fprintf(stderr, "MASSEN_NORMIERUNG failed: %s\n", lastErrorText());
        return 1;
    }
    Real6 mn, mw, mz;
    evaluate(&pt, &py, &pb, &pm, &pw, (int16_t)n, toReal(injected), toReal(flow), toReal(lag * 1e-6),
             toReal(centre - 2.5), toReal(centre + 2.5), &mn, &mw, &mz, kal, qzx);
    if (lastError() != 0) {
        fprintf(stderr, "E_V_BERECHNEN failed: %s\n", lastErrorText());
        return 1;
    }
    const double s2 = sigma * sigma;
    const double truth[3] = {exp(mu - s2 / 2), exp(mu + s2 / 2), exp(mu + 3 * s2 / 2)};
    const double got[3] = {fromReal(mn), fromReal(mw), fromReal(mz)};
    const char* names[3] = {"Mn", "Mw", "Mz"};
    int bad = 0;
    for (int k = 0; k < 3; ++k) {
        double rel = fabs(got[k] - truth[k]) / truth[k];
        printf("%s = %.3f (true %.3f, relative deviation %.2e)\n", names[k], got[k], truth[k], rel);
        if (!(rel < 1e-5)) bad = 1;
    }
    /* The eluogram file holds one 12-byte record per point. */
    struct stat st;
    if (stat(qzx, &st) != 0 || st.st_size != 12 * n) {
        fprintf(stderr, "the eluogram file does not hold %d records\n", n);
        bad = 1;
    }
    /* A missing calibration file is reported, not a crash. */
    evaluate(&pt, &py, &pb, &pm, &pw, (int16_t)n, toReal(0), toReal(0), toReal(0), toReal(centre - 2.5),
             toReal(centre + 2.5), &mn, &mw, &mz, "/nonexistent/none.kal", qzx);
    if (lastError() == 0) {
        fprintf(stderr, "a missing calibration file was not reported\n");
        bad = 1;
    } else {
        printf("missing calibration file reported: %s\n", lastErrorText());
    }
    dlclose(lib);
    return bad;
}

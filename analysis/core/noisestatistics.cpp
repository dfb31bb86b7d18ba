/*
 * Cleans a baseline segment by repeated fitting, then packs the residual histogram into records
 * and names the files that belong to a sample. Each cleaning pass works on the y values that the
 * previous one changed, so fit, residuals and threshold are all formed anew until the data settle
 * or a stop condition ends the loop. The histogram arrays filled by the last pass are the ones
 * histogramRecords expects. sampleFiles stands apart and only derives paths.
 */
#include "analysis/core/noisestatistics.h"

#include <cmath>

#include "files/core/family.h"
#include "libs/svxstat1/svxstat1.h"
#include "libs/svxstat2/svxstat2.h"
#include "types/scitext.h"

namespace elvano::analysis {

namespace {

// Throws without a side, because the cleaning gets a single segment and does not know which one it
// is.
[[noreturn]] void failed(int model, const char* text)
{
    SegmentProblem p;
    p.kind = SegmentProblem::FitFailed;
    p.detail = text ? text : "";
    throw BaselineError(model, p);
}

}  // namespace

int CleanedBaselineStatistics(PMess x, PMess y, Integer classes, Integer model, Integer& n, Integer& sigmaFactor,
                              intervall& zaehler, zahlarray& median, Real& r, Real& k, Real& d, Real& sigma)
{
    if (model < FirstModel || model > LastModel) failed(StraightLine, "unknown model");
    // The upper bound is the capacity of the histogram arrays that the libraries fill. The model
    // is checked first, since this error already names its formula.
    if (classes < 2 || classes > intervall::capacity) failed(model, "the number of classes must lie in 2..100");
    if (auto p = segmentProblem(x, y, n, model)) throw BaselineError(model, *p);
    svx::checkCount("baseline segment points", n);

    // The residual array: one Mess, as the libraries expect.
    auto residuals = std::make_unique<Mess>();
    PMess abstand = residuals->first();
    // The views give access from 1 to n over the raw pointers. They are made once, so abstand must
    // go on pointing at the same array through all passes.
    svx::MessView res(abstand, "residuals");
    svx::MessView xs(x, "x"), ys(y, "y");
    const Transcendentals t = statisticsTranscendentals();
    const long double f = sigmaFactor;
    // Matters for the straight line only. Once a point has been replaced it stays false, and
    // LINEAR_REGRESSION then gets 0 and works with the residuals already in the array, including
    // the zeros set below.
    bool calc = true;

    int passes = 0;
    for (;;) {
        ++passes;
        ModelFit fit;
        fit.model = model;
        Real libSigma, max, min;
        if (model == StraightLine) {
            LINEAR_REGRESSION(x, y, n, calc ? 1 : 0, &abstand, &libSigma, median.first(), &max, &min, zaehler.first(),
                              &k, &d, &r, classes);
            if (SVXSTAT1_LASTERROR() != SVX_OK) failed(model, SVXSTAT1_LASTERRORTEXT());
            fit.k = k;
            fit.d = d;
        } else {
            Real res2;
            NON_LINEAR_REGRESSION(x, y, &abstand, n, &fit.a, &fit.b, &fit.c, &res2, model, &libSigma, classes,
                                  zaehler.first(), median.first());
            if (SVXSTAT2_LASTERROR() != SVX_OK) failed(model, SVXSTAT2_LASTERRORTEXT());
            // For these models the histogram comes from TIMES, which belongs to SVXSTAT1, so this
            // branch has to check the error states of both libraries.
            TIMES(abstand, median.first(), &max, &min, zaehler.first(), n, classes, Real(1.0L));
            if (SVXSTAT1_LASTERROR() != SVX_OK) failed(model, SVXSTAT1_LASTERRORTEXT());
        }

        // Mean of all residuals, deviation over the positive ones only.
        Real sum;
        // Needed as a stop condition: with all residuals 0 the limit would be 0 too, and the test
        // 0 >= 0 would replace every point again in each pass.
        bool allZero = true;
        for (long i = 1; i <= n; ++i) {
            sum += res[i].value();
            if (res[i].value() != 0) allZero = false;
        }
        // n is at least 2 here, because segmentProblem asks for two or more different abscissae.
        const Real mean = sum.value() / n;
        Real squares;
        long positives = 0;
        for (long i = 1; i <= n; ++i) {
            // For the residuals 3, 1, -2, -2 the mean is 0, the positive ones give 9 + 1 = 10, and
            // dividing by 2 - 1 leaves a sigma of about 3.16. With a factor of 2 the limit is 6.32
            // and no point is replaced.
            if (res[i].value() > 0) {
                const long double dev = res[i].value() - mean.value();
                squares += dev * dev;
                ++positives;
            }
        }
        // One positive residual leaves no spread to measure: sigma 0.
        const Real variance = positives > 1 ? squares.value() / (positives - 1) : 0.0L;
        const Real s = std::sqrt(variance.value());
        sigma = s;

        // A segment the model fits exactly has converged; so has one that
        // reached the pass limit.
        if (allZero || passes >= MaxCleaningPasses) break;

        // The mean enters with its sign while the residual is compared by magnitude. With mean
        // 0.5, sigma 2 and factor 3 the limit is 6.5, so a residual of -7 is replaced and one of 6
        // stays.
        const long double limit = mean.value() + f * s.value();
        bool replaced = false;
        for (long i = 1; i <= n; ++i) {
            if (std::fabs(res[i].value()) >= limit) {
                // All replacements of a pass use the same fit, so the order of the points does not
                // matter.
                const std::optional<long double> v = modelValue(fit, xs[i].value(), t);
                if (!v) {
                    SegmentProblem p;
                    p.kind = SegmentProblem::NotEvaluable;
                    p.detail = svx::formatFixed(xs[i].value(), 0, 4);
                    throw BaselineError(model, p);
                }
                res[i] = Real();
                ys[i] = *v;
                calc = false;
                replaced = true;
            }
        }
        // Both exits leave the loop without changing y in that pass, so the returned histogram,
        // sigma and coefficients belong to the y values the caller gets back.
        if (!replaced) break;
    }
    return passes;
}

std::vector<BaseLineData> histogramRecords(const intervall& zaehler, const zahlarray& median, int classes)
{
    svx::checkCount("histogram classes", classes, intervall::capacity);
    std::vector<BaseLineData> out(static_cast<std::size_t>(classes));
    for (int i = 1; i <= classes; ++i) {
        // Class i goes to index i - 1. The order matters, because computeNoiseStatistics finds a
        // class by its position and not by Nr.
        out[std::size_t(i - 1)].Nr = Integer(i);
        out[std::size_t(i - 1)].Anzahl = zaehler[i];
        out[std::size_t(i - 1)].Median = median[i];
    }
    return out;
}

SampleFiles sampleFiles(const std::string& sampleFile, SignalKind kind)
{
    namespace ext = files::ext;
    SampleFiles f;
    // Every kind other than Concentration gets the light scattering names.
    const bool conc = kind == SignalKind::Concentration;
    f.limits = files::companionPath(sampleFile, conc ? ext::ConcLimits : ext::LallsLimits);
    f.leftHistogram = files::companionPath(sampleFile, conc ? ext::ConcLeftNoise : ext::LallsLeftNoise);
    f.rightHistogram = files::companionPath(sampleFile, conc ? ext::ConcRightNoise : ext::LallsRightNoise);
    return f;
}

}  // namespace elvano::analysis

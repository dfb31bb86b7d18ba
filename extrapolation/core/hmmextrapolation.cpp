/*
 * Runs one extrapolation from start to end by calling the step functions in a fixed order and
 * gathering their numbers in an HmmResult. The work arrays are reused: v and f hold the desmeared
 * trace first and the measured distribution later, and n changes its meaning with them. The files
 * are committed near the end, and only after that are the program-wide averages replaced, so a
 * failed run leaves the previous ones.
 */
#include "extrapolation/core/hmmextrapolation.h"

#include <cmath>

#include "extrapolation/core/hmmsteps.h"

namespace elvano::extrapolation {

namespace {

Averages g_averages;

std::unique_ptr<Mess> mess() { return std::make_unique<Mess>(); }

// A copy of x[1..n].
std::unique_ptr<Mess> copyOf(const Mess& x, Integer n)
{
    auto c = mess();
    for (Integer i = 1; i <= n; ++i) (*c)[i] = x[i];
    return c;
}

}  // namespace

long double roundMinimum(long double min)
{
    // A hit replaces min for the tries that follow. For 0.0143 the tries give 14, 13, 12, 11 and
    // 10, so the result is 0.010.
    for (int k = 0; k <= 4; ++k) {
        const long double t = std::trunc(min * 1000 - k);
        if (std::fmod(t, 5.0L) == 0) min = t / 1000;
    }
    return min;
}

Integer findJunction(const Mess& Ex, const Mess& f, Integer n)
{
    for (Integer i = 10; i <= n; ++i) {
        // The first meeting point decides: one at 101 ends the search with 40. The floor of 0.03
        // keeps a baseline near zero, where both curves agree anyway, from counting.
        if (std::fabs(Ex[i].value() - f[i].value()) <= 0.000001L && f[i].value() >= 0.03L) return i > 100 ? 40 : i;
    }
    return 40;
}

const Averages& lastExtrapolationAverages() { return g_averages; }

HmmResult runHmmExtrapolation(const std::string& sample, const std::string& calibration)
{
    HmmResult r;
    auto v = mess(), f = mess(), vx = mess(), Ex = mess(), M = mess(), W = mess();
    const std::shared_ptr<files::ResultSetWriter> set = stageExtrapolation(sample);

    // The desmeared trace and the measured eluogram, both to unit area; the
    // corrected curve on the grid of the eluogram, which replaces it from
    // the junction on.
    Integer n = desmearedTrace(*set, calibration, *v, *f);
    const Eluogram eluogram = measuredEluogram(sample, *vx, *Ex);
    toUnitArea(*v, *f, n, 2);
    toUnitArea(*vx, *Ex, eluogram.n, 5);
    resampleOnto(*v, *f, n, *vx, eluogram.n);
    r.junction = findJunction(*Ex, *f, n);
    for (Integer i = r.junction; i <= n; ++i) (*f)[i] = (*Ex)[i];

    const Distribution d = extrapolatedDistribution(*v, *f, n, *M, *W, calibration, eluogram.path);
    r.Mn = d.Mn;
    r.Mw = d.Mw;
    r.Mz = d.Mz;

    // The measured distribution, the chart's ranges, and the combined curve
    // with its tail, smoothed.
    n = measuredDistribution(sample, *v, *f);
    const ChartRanges c = chartRanges(*v, *f, n);
    r.min = c.min;
    r.max = c.max;
    r.xOffset = c.xOffset;
    r.xTo = c.xTo;
    r.ySpan = c.ySpan;
    r.yIncrement = c.yIncrement;
    combineFromJunction(*M, *W, *v, *f, n, r.junction);
    n = lowMassTail(*M, *W, n);
    smoothCurves(*W, n, *f);
    r.P = copyOf(*M, n);
    r.Q = copyOf(*W, n);

    const std::vector<MMD> records = extrapolatedRecords(*M, *W, *v, *f, n, r.junction);
    if (const std::optional<CurveAverages> a = curveAverages(*M, *W, n)) {
        r.curveMn = a->Mn;
        r.curveMw = a->Mw;
        r.curveMz = a->Mz;
    }
    // Read while the ".pka" is still a temporary of the set; a failure here throws before the
    // commit.
    const DesmearingConstants k = desmearingConstants(*set);
    r.D = k.D;
    r.K = k.K;
    r.sigma = k.sigma;
    writeExtrapolation(*set, records, *r.P, *r.Q, n);

    g_averages = {r.curveMn.value(), r.curveMw.value(), r.curveMz.value()};
    r.n = n;
    r.v = std::move(v);
    r.f = std::move(f);
    r.M = std::move(M);
    r.W = std::move(W);
    return r;
}

}  // namespace elvano::extrapolation

/*
 * Carries out the single steps of the extrapolation on 1-based arrays that the caller owns, mostly
 * through numeric library calls. Failures that the libraries report through their last-error
 * functions, and file errors, are turned into HmmError, so callers handle one exception type. The
 * steps depend on each other's results: the distribution of the corrected trace fills M and W, the
 * measured one overwrites them from near the junction on, and the tail then lengthens them by ten
 * points. Output goes to temporaries of one result set, which the last step commits.
 */
#include "extrapolation/core/hmmsteps.h"

#include <cmath>
#include <filesystem>

#include "evaluation/core/runsteps.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/mmdfile.h"
#include "files/core/peakfile.h"
#include "files/core/scicolumns.h"
#include "libs/svxhmm/svxhmm.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath2/svxmath2.h"
#include "libs/svxmath3/svxmath3.h"
#include "libs/svxsigna/svxsigna.h"

namespace elvano::extrapolation {

namespace fs = elvano::files;
using elvano::resources::MessageArg;
using elvano::resources::Msg;

namespace {

constexpr long double TwoPi = 6.28318530718L;

[[noreturn]] void fail(Msg step, const char* libraryText)
{
    throw HmmError(Msg::HmmStepFailed, {MessageArg::word(step), libraryText});
}

void checkSigna(Msg step)
{
    if (const std::optional<std::string> failure = evaluation::signaFailure()) fail(step, failure->c_str());
}

// Sigma must be above 0, because it divides both the exponent and the height; lowMassTail checks
// this before its first call.
long double bell(long double x, long double median, long double sigma)
{
    return std::exp(-(x - median) * (x - median) / (sigma * sigma)) / (std::sqrt(TwoPi) * sigma);
}

}  // namespace

std::shared_ptr<fs::ResultSetWriter> stageExtrapolation(const std::string& sample)
{
    // Both checks come before the set is opened, so a sample with mixed or missing results is
    // refused without one.
    if (const std::optional<fs::ResultSetState> mixed =
            evaluation::firstMixedResultSet(sample,
                                            {fs::ResultSetKind::Concentration, fs::ResultSetKind::LightScattering}))
        throw HmmError(Msg::HmmResultFiles, {MessageArg(mixed->reason, mixed->reasonGerman)});
    if (const std::optional<std::string> missing =
            evaluation::firstMissingCompanion(sample, {fs::ext::DesmearTrace, fs::ext::ConcResults}))
        throw HmmError(Msg::HmmInputMissing, {*missing});
    try {
        std::shared_ptr<fs::ResultSetWriter> set = evaluation::openResultSet(sample);
        evaluation::showInputs(*set, {fs::ext::DesmearTrace, fs::ext::ConcResults});
        return set;
    } catch (const fs::FileError& e) {
        throw HmmError(Msg::HmmResultFiles, {e.what()});
    }
}

Integer desmearedTrace(fs::ResultSetWriter& set, const std::string& calibration, Mess& v, Mess& f)
{
    // Takes the third column that the library call fills; nothing reads it afterwards.
    auto third = std::make_unique<Mess>();
    Integer n = 0;
    PMess pv = v.first(), pf = f.first(), pt = third->first();
    (void)set.temporary(fs::ext::PeakLine);
    DESMEAR_SAMPLE(set.temporarySample().c_str(), calibration.c_str(), &pv, &pf, &pt, &n);
    if (SVXHMM_LASTERROR() != 0) fail(Msg::HmmStepDesmearing, SVXHMM_LASTERRORTEXT());
    // With 12 points and the caller's margin of 2, toUnitArea still has 9 points to integrate,
    // from x[2] to x[10].
    if (n < 12) throw HmmError(Msg::HmmTooFewCorrected, {std::to_string(n)});
    return n;
}

Eluogram measuredEluogram(const std::string& sample, Mess& v, Mess& e)
{
    Eluogram out;
    out.path = fs::existingCompanion(sample, fs::ext::ElutionVolume);
    long m = 0;
    try {
        m = fs::readEvFile(out.path, v.first(), e.first(), 1000);
    } catch (const fs::FileError& err) {
        throw HmmError(Msg::HmmEluogramFile, {err.what()});
    }
    // The caller normalises this curve with a margin of 5, so 12 records leave 3 points, x[5] to
    // x[7].
    if (m < 12) throw HmmError(Msg::HmmEluogramTooFew, {out.path, std::to_string(m)});
    out.n = Integer(m);
    return out;
}

long double toUnitArea(Mess& x, Mess& y, Integer n, Integer margin)
{
    Real result;
    // The margins keep the curve's ends out of the area, but the division below still covers all n
    // points. For n = 100 and margin 5 the limits are x[5] and x[95], with 91 points.
    INTEGRATION(x.first(), y.first(), x[margin], x[n - margin], &result, Integer(n - 2 * margin + 1));
    checkSigna(Msg::HmmStepAreaNormalisation);
    const long double area = result.value();
    if (area == 0) throw HmmError(Msg::HmmNoArea);
    for (Integer i = 1; i <= n; ++i) y[i] = y[i].value() / area;
    return area;
}

void resampleOnto(Mess& v, Mess& f, Integer n, const Mess& grid, Integer gridPoints)
{
    // The loops below read grid[1..n], so a shorter grid would supply abscissae that were never
    // filled.
    if (n > gridPoints) throw HmmError(Msg::HmmCorrectedLonger);
    auto y2 = std::make_unique<Mess>(), fv = std::make_unique<Mess>();
    PMess pv = v.first(), pf = f.first(), py2 = y2->first();
    SPLINE(&pv, &pf, n, Real(1e30L), Real(1e30L), &py2);
    if (SVXMATH3_LASTERROR() != 0) fail(Msg::HmmStepResampling, SVXMATH3_LASTERRORTEXT());
    // The values are collected in fv because each evaluation needs the old v and f. Writing in
    // place would change the spline's own nodes while it is still in use.
    for (Integer i = 1; i <= n; ++i) {
        (*fv)[i] = SPLINEVALUE(&pv, &pf, &py2, n, grid[i]);
        if (SVXMATH3_LASTERROR() != 0) fail(Msg::HmmStepResampling, SVXMATH3_LASTERRORTEXT());
    }
    for (Integer i = 1; i <= n; ++i) {
        v[i] = grid[i];
        f[i] = (*fv)[i];
    }
}

Distribution extrapolatedDistribution(Mess& v, Mess& f, Integer n, Mess& M, Mess& W, const std::string& calibration,
                                      const std::string& eluogramFile)
{
    Distribution d;
    PMess pv = v.first(), pf = f.first(), pM = M.first(), pW = W.first();
    EXTRAPOLATED_MMD(&pv, &pf, &pM, &pW, n, v[1], v[n], &d.Mn, &d.Mw, &d.Mz, calibration.c_str(), eluogramFile.c_str());
    checkSigna(Msg::HmmStepExtrapolatedDistribution);
    for (Integer i = 1; i <= n; ++i) {
        // Written as a negation so that NaN is refused as well; the logarithm below needs a
        // positive mass.
        if (!(M[i].value() > 0)) throw HmmError(Msg::HmmMassNotPositive);
        M[i] = std::log(M[i].value()) / Ln10Long;
        // One unit of lg M spans ln 10 units of ln M, so the density grows by that factor: 0.4 per
        // ln M becomes about 0.921 per lg M.
        W[i] = W[i].value() * Ln10Long;
    }
    return d;
}

Integer measuredDistribution(const std::string& sample, Mess& v, Mess& f)
{
    const std::string qzm = fs::existingCompanion(sample, fs::ext::Distribution);
    std::vector<MMD> records;
    try {
        records = fs::readMmdFile(qzm, 1000);
    } catch (const fs::FileError& e) {
        throw HmmError(Msg::HmmDistributionFile, {e.what()});
    }
    if (records.size() < 40) throw HmmError(Msg::HmmDistributionTooFew, {qzm, std::to_string(records.size())});
    // The smallest accepted file, 40 records, gives n = 39. lowMassTail then reaches back to point
    // n - 35 = 4, which is still inside the array.
    const Integer n = Integer(records.size() - 1);
    // The tail adds ten points: M and W must hold them.
    svx::checkCount("distribution with its tail", long(n) + 10);
    for (Integer i = 1; i <= n; ++i) {
        v[i] = records[std::size_t(i - 1)].x;
        const long double y = records[std::size_t(i - 1)].y.value();
        f[i] = y < 0 ? 0.0L : y;
    }
    return n;
}

ChartRanges chartRanges(const Mess& v, const Mess& f, Integer n)
{
    long double mx = f[2].value(), mn = f[2].value();
    // The first and last points are left out of the range, so an outlier at either end does not
    // stretch the chart.
    for (Integer i = 2; i <= n - 1; ++i) {
        mx = std::max(mx, f[i].value());
        mn = std::min(mn, f[i].value());
    }
    mn = roundMinimum(mn);
    ChartRanges c;
    c.max = mx;
    c.min = mn;
    // The offset comes from the last point and the upper end from the first, so v is expected to
    // fall with i. With v[n] = 6.9 and v[1] = 14.0 the offset is 2 and xTo is trunc(4.08) + 1 = 5.
    c.xOffset = Integer(std::trunc(v[n].value() / Ln10));
    c.xTo = Integer(std::trunc(v[1].value() / Ln10 - c.xOffset) + 1);
    c.ySpan = Integer(std::nearbyint(std::trunc(mx * Ln10 * 1000) - mn * 1000));
    c.yIncrement = (mx * 1000 - mn * 1000 > 300) ? 250 : 20;
    return c;
}

void combineFromJunction(Mess& M, Mess& W, const Mess& v, const Mess& f, Integer n, Integer junction)
{
    // A junction of 10 starts the copy at point 8. Earlier points keep what
    // extrapolatedDistribution left in M and W.
    for (Integer i = std::max<Integer>(1, Integer(junction - 2)); i <= n; ++i) {
        M[i] = v[i].value() / Ln10Long;
        W[i] = f[i].value() * Ln10Long;
    }
}

Integer lowMassTail(Mess& M, Mess& W, Integer n)
{
    auto A = std::make_unique<Mess>(), B = std::make_unique<Mess>();
    for (Integer i = 1; i <= n; ++i) {
        (*A)[i] = M[i];
        (*B)[i] = W[i];
    }
    Real median, width, fitArea;
    PMess pA = A->first(), pB = B->first();
    LOWFRACTION_FIT(&pA, &pB, n, &median, &width, &fitArea);
    if (SVXMATH2_LASTERROR() != 0) fail(Msg::HmmStepLowMassTail, SVXMATH2_LASTERRORTEXT());
    // The width is used as the square of sigma, so it must be positive for the root and for the
    // divisions in bell; NaN is refused too.
    if (!(width.value() > 0)) throw HmmError(Msg::HmmTailNoWidth);
    const long double sigma = std::sqrt(width.value());
    for (Integer i = n; i >= n - 35; --i) (*B)[i] = bell((*A)[i].value(), median.value(), sigma);
    long double a = (*A)[1].value();
    for (Integer i = 1; i <= n; ++i)
        if ((*A)[i].value() < a && (*A)[i].value() > 0) a = (*A)[i].value();
    const long double step = std::fabs((*A)[3].value() - (*A)[2].value());
    // The first pass overwrites point n and the other ten extend the curve. For n = 39, a = 3.0
    // and a step of 0.02, points 39 to 49 get lg M from 2.98 down to 2.78.
    for (Integer k = 1; k <= 11; ++k) {
        const Integer i = Integer(n - 1 + k);
        (*A)[i] = a - k * step;
        (*B)[i] = bell((*A)[i].value(), median.value(), sigma);
    }
    n = Integer(n + 10);
    // Uses the new n, so only the last 36 points of the lengthened curve are copied back. When 39
    // has become 49 these are points 14 to 49; points 1 to 13 keep their combined values, although
    // B also holds bell values from point 4 on.
    for (Integer i = Integer(n - 35); i <= n; ++i) {
        M[i] = (*A)[i];
        W[i] = (*B)[i];
    }
    return n;
}

void smoothCurves(Mess& W, Integer n, Mess& f)
{
    PMess pW = W.first(), pf = f.first();
    SMOOFT(&pW, n, Real(8));
    if (SVXMATH1_LASTERROR() != 0) fail(Msg::HmmStepSmoothing, SVXMATH1_LASTERRORTEXT());
    // Here n includes the ten tail points, which f lacks. For n = 49, f has 39 points and the
    // first 37 are smoothed.
    SMOOFT(&pf, Integer(n - 12), Real(8));
    if (SVXMATH1_LASTERROR() != 0) fail(Msg::HmmStepSmoothing, SVXMATH1_LASTERRORTEXT());
}

std::vector<MMD> extrapolatedRecords(const Mess& M, const Mess& W, const Mess& v, const Mess& f, Integer n,
                                     Integer junction)
{
    std::vector<MMD> records;
    for (Integer i = 2; i <= n - 1; ++i) {
        // With n = 49 and junction 12, points 2 to 11 and 15 to 48 come from M and W, converted
        // back to ln M, and points 12 to 14 come from v and f, which are already in that form.
        if (i < junction || i > n - 35)
            records.push_back(MMD{Real(M[i].value() * Ln10), Real(W[i].value() / Ln10)});
        else
            records.push_back(MMD{v[i], f[i]});
    }
    return records;
}

std::optional<CurveAverages> curveAverages(const Mess& M, const Mess& W, Integer n)
{
    long double sW = 0, sWoverM = 0, sWM = 0, sWM2 = 0;
    // Plain sums over the points, without weighting by their spacing. Equal weights at masses 1000
    // and 3000 give Mn = 1500, Mw = 2000 and Mz = 2500.
    for (Integer i = 1; i <= n; ++i) {
        const long double mass = std::exp(M[i].value() * Ln10Long);
        const long double w = W[i].value();
        sW += w;
        sWoverM += w / mass;
        sWM += w * mass;
        sWM2 += w * mass * mass;
    }
    // Each of these sums is a divisor below.
    if (sWoverM == 0 || sW == 0 || sWM == 0) return std::nullopt;
    return CurveAverages{sW / sWoverM, sWM / sW, sWM2 / sWM};
}

DesmearingConstants desmearingConstants(fs::ResultSetWriter& set)
{
    try {
        // Must run while the set still has its temporary ".pka", thus before writeExtrapolation
        // commits; the values are taken in the order D, K, sigma.
        const std::vector<Real> pka = fs::readPeakLine(set.temporary(fs::ext::PeakLine), 3);
        return {pka[0], pka[1], pka[2]};
    } catch (const fs::FileError& e) {
        throw HmmError(Msg::HmmConstants, {e.what()});
    }
}

void writeExtrapolation(fs::ResultSetWriter& set, const std::vector<MMD>& records, const Mess& P, const Mess& Q,
                        Integer n)
{
    try {
        fs::writeMmdFile(set.temporary(fs::ext::ExtrapolatedMmd), records);
        fs::writeSciColumns(set.temporary(fs::ext::ExtrapolatedText),
                            {std::span<const Real>(P.first(), std::size_t(n)),
                             std::span<const Real>(Q.first(), std::size_t(n))});
        set.addSet(fs::ResultSetKind::Extrapolation,
                   {fs::ext::ElutionVolume, fs::ext::Distribution, fs::ext::DesmearTrace, fs::ext::ConcResults});
        // Comes last, so a failed write above throws before any file is renamed into place.
        set.commit();
    } catch (const fs::FileError& e) {
        throw HmmError(Msg::HmmResultFiles, {e.what()});
    }
}

}  // namespace elvano::extrapolation

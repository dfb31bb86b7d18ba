#include "evaluation/core/evaluationsteps.h"

#include <cmath>
#include <filesystem>

#include "analysis/core/baseline.h"
#include "evaluation/core/curveevaluation.h"
#include "evaluation/core/runsteps.h"
#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/fileio.h"
#include "libs/svxsigna/svxsigna.h"
#include "types/scitext.h"

namespace elvano::evaluation {

namespace fs = std::filesystem;
using elvano::resources::MessageArg;
using elvano::resources::Msg;

namespace {

std::string fixed(long double v, int width, int decimals) { return svx::formatFixed(v, width, decimals); }

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

std::size_t at(long i) { return static_cast<std::size_t>(i); }

// The calibration line takes all lines of the file but the last one and
// needs two points: a file with fewer than three lines is refused here, in
// words that say what to change.  A file this reader cannot read is left to
// the library, which reports it.
void requireCalibrationLines(const std::string& path)
{
    std::size_t lines = 0;
    try {
        lines = files::readCalibrationFile(files::resolveExisting(path)).size();
    } catch (const files::FileError&) {
        return;
    }
    if (lines >= 2) return;
    throw EvaluationError(Msg::EvalCalibrationTooFewLines,
                          {path, std::to_string(lines), MessageArg::word(lines == 1 ? Msg::WordLine : Msg::WordLines)});
}

// The trace in the Mess arrays the library calls take, element 1 first.
struct MessCopy {
    std::unique_ptr<Mess> V = std::make_unique<Mess>(), Y = std::make_unique<Mess>(), B = std::make_unique<Mess>();
    explicit MessCopy(const Cut& cut)
    {
        std::copy(cut.v.begin(), cut.v.end(), V->first());
        std::copy(cut.y.begin(), cut.y.end(), Y->first());
        std::copy(cut.b.begin(), cut.b.end(), B->first());
    }
};

}  // namespace

void checkSigna(Msg step)
{
    if (const std::optional<std::string> failure = signaFailure())
        throw EvaluationError(Msg::EvalLibraryFailed, {MessageArg::word(step), withoutRoutineName(*failure)});
}

void checkInput(const EvaluationInput& in)
{
    const bool lalls = in.detector == Detector::LightScattering;
    if (in.time.size() != in.signal.size()) throw EvaluationError(Msg::EvalTimeSignalLengths);
    const long n = static_cast<long>(in.time.size());
    if (n > MessCapacity) throw EvaluationError(Msg::EvalTraceTooLong);
    const long needed = lalls ? NoisePoints + EndPoints : NoisePoints;
    if (n < needed) throw EvaluationError(Msg::EvalTraceTooShort, {std::to_string(n), std::to_string(needed)});
    if (!(in.flowRate.value() > 0)) throw EvaluationError(Msg::EvalFlowRate);
    if (in.snFactor.value() <= 0) throw EvaluationError(Msg::EvalSnFactor);
    if (!lalls && in.calibrationFile.empty()) throw EvaluationError(Msg::EvalNoCalibration);
}

ElutionTrace elutionTrace(const EvaluationInput& in)
{
    const bool lalls = in.detector == Detector::LightScattering;
    const long n = static_cast<long>(in.time.size());
    auto V = std::make_unique<Mess>(), Y = std::make_unique<Mess>();
    std::copy(in.time.begin(), in.time.end(), V->first());
    std::copy(in.signal.begin(), in.signal.end(), Y->first());
    ElutionTrace t;
    t.scaledLag = Real(in.detectorLag.value() * 1e-6L);
    t.injectedMass = Real(in.loopVolume.value() * in.concentration.value() * 1e-6L);
    PMess pV = V->first(), pY = Y->first();
    const Integer n16 = static_cast<Integer>(n);
    ELUATION_VOLUME(&pV, in.flowRate, n16, lalls ? Real(0) : t.scaledLag);
    checkSigna(Msg::EvalStepElutionVolume);
    if (!lalls) {
        if (!(t.injectedMass.value() > 0)) throw EvaluationError(Msg::EvalInjectedMass);
        MASSEN_NORMIERUNG(&pY, t.injectedMass, n16);
        checkSigna(Msg::EvalStepNormalisation);
    }
    t.v.assign(pV, pV + n);
    t.y.assign(pY, pY + n);
    return t;
}

long lastMaximum(const std::vector<Real>& y)
{
    long imax = 0;
    for (long i = 0; i < static_cast<long>(y.size()); ++i)
        if (y[at(i)].value() >= y[at(imax)].value()) imax = i;
    return imax;
}

NoiseLevel noiseLevel(const std::vector<Real>& v, const std::vector<Real>& y, bool lightScattering, Real snFactor)
{
    NoiseLevel out;
    out.fromEnd = lightScattering;
    const long n = static_cast<long>(y.size());
    Real sum = 0;
    for (long i = 0; i < NoisePoints; ++i) sum = Real(sum.value() + y[at(i)].value());
    out.level = Real(sum.value() / NoisePoints);
    Real sq = 0;
    const long sigmaPoints = lightScattering ? NoisePoints : ConcSigmaPoints;
    for (long i = 0; i < sigmaPoints; ++i) {
        const long double d = y[at(i)].value() - out.level.value();
        sq = Real(sq.value() + d * d);
    }
    out.sigma = Real(std::sqrt(sq.value() / (sigmaPoints - 1)));
    out.threshold = Real(snFactor.value() * out.sigma.value());
    if (lightScattering) {
        Real endSum = 0;
        for (long i = n - EndPoints; i < n; ++i) endSum = Real(endSum.value() + y[at(i)].value());
        out.endLevel = Real(endSum.value() / EndPoints);
    }
    // A drifting baseline: the threshold is measured from the straight line
    // through both quiet ends of the run, so that a linear drift does not
    // move the limits.  Without drift the levels of the first points (and of
    // the last ones for light scattering) are used as they are.
    out.drift = driftLine(v, y, NoisePoints, out.threshold.value());
    if (out.drift.active) {
        out.sigma = Real(sigmaAboutLine(v, y, sigmaPoints, out.drift));
        out.threshold = Real(snFactor.value() * out.sigma.value());
        out.notes.push_back({Msg::NoteDrift, {fixed(out.drift.startLevel, 1, 6), fixed(out.drift.endLevel, 1, 6)}});
    }
    return out;
}

namespace {

// Per point whether the signal lies above the threshold on the left and on
// the right side, and the net signal above the level.
struct AboveThreshold {
    std::vector<char> left, right;
    std::vector<long double> net;
};

AboveThreshold aboveThreshold(const std::vector<Real>& v, const std::vector<Real>& y, const NoiseLevel& noise,
                              bool lalls)
{
    const long double thr = noise.threshold.value(), m = noise.level.value(), end = noise.endLevel.value();
    auto leftTest = [&](std::size_t i) {
        if (noise.drift.active) return y[i].value() - noise.at(v[i].value()) <= thr;
        return lalls ? y[i].value() <= end + thr : y[i].value() - m <= thr;
    };
    auto rightTest = [&](std::size_t i) {
        if (noise.drift.active) return y[i].value() - noise.at(v[i].value()) <= (lalls ? 2 * thr : thr);
        return lalls ? y[i].value() <= end + 2 * thr : y[i].value() - m <= thr;
    };
    AboveThreshold a;
    for (std::size_t i = 0; i < y.size(); ++i) {
        a.left.push_back(!leftTest(i));
        a.right.push_back(!rightTest(i));
        a.net.push_back(y[i].value() - noise.at(v[i].value()));
    }
    return a;
}

}  // namespace

ThresholdLimits findThresholdLimits(const std::vector<Real>& v, const std::vector<Real>& y, const NoiseLevel& noise,
                                    bool lightScattering, long imax, const std::optional<PeakLimits>& userLimits,
                                    Real peakGap)
{
    const std::size_t last = v.size() - 1;
    const AboveThreshold above = aboveThreshold(v, y, noise, lightScattering);
    ThresholdLimits out;
    LimitIndices ix;
    if (userLimits) {
        const PeakLimits& u = *userLimits;
        if (!(u.vA.value() < u.vB.value()) || u.vA.value() < v[0].value() || u.vB.value() > v[last].value())
            throw EvaluationError(Msg::EvalLimitsOutsideRun, {fixed(u.vA.value(), 1, 3), fixed(u.vB.value(), 1, 3),
                                                              fixed(v[0].value(), 1, 3), fixed(v[last].value(), 1, 3)});
        ix = userLimitIndices(v, u);
        out.vA = u.vA;
        out.vB = u.vB;
    } else {
        ix = thresholdLimits(v, above.left, above.right, imax, peakGap.value());
    }
    out.iL = ix.iL;
    out.iR = ix.iR;
    if (out.iL < 0) throw EvaluationError(Msg::EvalNoPeakStart, {fixed(v[at(imax)].value(), 1, 2)});
    if (out.iR < 0) throw EvaluationError(Msg::EvalNoPeakEnd, {fixed(v[at(imax)].value(), 1, 2)});
    if (!userLimits) {
        out.vA = v[at(out.iL)];
        out.vB = v[at(out.iR)];
    }
    if (!(out.vA.value() < out.vB.value()))
        throw EvaluationError(Msg::EvalNoRise, {fixed(noise.threshold.value(), 1, 6)});
    if (userLimits) return out;
    // A peak the search from the maximum left out is never dropped silently:
    // it may be a system peak the user wants left out, or a part of the
    // sample (set the limits to take it in).
    out.sidePeaks = sidePeaks(v, above.net, above.left, above.right, ix, peakGap.value(), RegionCount);
    for (const SidePeak& p : out.sidePeaks)
        out.notes.push_back({Msg::NoteSidePeak,
                             {fixed(p.from.value(), 1, 2) + " .. " + fixed(p.to.value(), 1, 2),
                              fixed(p.vMax.value(), 1, 2), fixed(100 * p.share, 1, 1)}});
    return out;
}

BaselineSegments baselineSegments(const std::vector<Real>& v, const std::vector<Real>& y, Real vA, Real vB,
                                  const NoiseLevel& noise)
{
    BaselineSegments s;
    const long double v1 = v.front().value(), vn = v.back().value();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const long double vi = v[i].value();
        if (v1 <= vi && vi <= vA.value()) s.left.append(v[i], y[i]);
        if (vB.value() <= vi && vi <= vn) {
            // The right segment keeps the points within 1 % of the level of
            // the run's start (of the drift line where the baseline drifts).
            const long double yi = y[i].value();
            const Real lv = noise.drift.active ? Real(noise.at(vi)) : noise.level;
            const bool outside = yi >= 1.01L * lv.value() || yi <= 0.99L * lv.value();
            s.right.append(v[i], outside ? lv : y[i]);
        }
    }
    return s;
}

Baseline baseline(const std::vector<Real>& v, const BaselineSegments& segments, Real vA, Real vB, int leftModel,
                  int rightModel, const ModelChooser& chooser)
{
    Baseline out;
    out.leftModel = leftModel;
    out.rightModel = rightModel;
    // The survey is only for the one who chooses the models; without a
    // chooser the handed-over models are fitted directly.
    if (chooser) {
        Integer nl = segments.left.n, nr = segments.right.n;
        analysis::BaselineModelSurvey(segments.left.px(), segments.left.py(), nl, 50, out.leftSurvey);
        analysis::BaselineModelSurvey(segments.right.px(), segments.right.py(), nr, 50, out.rightSurvey);
        chooser(out.leftSurvey, out.rightSurvey, out.leftModel, out.rightModel);
    }
    const long n = static_cast<long>(v.size());
    out.b.assign(v.size(), Real(0));
    try {
        const grenzen limits{v.front(), vA, vB, v.back()};
        const analysis::BaselineFits fits =
            analysis::computeBaseline(segments.left, segments.right, limits, out.leftModel, out.rightModel, v.data(), n,
                                      out.b.data());
        out.leftFit = fits.left;
        out.rightFit = fits.right;
    } catch (const analysis::BaselineError& e) {
        throw EvaluationError(e.message(0), e.message(100));
    } catch (const analysis::BridgeError& e) {
        throw EvaluationError(e.message(0), e.message(100));
    }
    return out;
}

PeakRegion peakRegion(const std::vector<Real>& v, const std::vector<Real>& y, const std::vector<Real>& b, long iL,
                      long iR)
{
    const long n = static_cast<long>(v.size());
    auto below = [&](long i) { return y[at(i)].value() - b[at(i)].value() <= 0; };
    PeakRegion out;
    out.from = out.to = -1;
    int count = 0;
    for (long i = iL; i >= 0 && out.from < 0; --i)
        if (below(i) && ++count == RegionCount) out.from = i;
    if (out.from < 0) {
        out.from = 0;
        out.notes.push_back({Msg::NoteRegionStartsAtFirst, {fixed(v.front().value(), 1, 2)}});
    }
    count = 0;
    for (long i = iR; i < n && out.to < 0; ++i)
        if (below(i) && ++count == RegionCount) out.to = i;
    if (out.to < 0) {
        out.to = n - 1;
        out.notes.push_back({Msg::NoteRegionEndsAtLast, {fixed(v.back().value(), 1, 2)}});
    }
    out.vL = v[at(out.from)];
    out.vR = v[at(out.to)];
    return out;
}

Cut cutToRegion(const std::vector<Real>& v, const std::vector<Real>& y, const std::vector<Real>& b, Real vL, Real vR)
{
    Cut c;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const long double vi = v[i].value();
        if (vL.value() <= vi && vi <= vR.value()) {
            c.v.push_back(v[i]);
            c.y.push_back(y[i]);
            c.b.push_back(b[i]);
        }
    }
    const long k = static_cast<long>(c.v.size());
    if (k < 2) throw EvaluationError(Msg::EvalRegionTooSmall);
    if (k > EvaluationCapacity) throw EvaluationError(Msg::EvalRegionTooLarge, {std::to_string(k)});
    return c;
}

std::shared_ptr<files::ResultSetWriter> stageResults(const std::string& sampleFile,
                                                     std::shared_ptr<files::ResultSetWriter> writer)
{
    try {
        return openResultSet(sampleFile, std::move(writer));
    } catch (const files::FileError& e) {
        throw EvaluationError(Msg::EvalCannotPrepare, {fileName(sampleFile), e.detail()});
    }
}

void concentrationPath(EvaluationResult& r, const EvaluationInput& in, const Cut& cut)
{
    if (!fs::exists(files::resolveExisting(in.calibrationFile)))
        throw EvaluationError(Msg::EvalCalibrationMissing, {in.calibrationFile});
    requireCalibrationLines(in.calibrationFile);
    files::ResultSetWriter& st = *r.writer;
    SliceAverages a = calibrationAverages(cut.v, cut.y, cut.b, r.vA, r.vB, in.calibrationFile,
                                          st.temporary(files::ext::ElutionVolume));
    r.Mn = a.Mn;
    r.Mw = a.Mw;
    r.Mz = a.Mz;
    r.masses = std::move(a.masses);
    r.distribution = std::move(a.distribution);
    // The chosen calibration model replaces the line's masses, distribution
    // and averages (the line gives the same numbers).
    r.v = cut.v;
    evaluateThroughSampleModel(r, st.temporary(files::ext::ElutionVolume), in.calibrationModel, in.markHouwinkA);
}

namespace {

// The light-scattering path reads the run settings and the eluogram of the
// concentration evaluation of the sample (of this batch, or one made
// before, which must then be whole; a summary that is missing only leaves
// the limits to this trace).
void checkLightScatteringInputs(const EvaluationInput& in, files::ResultSetWriter& st)
{
    if (const std::optional<std::string> set = firstMissingCompanion(in.sampleFile, {files::ext::Settings}))
        throw EvaluationError(Msg::EvalSettingsMissing, {*set});
    const std::string qzx = st.member(files::ext::ElutionVolume);
    if (!st.writes(files::ext::ElutionVolume)) {
        if (!fs::exists(qzx)) throw EvaluationError(Msg::EvalConcentrationNotEvaluated, {fileName(qzx)});
        if (const std::optional<files::ResultSetState> conc =
                firstMixedResultSet(in.sampleFile, {files::ResultSetKind::Concentration}, {files::ext::ConcResults}))
            throw EvaluationError(Msg::EvalConcentrationMixed, {MessageArg(conc->reason, conc->reasonGerman)});
    }
    try {
        showInputs(st, {files::ext::Settings, files::ext::ElutionVolume});
    } catch (const files::FileError& e) {
        throw EvaluationError(Msg::EvalFileUnreadable, {e.path(), e.detail()});
    }
}

// The distribution over the limits of the averages and the range of the
// line fit ln M(v), with notes where the range was widened or points left
// out.
void lightScatteringDistribution(EvaluationResult& r, const EvaluationInput& in, const std::string& qzy)
{
    // The summary holds the concentration limits to 0.001 ml: half a unit
    // more on each side takes in the points at the limits.
    const long double widen = r.averageSource == LimitsSource::Concentration ? 0.0005L : 0;
    Real vA = Real(r.averageFrom.value() - widen), vB = Real(r.averageTo.value() + widen), flow = in.flowRate;
    (void)r.writer->temporary(files::ext::DesmearTrace);
    (void)r.writer->temporary(files::ext::PeakLine);
    MWD_BERECHNEN(&r.Mn, &r.Mw, &r.Mz, &vA, &vB, &flow, qzy.c_str());
    checkSigna(Msg::EvalStepLallsDistribution);
    Integer points = 0, widened = 0, skipped = 0;
    MWD_FITRANGE(&r.fitFrom, &r.fitTo, &points, &widened, &skipped, qzy.c_str());
    checkSigna(Msg::EvalStepLallsFitRange);
    r.fitPoints = points;
    r.fitWidened = widened != 0;
    r.fitSkipped = skipped;
    const std::string range = fixed(r.fitFrom.value(), 1, 2) + " .. " + fixed(r.fitTo.value(), 1, 2);
    Notes notes;
    if (r.fitWidened) notes.push_back({Msg::NoteFitWidened, {range, std::to_string(points)}});
    if (r.fitSkipped > 0) notes.push_back({Msg::NoteFitSkipped, {std::to_string(r.fitSkipped), range}});
    for (const resources::Message& m : notes) {
        r.notes.push_back(m.text(0));
        r.notesGerman.push_back(m.text(100));
    }
}

}  // namespace

AverageLimits lightScatteringAverageLimits(const EvaluationInput& in, const files::ResultSetWriter& set, Real vA,
                                           Real vB)
{
    // The line ln M(v) holds over the whole concentration peak, whose
    // low-mass part scatters little: the averages are taken over the limits
    // of the concentration evaluation of the sample where it has run (the
    // one this result set holds, when it holds one), else over the limits of
    // this trace.
    AverageLimits a{vA, vB, LimitsSource::Threshold};
    if (in.userLimits) {
        a.source = LimitsSource::User;
    } else if (const std::optional<PeakLimits> c =
                   concentrationLimits(set.writes(files::ext::ConcResults) ? set.temporarySample() : in.sampleFile)) {
        a.from = c->vA;
        a.to = c->vB;
        a.source = LimitsSource::Concentration;
    }
    return a;
}

void lightScatteringPath(EvaluationResult& r, const EvaluationInput& in, const Cut& cut)
{
    files::ResultSetWriter& st = *r.writer;
    checkLightScatteringInputs(in, st);
    const std::string qzy = st.temporary(files::ext::LallsMass);
    const files::DetectorSettings& d = in.detector7;
    MessCopy c(cut);
    LALLS_BERECHNEN(c.V->first(), c.Y->first(), c.B->first(), static_cast<Integer>(cut.v.size()), in.flowRate,
                    r.scaledLag, r.injectedMass, r.vA, r.vB, &r.integral, qzy.c_str(), d.G0, d.attenuation,
                    d.refractiveIndex, d.dndc, d.A2, d.angle, d.sigmaL);
    checkSigna(Msg::EvalStepLallsMasses);
    const AverageLimits limits = lightScatteringAverageLimits(in, st, r.vA, r.vB);
    r.averageFrom = limits.from;
    r.averageTo = limits.to;
    r.averageSource = limits.source;
    lightScatteringDistribution(r, in, qzy);
}

void requirePositiveAverages(const EvaluationResult& r)
{
    for (const Real* avg : {&r.Mn, &r.Mw, &r.Mz})
        if (!(avg->value() > 0) || !std::isfinite(avg->value())) throw EvaluationError(Msg::EvalNoPositiveAverages);
}

}  // namespace elvano::evaluation

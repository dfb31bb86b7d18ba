/*
 * Runs one evaluation from raw trace to result files. The steps hand each other a volume and
 * signal trace, then the threshold limits, a baseline and the cut peak region, and an
 * EvaluationResult collects what they give. That result also carries the shared writer of the
 * result set: the run puts its library output there as temporaries, and saveResults() later adds
 * the summary files and may commit. So evaluate() has to succeed before saveResults() is called on
 * its result. Failures inside the run leave evaluate() as EvaluationError, whatever their first
 * type.
 */
#include "evaluation/core/evaluation.h"

#include <algorithm>
#include <cmath>
#include <stdlib.h>
#include <system_error>

#include "analysis/core/baseline.h"
#include "evaluation/core/curveevaluation.h"
#include "evaluation/core/evaluationsteps.h"
#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/fileio.h"
#include "files/core/keyvalue.h"
#include "files/core/mmdfile.h"
#include "files/core/textfile.h"
#include "libs/svxsigna/svxsigna.h"
#include "types/scitext.h"

namespace elvano::evaluation {

namespace {

std::string fixed(long double v, int width, int decimals) { return svx::formatFixed(v, width, decimals); }

// Puts one space between the parts and none at the ends; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts)
{
    std::string s;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) s += ' ';
        s += parts[i];
    }
    return s;
}

// Both languages are appended in the same pass, which keeps notes and notesGerman aligned index by
// index.
void addNotes(EvaluationResult& r, const Notes& notes)
{
    for (const resources::Message& m : notes) {
        r.notes.push_back(m.text(0));
        r.notesGerman.push_back(m.text(100));
    }
}

// The result record with the parameters of the input.
EvaluationResult resultOf(const EvaluationInput& in)
{
    EvaluationResult r;
    r.detector = in.detector;
    r.sampleFile = in.sampleFile;
    r.calibrationFile = in.calibrationFile;
    r.detector7 = in.detector7;
    r.loopVolume = in.loopVolume;
    r.concentration = in.concentration;
    r.flowRate = in.flowRate;
    r.detectorLag = in.detectorLag;
    r.snFactor = in.snFactor;
    // These are only the models handed over; run() replaces them with the ones the baseline was
    // really fitted with.
    r.leftModel = in.leftModel;
    r.rightModel = in.rightModel;
    return r;
}

// The steps of evaluationsteps.h in their order; the result collects what
// each gives.
EvaluationResult run(const EvaluationInput& in, const ModelChooser& chooser,
                     std::shared_ptr<files::ResultSetWriter> writer)
{
    const bool lalls = in.detector == Detector::LightScattering;
    // Must come first: the later steps index the trace without checking. It ensures equal lengths
    // of time and signal and enough points for the noise averages.
    checkInput(in);
    EvaluationResult r = resultOf(in);
    const ElutionTrace t = elutionTrace(in);
    r.scaledLag = t.scaledLag;
    r.injectedMass = t.injectedMass;
    // Of equal maxima the last one counts: heights 1, 3, 3, 2 give index 2. The threshold search
    // starts from this point.
    const long imax = lastMaximum(t.y);
    r.vMax = t.v[static_cast<std::size_t>(imax)];

    const NoiseLevel noise = noiseLevel(t.v, t.y, lalls, in.snFactor);
    r.noiseLevel = noise.level;
    r.endLevel = noise.endLevel;
    r.sigma = noise.sigma;
    r.threshold = noise.threshold;
    r.drift = noise.drift;
    addNotes(r, noise.notes);

    // User limits replace the search and become vA and vB exactly as typed; otherwise both are
    // volumes of trace points. In either case iL and iR are valid indices afterwards, since a
    // missing start or end throws.
    ThresholdLimits limits = findThresholdLimits(t.v, t.y, noise, lalls, imax, in.userLimits, in.peakGap);
    r.vA = limits.vA;
    r.vB = limits.vB;
    r.sidePeaks = std::move(limits.sidePeaks);
    addNotes(r, limits.notes);

    // The segments outside vA and vB feed the fit, but the baseline is evaluated at every point of
    // t.v, so base.b has the same indices as the trace. A chooser may change the models, hence
    // they are read back from base.
    Baseline base =
        baseline(t.v, baselineSegments(t.v, t.y, r.vA, r.vB, noise), r.vA, r.vB, r.leftModel, r.rightModel, chooser);
    r.leftModel = base.leftModel;
    r.rightModel = base.rightModel;
    r.leftSurvey = base.leftSurvey;
    r.rightSurvey = base.rightSurvey;
    r.leftFit = base.leftFit;
    r.rightFit = base.rightFit;

    // Searches outwards from iL and iR for points at or below the baseline, so the region can
    // reach beyond vA and vB. If too few are found on a side, the end of the trace is taken and a
    // note says so.
    const PeakRegion region = peakRegion(t.v, t.y, base.b, limits.iL, limits.iR);
    r.vL = region.vL;
    r.vR = region.vR;
    addNotes(r, region.notes);
    Cut cut = cutToRegion(t.v, t.y, base.b, r.vL, r.vR);

    // Both paths dereference r.writer, so the set has to be open before either starts. Opening it
    // only here means that a trace refused by the earlier steps stages nothing.
    r.writer = stageResults(in.sampleFile, std::move(writer));
    if (!lalls) {
        concentrationPath(r, in, cut);
        // The light-scattering path sets these three itself, because it may take its limits from
        // the sample's concentration evaluation.
        r.averageFrom = r.vA;
        r.averageTo = r.vB;
        r.averageSource = in.userLimits ? LimitsSource::User : LimitsSource::Threshold;
    } else {
        lightScatteringPath(r, in, cut);
    }
    // Zero, negative, infinite or NaN averages end the run here, so pdMw() and pdMz() of a
    // returned result never divide by zero.
    requirePositiveAverages(r);
    // The cut can be moved from only now, since both paths read it.
    r.v = std::move(cut.v);
    r.y = std::move(cut.y);
    r.b = std::move(cut.b);
    return r;
}

}  // namespace

SliceAverages calibrationAverages(const std::vector<Real>& v, const std::vector<Real>& signal,
                                  const std::vector<Real>& baseline, Real vA, Real vB,
                                  const std::string& calibrationFile, const std::string& qzxFile)
{
    const long k = static_cast<long>(v.size());
    // The lengths are compared before the copies below, which write into arrays of fixed capacity
    // and do not check it themselves.
    if (signal.size() != v.size() || baseline.size() != v.size())
        throw EvaluationError(resources::Msg::EvalRegionLengths);
    if (k > EvaluationCapacity) throw EvaluationError(resources::Msg::EvalRegionTooLarge, {std::to_string(k)});
    auto V = std::make_unique<Mess>(), Y = std::make_unique<Mess>(), B = std::make_unique<Mess>();
    auto M = std::make_unique<Mess>(), W = std::make_unique<Mess>();
    std::copy(v.begin(), v.end(), V->first());
    std::copy(signal.begin(), signal.end(), Y->first());
    std::copy(baseline.begin(), baseline.end(), B->first());
    PMess qV = V->first(), qY = Y->first(), qB = B->first(), pM = M->first(), pW = W->first();
    SliceAverages a;
    // The injected mass, flow rate and lag are not used by the calibration
    // path.
    E_V_BERECHNEN(&qV, &qY, &qB, &pM, &pW, static_cast<Integer>(k), Real(0), Real(0), Real(0), vA, vB, &a.Mn, &a.Mw,
                  &a.Mz, calibrationFile.c_str(), qzxFile.c_str());
    // Library failures are not reported by the call itself but fetched here, so this has to stand
    // before the outputs are read.
    checkSigna(resources::Msg::EvalStepCalibrationPath);
    a.masses.assign(pM, pM + k);
    a.distribution.assign(pW, pW + k);
    // The distribution starts at the second point. Element 0 is set to zero rather than dropped,
    // so that masses[i] and distribution[i] belong to the same slice.
    a.distribution[0] = Real(0);
    return a;
}

// The calibration file is left empty. A concentration run is refused without one, so the caller
// has to fill it in before evaluate().
EvaluationInput inputFromSample(const std::string& sampleFile, Detector detector)
{
    EvaluationInput in;
    in.detector = detector;
    in.sampleFile = sampleFile;
    Trace t = loadTrace(sampleFile, detector);
    in.time.assign(t.time->first(), t.time->first() + t.n);
    in.signal.assign(t.signal->first(), t.signal->first() + t.n);
    const std::string set = files::existingCompanion(sampleFile, files::ext::Settings);
    const files::ConcentrationSettings c = files::readConcentrationSettings(set);
    in.loopVolume = c.loopVolume;
    in.concentration = c.concentration;
    in.flowRate = c.flowRate;
    in.detectorLag = c.detectorLag;
    in.snFactor = Real(1.5L);
    if (detector == Detector::LightScattering) in.detector7 = files::readDetectorSettings(set);
    return in;
}

EvaluationResult evaluate(const EvaluationInput& input, const ModelChooser& chooser,
                          std::shared_ptr<files::ResultSetWriter> writer)
{
    try {
        return run(input, chooser, std::move(writer));
    } catch (const EvaluationError&) {
        // Passed on unchanged to keep its message in both languages; the general handler below
        // would reduce it to the one text of what().
        throw;
    } catch (const svx::RealRangeError&) {
        throw EvaluationError(resources::Msg::EvalOutOfRange);
    } catch (const std::exception& e) {
        throw EvaluationError(e.what());
    }
}

// ---------------------------------------------------------------------------
// Result files.

EvaluationInput inputWithLimits(const EvaluationInput& input, const EvaluationResult& shown,
                                const std::string& startText, const std::string& endText)
{
    // Only the order and form of the limits are checked here. Whether they lie within the run is
    // found out when the returned input is evaluated.
    EvaluationInput in = input;
    try {
        in.userLimits = parsePeakLimits(startText + "," + endText);
    } catch (const std::invalid_argument&) {
        throw EvaluationError(resources::Msg::EvalLimitsNotNumbers, {startText, endText});
    }
    // Taking over the models shown lets the evaluation be repeated without a chooser and still use
    // the same baseline types.
    in.leftModel = shown.leftModel;
    in.rightModel = shown.rightModel;
    return in;
}

std::string limitsUsedText(const EvaluationResult& r, int languageOffset)
{
    const std::string range = fixed(r.averageFrom.value(), 1, 2) + " .. " + fixed(r.averageTo.value(), 1, 2) + " ml";
    // The threshold text is the default, so its case below has nothing to set.
    resources::Msg id = resources::Msg::LimitsThreshold;
    switch (r.averageSource) {
    case LimitsSource::Concentration: id = resources::Msg::LimitsConcentration; break;
    case LimitsSource::User: id = resources::Msg::LimitsUser; break;
    case LimitsSource::Threshold: break;
    }
    return resources::Message{id, {range}}.text(languageOffset);
}

// Starts at index 1 because element 0 of the distribution is unused; with no masses or a single
// one the list is empty. A mass of 100000 is stored as about 11.513, and the absolute value makes
// logarithms of masses below 1 positive too.
std::vector<MMD> distributionRecords(const EvaluationResult& r)
{
    std::vector<MMD> out;
    for (long i = 1; i < static_cast<long>(r.masses.size()); ++i)
        out.push_back(MMD{Real(std::fabs(std::log(r.masses[i].value()))), r.distribution[i]});
    return out;
}

// Both detectors give six lines, and from the third on they hold the same things: factor, limits
// and models, left fit, right fit, averages. Only the first two differ: calibration file and
// parameters, or parameters and detector settings.
std::vector<std::string> resultSummaryLines(const EvaluationResult& r)
{
    const bool lalls = r.detector == Detector::LightScattering;
    auto coefficients = [](const analysis::ModelFit& f) {
        std::vector<std::string> parts;
        for (const Real& c : resultCoefficients(f)) parts.push_back(fixed(c.value(), 5, 3));
        return joined(parts);
    };
    std::vector<std::string> lines;
    // The scaled lag (litres), the injected mass (grams) and the detector
    // settings are small numbers (1e-4, 2e-4, an A2 of 1e-4): with three
    // decimals they would all read back as 0 and the report would print
    // zeros, so they are written as scientific real text like the flow rate.
    const std::string parameters = joined({svx::formatSci(r.scaledLag), svx::formatSci(r.flowRate),
                                           svx::formatSci(r.injectedMass), fixed(r.loopVolume.value(), 5, 3)});
    if (!lalls) {
        lines.push_back(r.calibrationFile);
        lines.push_back(parameters);
    } else {
        lines.push_back(parameters);
        const files::DetectorSettings& d = r.detector7;
        std::vector<std::string> parts;
        for (const Real& v : {d.G0, d.attenuation, d.refractiveIndex, d.dndc, d.A2, d.angle, d.sigmaL})
            parts.push_back(svx::formatSci(v));
        lines.push_back(joined(parts));
    }
    lines.push_back(
        joined({lalls ? svx::formatSci(r.snFactor) : fixed(r.snFactor.value(), 5, 3), fixed(r.vA.value(), 5, 3),
                fixed(r.vB.value(), 5, 3), std::to_string(r.leftModel), std::to_string(r.rightModel)}));
    lines.push_back(coefficients(r.leftFit));
    lines.push_back(coefficients(r.rightFit));
    // The averages are written as whole numbers, but the two ratios come from the unrounded
    // values. With light scattering the integral stands before the ratios, which moves them from
    // fields 4 and 5 to 5 and 6.
    std::vector<std::string> last = {fixed(r.Mn.value(), 9, 0), fixed(r.Mw.value(), 9, 0), fixed(r.Mz.value(), 9, 0)};
    if (lalls) last.push_back(fixed(r.integral.value(), 9, 0));
    last.push_back(fixed(r.pdMw(), 3, 2));
    last.push_back(fixed(r.pdMz(), 3, 2));
    lines.push_back(joined(last));
    return lines;
}

void saveResults(const EvaluationResult& r, bool commit)
{
    if (!r.writer) throw files::FileError(files::FileErrorKind::Write, r.sampleFile, "the evaluation has no results");
    const bool lalls = r.detector == Detector::LightScattering;
    files::ResultSetWriter& st = *r.writer;
    // Everything is written as temporaries beside the targets and renamed
    // into place together, so that a failed write changes nothing there.
    if (!lalls) {
        files::writeFileAtomically(st.temporary(files::ext::Eluogram), std::string_view{});
        files::writeMmdFile(st.temporary(files::ext::Distribution), distributionRecords(r));
        files::writeTextLines(st.temporary(files::ext::ConcResults), resultSummaryLines(r));
        // The values the summary has no field for go into its companion; the
        // settings other features keep there stay: the temporary is the
        // companion as it is (or empty) with these keys updated.
        files::updateKeyValuesFrom(st.member(files::ext::ConcResultExtras), st.temporary(files::ext::ConcResultExtras),
                                   resultExtras(r));
        // The set is added only after all its files are written; a write that throws leaves before
        // this and before the commit.
        st.addSet(files::ResultSetKind::Concentration);
    } else {
        files::writeTextLines(st.temporary(files::ext::LallsResults), resultSummaryLines(r));
        st.addSet(files::ResultSetKind::LightScattering, {files::ext::ElutionVolume});
    }
    // A batch passes false, so that both evaluations of a sample can share one writer and be
    // committed together.
    if (commit) st.commit();
}

// Removes every leading routine name, not just the first: "E_V_BERECHNEN: MWD_FITRANGE: no points"
// becomes "no points". A front such as "Error: " stays, because its lower-case letters stop the
// scan before the colon.
std::string withoutRoutineName(std::string_view text)
{
    // A routine name: capitals, digits and underscores followed by ": ".
    for (;;) {
        std::size_t i = 0;
        while (i < text.size() &&
               ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9') || text[i] == '_'))
            ++i;
        // The length test comes before the two character tests and keeps them inside the text. It
        // also keeps a text that is nothing but a name and ": ", so the message never becomes
        // empty by stripping.
        if (i == 0 || i + 2 >= text.size() || text[i] != ':' || text[i + 1] != ' ') break;
        text.remove_prefix(i + 2);
    }
    return std::string(text);
}

}  // namespace elvano::evaluation

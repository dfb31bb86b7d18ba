#include "evaluation/core/evaluation.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "analysis/core/baseline.h"
#include "evaluation/core/curveevaluation.h"
#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/fileio.h"
#include "files/core/keyvalue.h"
#include "files/core/mmdfile.h"
#include "types/scitext.h"
#include "libs/svxsigna/svxsigna.h"
#include "files/core/textfile.h"

namespace elvano::evaluation {

namespace fs = std::filesystem;

namespace {

// The noise level is taken from the first 50 points of the trace, the end
// level of the light-scattering trace from its last 21.
constexpr long NoisePoints = 50;
constexpr long ConcSigmaPoints = 30;
constexpr long EndPoints = 21;
// The fifth point with a non-positive net signal outside a limit bounds the
// peak region.
constexpr int RegionCount = 5;
// SVXSIGNA stages its ".qzx" and ".qzy" output in a buffer of 1000 records.
constexpr long EvaluationCapacity = 1000;

std::string fixed(long double v, int width, int decimals) { return svx::formatFixed(v, width, decimals); }

std::string joined(const std::vector<std::string>& parts)
{
    std::string s;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) s += ' ';
        s += parts[i];
    }
    return s;
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// Throws EvaluationError with the text of the last SVXSIGNA failure, told
// without the name of the routine that reports it.
void checkSigna(const char* step)
{
    if (SVXSIGNA_LASTERROR() == 0) return;
    const std::string detail = withoutRoutineName(SVXSIGNA_LASTERRORTEXT());
    throw EvaluationError(std::string("The ") + step + " failed: " + detail,
                          std::string("Die Auswertungsbibliothek meldet einen Fehler: ") + detail);
}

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
    throw EvaluationError("The calibration file " + path + " holds " + std::to_string(lines) +
                              (lines == 1 ? " line" : " lines") +
                              "; a calibration needs at least two standards.\n"
                              "Choose another calibration file in the parameter dialog, or make one in the "
                              "calibration window.",
                          "Die Kalibrierdatei " + path + " enthält " + std::to_string(lines) +
                              (lines == 1 ? " Zeile" : " Zeilen") +
                              "; eine Kalibrierung braucht mindestens zwei Standards.\n"
                              "Wählen Sie im Parameterdialog eine andere Kalibrierdatei, oder erstellen Sie eine im "
                              "Kalibrierfenster.");
}

// A working copy of the trace in the Mess arrays the library calls take.
struct Work {
    std::unique_ptr<Mess> V = std::make_unique<Mess>();
    std::unique_ptr<Mess> Y = std::make_unique<Mess>();
    std::unique_ptr<Mess> B = std::make_unique<Mess>();
    long n = 0;
};

EvaluationResult run(const EvaluationInput& in, const ModelChooser& chooser,
                     std::shared_ptr<files::ResultSetWriter> writer)
{
    const bool lalls = in.detector == Detector::LightScattering;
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
    r.leftModel = in.leftModel;
    r.rightModel = in.rightModel;

    if (in.time.size() != in.signal.size()) throw EvaluationError("The time and signal arrays differ in length.",
                                                                 "Zeit- und Signaldaten sind verschieden lang.");
    const long n0 = static_cast<long>(in.time.size());
    if (n0 > MessCapacity) throw EvaluationError("The trace holds more than 5000 points.",
                                                     "Das Signal hat mehr als 5000 Punkte.");
    const long needed = lalls ? NoisePoints + EndPoints : NoisePoints;
    if (n0 < needed)
        throw EvaluationError("The trace holds only " + std::to_string(n0) + " points; the noise level needs at least " +
                                  std::to_string(needed) + ".",
                              "Das Signal hat nur " + std::to_string(n0) + " Punkte; das Rauschniveau braucht mindestens " +
                                  std::to_string(needed) + ".");
    if (!(in.flowRate.value() > 0)) throw EvaluationError("The flow rate must be greater than 0.",
                                                           "Der Durchfluß muß größer als 0 sein.");
    if (in.snFactor.value() <= 0) throw EvaluationError("The signal/noise factor must be greater than 0.",
                                                               "Der Signal/Rausch-Faktor muß größer als 0 sein.");
    if (!lalls && in.calibrationFile.empty()) throw EvaluationError("No calibration file has been chosen.",
                                                                   "Es ist keine Kalibrierdatei gewählt worden !");

    // 1. Elution volume and normalisation.
    Work w;
    w.n = n0;
    for (long i = 1; i <= n0; ++i) {
        (*w.V)[i] = in.time[i - 1];
        (*w.Y)[i] = in.signal[i - 1];
    }
    r.scaledLag = Real(in.detectorLag.value() * 1e-6L);
    r.injectedMass = Real(in.loopVolume.value() * in.concentration.value() * 1e-6L);
    PMess pV = w.V->first(), pY = w.Y->first(), pB = w.B->first();
    const Integer n16 = static_cast<Integer>(n0);
    ELUATION_VOLUME(&pV, in.flowRate, n16, lalls ? Real(0) : r.scaledLag);
    checkSigna("conversion to elution volume");
    if (!lalls) {
        if (!(r.injectedMass.value() > 0))
            throw EvaluationError("The injected mass (loop volume times concentration) must be greater than 0.",
                                  "Die injizierte Masse (Loop Volumen mal Konzentration) muß größer als 0 sein.");
        MASSEN_NORMIERUNG(&pY, r.injectedMass, n16);
        checkSigna("normalisation to the injected mass");
    }
    Mess& V = *w.V;
    Mess& Y = *w.Y;
    Mess& B = *w.B;
    const long n = n0;

    // 2. The last maximum.
    long imax = 1;
    for (long i = 1; i <= n; ++i)
        if (Y[i].value() >= Y[imax].value()) imax = i;
    r.vMax = V[imax];

    // 3. Noise level and threshold.
    Real sum = 0;
    for (long i = 1; i <= NoisePoints; ++i) sum = Real(sum.value() + Y[i].value());
    const Real m = Real(sum.value() / NoisePoints);
    r.noiseLevel = m;
    Real sq = 0;
    const long sigmaPoints = lalls ? NoisePoints : ConcSigmaPoints;
    for (long i = 1; i <= sigmaPoints; ++i) {
        const long double d = Y[i].value() - m.value();
        sq = Real(sq.value() + d * d);
    }
    r.sigma = Real(std::sqrt(sq.value() / (sigmaPoints - 1)));
    r.threshold = Real(in.snFactor.value() * r.sigma.value());
    if (lalls) {
        Real endSum = 0;
        for (long i = n - (EndPoints - 1); i <= n; ++i) endSum = Real(endSum.value() + Y[i].value());
        r.endLevel = Real(endSum.value() / EndPoints);
    }
    const std::vector<Real> vv(V.first(), V.first() + n), yy(Y.first(), Y.first() + n);
    // A drifting baseline: the threshold is measured from the straight line
    // through both quiet ends of the run, so that a linear drift does not
    // move the limits.  Without drift the levels of the first points (and of
    // the last ones for light scattering) are used as they are.
    r.drift = driftLine(vv, yy, NoisePoints, r.threshold.value());
    if (r.drift.active) {
        r.sigma = Real(sigmaAboutLine(vv, yy, sigmaPoints, r.drift));
        r.threshold = Real(in.snFactor.value() * r.sigma.value());
        r.notes.push_back("The baseline drifts from " + fixed(r.drift.startLevel, 1, 6) + " at the start to " +
                          fixed(r.drift.endLevel, 1, 6) +
                          " at the end of the run; the threshold is measured from the straight line through "
                          "both ends.");
        r.notesGerman.push_back("Die Grundlinie driftet von " + fixed(r.drift.startLevel, 1, 6) + " am Anfang bis " +
                                fixed(r.drift.endLevel, 1, 6) +
                                " am Ende des Laufs; die Schwelle wird von der Geraden durch beide Enden gemessen.");
    }
    const long double thr = r.threshold.value();

    // 4. Threshold limits.
    auto level = [&](long i) {
        return r.drift.active ? r.drift.at(V[i].value()) : lalls ? r.endLevel.value() : m.value();
    };
    auto leftTest = [&](long i) {
        if (r.drift.active) return Y[i].value() - level(i) <= thr;
        return lalls ? Y[i].value() <= r.endLevel.value() + thr : Y[i].value() - m.value() <= thr;
    };
    auto rightTest = [&](long i) {
        if (r.drift.active) return Y[i].value() - level(i) <= (lalls ? 2 * thr : thr);
        return lalls ? Y[i].value() <= r.endLevel.value() + 2 * thr : Y[i].value() - m.value() <= thr;
    };
    std::vector<char> aboveLeft(static_cast<std::size_t>(n)), aboveRight(static_cast<std::size_t>(n));
    std::vector<long double> net(static_cast<std::size_t>(n));
    for (long i = 1; i <= n; ++i) {
        aboveLeft[static_cast<std::size_t>(i - 1)] = !leftTest(i);
        aboveRight[static_cast<std::size_t>(i - 1)] = !rightTest(i);
        net[static_cast<std::size_t>(i - 1)] = Y[i].value() - level(i);
    }
    long iL = 0, iR = 0;
    if (in.userLimits) {
        const PeakLimits& u = *in.userLimits;
        if (!(u.vA.value() < u.vB.value()) || u.vA.value() < V[1].value() || u.vB.value() > V[n].value())
            throw EvaluationError("The peak limits " + fixed(u.vA.value(), 1, 3) + " .. " + fixed(u.vB.value(), 1, 3) +
                                      " ml must lie within the run (" + fixed(V[1].value(), 1, 3) + " .. " +
                                      fixed(V[n].value(), 1, 3) + " ml), the start before the end.",
                                  "Die Peakgrenzen " + fixed(u.vA.value(), 1, 3) + " .. " + fixed(u.vB.value(), 1, 3) +
                                      " ml müssen im Lauf liegen (" + fixed(V[1].value(), 1, 3) + " .. " +
                                      fixed(V[n].value(), 1, 3) + " ml), der Anfang vor dem Ende.");
        const LimitIndices ix = userLimitIndices(vv, u);
        iL = ix.iL + 1;
        iR = ix.iR + 1;
        r.vA = u.vA;
        r.vB = u.vB;
    } else {
        const LimitIndices ix = thresholdLimits(vv, aboveLeft, aboveRight, imax - 1, in.peakGap.value());
        iL = ix.iL + 1;
        iR = ix.iR + 1;
    }
    if (iL == 0)
        throw EvaluationError("The signal does not fall to the threshold on the left side of the peak maximum at " +
                                  fixed(V[imax].value(), 1, 2) +
                                  " ml: the peak has no clear start.  Measure a longer baseline before the peak.",
                              "Das Signal fällt links vom Peakmaximum bei " + fixed(V[imax].value(), 1, 2) +
                                  " ml nicht bis zur Schwelle: der Peak hat keinen klaren Anfang.  Messen Sie eine "
                                  "längere Grundlinie vor dem Peak.");
    if (iR == 0)
        throw EvaluationError("The signal does not fall to the threshold on the right side of the peak maximum at " +
                                  fixed(V[imax].value(), 1, 2) +
                                  " ml: the peak has no clear end.  Measure a longer baseline after the peak.",
                              "Das Signal fällt rechts vom Peakmaximum bei " + fixed(V[imax].value(), 1, 2) +
                                  " ml nicht bis zur Schwelle: der Peak hat kein klares Ende.  Messen Sie eine "
                                  "längere Grundlinie nach dem Peak.");
    if (!in.userLimits) {
        r.vA = V[iL];
        r.vB = V[iR];
    }
    if (!(r.vA.value() < r.vB.value()))
        throw EvaluationError("The peak does not rise above the threshold (" + fixed(thr, 1, 6) +
                                  "): there are no peak limits.  Choose a smaller signal/noise factor.",
                              "Der Peak steigt nicht über die Schwelle (" + fixed(thr, 1, 6) +
                                  "): es gibt keine Peakgrenzen.  Wählen Sie einen kleineren Signal/Rausch-Faktor.");
    if (!in.userLimits) {
        // A peak the search from the maximum left out is never dropped
        // silently: it may be a system peak the user wants left out, or a
        // part of the sample (set the limits to take it in).
        r.sidePeaks = sidePeaks(vv, net, aboveLeft, aboveRight, LimitIndices{iL - 1, iR - 1}, in.peakGap.value(),
                                RegionCount);
        for (const SidePeak& p : r.sidePeaks) {
            const std::string range = fixed(p.from.value(), 1, 2) + " .. " + fixed(p.to.value(), 1, 2);
            const std::string share = fixed(100 * p.share, 1, 1);
            r.notes.push_back("A further peak lies beyond the peak limits at " + range + " ml (maximum at " +
                              fixed(p.vMax.value(), 1, 2) + " ml), " + share +
                              " % of the whole area; it is not evaluated.  Set the peak limits to include it.");
            r.notesGerman.push_back("Ein weiterer Peak liegt außerhalb der Peakgrenzen bei " + range +
                                    " ml (Maximum bei " + fixed(p.vMax.value(), 1, 2) + " ml), " + share +
                                    " % der ganzen Fläche; er wird nicht ausgewertet.  Setzen Sie die Peakgrenzen "
                                    "so, dass er eingeschlossen ist.");
        }
    }

    // 5. Baseline segments (all bounds inclusive).
    analysis::Segment left, right;
    const long double v1 = V[1].value(), vn = V[n].value();
    for (long i = 1; i <= n; ++i) {
        const long double v = V[i].value();
        if (v1 <= v && v <= r.vA.value()) left.append(V[i], Y[i]);
        if (r.vB.value() <= v && v <= vn) {
            // The right segment keeps the points within 1 % of the level of
            // the run's start (of the drift line where the baseline drifts).
            const long double y = Y[i].value();
            const Real lv = r.drift.active ? Real(level(i)) : m;
            const bool outside = y >= 1.01L * lv.value() || y <= 0.99L * lv.value();
            right.append(V[i], outside ? lv : Y[i]);
        }
    }

    // 6. Baseline: survey of both segments with 50 classes, the choice of
    // the models, the models over their ranges and the bridge under the peak.
    // The survey is only for the one who chooses the models; without a
    // chooser the handed-over models are fitted directly.
    if (chooser) {
        Integer nl = left.n, nr = right.n;
        analysis::BaselineModelSurvey(left.px(), left.py(), nl, 50, r.leftSurvey);
        analysis::BaselineModelSurvey(right.px(), right.py(), nr, 50, r.rightSurvey);
        chooser(r.leftSurvey, r.rightSurvey, r.leftModel, r.rightModel);
    }
    try {
        const grenzen limits{V[1], r.vA, r.vB, V[n]};
        const analysis::BaselineFits fits =
            analysis::computeBaseline(left, right, limits, r.leftModel, r.rightModel, pV, n, pB);
        r.leftFit = fits.left;
        r.rightFit = fits.right;
    } catch (const analysis::BaselineError& e) {
        throw EvaluationError(e.message(0), e.message(100));
    } catch (const analysis::BridgeError& e) {
        throw EvaluationError(e.message(0), e.message(100));
    }

    // 7. Peak region.
    long iL5 = 0, iR5 = 0;
    int count = 0;
    for (long i = iL; i >= 1 && iL5 == 0; --i)
        if (Y[i].value() - B[i].value() <= 0 && ++count == RegionCount) iL5 = i;
    if (iL5 == 0) {
        iL5 = 1;
        r.notes.push_back("Left of the peak start fewer than five points lie on or below the baseline; the peak "
                          "region starts at the first point of the trace (" +
                          fixed(V[1].value(), 1, 2) + " ml).");
        r.notesGerman.push_back("Links vom Peakanfang liegen weniger als fünf Punkte auf oder unter der Grundlinie; "
                                "der Peakbereich beginnt beim ersten Punkt des Signals (" +
                                fixed(V[1].value(), 1, 2) + " ml).");
    }
    count = 0;
    for (long i = iR; i <= n && iR5 == 0; ++i)
        if (Y[i].value() - B[i].value() <= 0 && ++count == RegionCount) iR5 = i;
    if (iR5 == 0) {
        iR5 = n;
        r.notes.push_back("Right of the peak end fewer than five points lie on or below the baseline; the peak "
                          "region ends at the last point of the trace (" +
                          fixed(V[n].value(), 1, 2) + " ml).");
        r.notesGerman.push_back("Rechts vom Peakende liegen weniger als fünf Punkte auf oder unter der Grundlinie; "
                                "der Peakbereich endet beim letzten Punkt des Signals (" +
                                fixed(V[n].value(), 1, 2) + " ml).");
    }
    r.vL = V[iL5];
    r.vR = V[iR5];

    // 8. Cut to the peak region.
    auto cV = std::make_unique<Mess>();
    auto cY = std::make_unique<Mess>();
    auto cB = std::make_unique<Mess>();
    long k = 0;
    for (long i = 1; i <= n; ++i) {
        const long double v = V[i].value();
        if (r.vL.value() <= v && v <= r.vR.value()) {
            ++k;
            (*cV)[k] = V[i];
            (*cY)[k] = Y[i];
            (*cB)[k] = B[i];
        }
    }
    if (k < 2)
        throw EvaluationError("The peak region holds fewer than two points.",
                              "Der Peakbereich enthält weniger als zwei Punkte.");
    if (k > EvaluationCapacity)
        throw EvaluationError("The peak region holds " + std::to_string(k) +
                                  " points; the evaluation takes at most 1000.",
                              "Der Peakbereich enthält " + std::to_string(k) +
                                  " Punkte; die Auswertung nimmt höchstens 1000.");
    const Integer k16 = static_cast<Integer>(k);
    PMess qV = cV->first(), qY = cY->first(), qB = cB->first();

    // 10. Evaluation.
    try {
        r.writer = writer ? std::move(writer) : std::make_shared<files::ResultSetWriter>(in.sampleFile, nullptr);
    } catch (const files::FileError& e) {
        throw EvaluationError("The result files of " + fileName(in.sampleFile) + " cannot be prepared: " + e.detail() +
                                  ".",
                              "Die Ergebnisdateien von " + fileName(in.sampleFile) +
                                  " können nicht vorbereitet werden: " + e.detail() + ".");
    }
    files::ResultSetWriter& st = *r.writer;
    if (!lalls) {
        if (!fs::exists(files::resolveExisting(in.calibrationFile)))
            throw EvaluationError("The calibration file " + in.calibrationFile + " does not exist.",
                                  "Die Kalibrierdatei " + in.calibrationFile + " existiert nicht.");
        requireCalibrationLines(in.calibrationFile);
        SliceAverages a = calibrationAverages(std::vector<Real>(qV, qV + k), std::vector<Real>(qY, qY + k),
                                              std::vector<Real>(qB, qB + k), r.vA, r.vB, in.calibrationFile,
                                              st.temporary(files::ext::ElutionVolume));
        r.Mn = a.Mn;
        r.Mw = a.Mw;
        r.Mz = a.Mz;
        r.masses = std::move(a.masses);
        r.distribution = std::move(a.distribution);
        // The chosen calibration model replaces the line's masses,
        // distribution and averages (the line gives the same numbers).
        r.v.assign(qV, qV + k);
        evaluateThroughSampleModel(r, st.temporary(files::ext::ElutionVolume), in.calibrationModel, in.markHouwinkA);
    } else {
        const std::string set = files::existingCompanion(in.sampleFile, files::ext::Settings);
        if (!fs::exists(set))
            throw EvaluationError("The run settings file " + set + " does not exist.",
                                  "Die Einstellungsdatei " + set + " existiert nicht.");
        const std::string qzx = st.member(files::ext::ElutionVolume);
        if (!st.writes(files::ext::ElutionVolume) && !fs::exists(qzx))
            throw EvaluationError("The concentration signal of this sample has not been evaluated yet (" +
                                      fileName(qzx) + " is missing); evaluate it first.",
                                  "Sie haben für dieses Sample noch kein Konzentrationssignal berechnet (" +
                                      fileName(qzx) + " fehlt) !");
        if (!st.writes(files::ext::ElutionVolume)) {
            // The members this path reads must come from one run; a summary
            // that is missing only leaves the limits to this trace.
            const files::ResultSetState conc = files::checkResultSet(in.sampleFile, files::ResultSetKind::Concentration);
            const bool onlySummaryMissing =
                conc.differing.empty() && conc.missing == std::vector<std::string>{std::string(files::ext::ConcResults)};
            if (!conc.whole() && !onlySummaryMissing)
                throw EvaluationError("The results of the concentration evaluation of this sample do not come from "
                                      "one evaluation (" + conc.reason + "); evaluate the concentration signal again.",
                                      "Die Ergebnisse der Konzentrationsauswertung dieses Samples stammen nicht aus "
                                      "einer Auswertung (" + conc.reasonGerman +
                                          "); berechnen Sie das Konzentrationssignal neu.");
        }
        try {
            st.showInput(files::ext::Settings);
            st.showInput(files::ext::ElutionVolume);
        } catch (const files::FileError& e) {
            throw EvaluationError("The file " + e.path() + " cannot be read: " + e.detail() + ".",
                                  "Die Datei " + e.path() + " kann nicht gelesen werden: " + e.detail() + ".");
        }
        const std::string qzy = st.temporary(files::ext::LallsMass);
        const files::DetectorSettings& d = in.detector7;
        LALLS_BERECHNEN(qV, qY, qB, k16, in.flowRate, r.scaledLag, r.injectedMass, r.vA, r.vB, &r.integral,
                        qzy.c_str(), d.G0, d.attenuation, d.refractiveIndex, d.dndc, d.A2, d.angle, d.sigmaL);
        checkSigna("light-scattering molar mass calculation");
        // The line ln M(v) holds over the whole concentration peak, whose
        // low-mass part scatters little: the averages are taken over the
        // limits of the concentration evaluation of the sample where it has
        // run (the one this result set holds, when it holds one), else over
        // the limits of this trace.
        r.averageFrom = r.vA;
        r.averageTo = r.vB;
        if (in.userLimits) {
            r.averageSource = LimitsSource::User;
        } else if (const std::optional<PeakLimits> c = concentrationLimits(
                       st.writes(files::ext::ConcResults) ? st.temporarySample() : in.sampleFile)) {
            r.averageFrom = c->vA;
            r.averageTo = c->vB;
            r.averageSource = LimitsSource::Concentration;
        }
        // The summary holds the concentration limits to 0.001 ml: half a
        // unit more on each side takes in the points at the limits.
        const long double widen = r.averageSource == LimitsSource::Concentration ? 0.0005L : 0;
        Real vA = Real(r.averageFrom.value() - widen), vB = Real(r.averageTo.value() + widen), flow = in.flowRate;
        (void)st.temporary(files::ext::DesmearTrace);
        (void)st.temporary(files::ext::PeakLine);
        MWD_BERECHNEN(&r.Mn, &r.Mw, &r.Mz, &vA, &vB, &flow, qzy.c_str());
        checkSigna("light-scattering distribution");
        Integer points = 0, widened = 0, skipped = 0;
        MWD_FITRANGE(&r.fitFrom, &r.fitTo, &points, &widened, &skipped, qzy.c_str());
        checkSigna("light-scattering fit range");
        r.fitPoints = points;
        r.fitWidened = widened != 0;
        r.fitSkipped = skipped;
        const std::string range = fixed(r.fitFrom.value(), 1, 2) + " .. " + fixed(r.fitTo.value(), 1, 2);
        if (r.fitWidened) {
            r.notes.push_back("Fewer than three points lie between the light-scattering and the concentration "
                              "maximum; the line ln M(v) is fitted over " +
                              range + " ml (" + std::to_string(points) + " points) around both maxima.");
            r.notesGerman.push_back("Zwischen dem Lichtstreu- und dem Konzentrationsmaximum liegen weniger als drei "
                                    "Punkte; die Gerade ln M(v) wird über " +
                                    range + " ml (" + std::to_string(points) + " Punkte) um beide Maxima gelegt.");
        }
        if (r.fitSkipped > 0) {
            r.notes.push_back(std::to_string(r.fitSkipped) + " point(s) of the fit range " + range +
                              " ml have no molar mass (a signal not above 0) and are left out of the line fit.");
            r.notesGerman.push_back(std::to_string(r.fitSkipped) + " Punkt(e) des Fitbereichs " + range +
                                    " ml haben keine Molmasse (ein Signal nicht über 0) und gehen nicht in die "
                                    "Geradenanpassung ein.");
        }
    }
    if (!lalls) {
        r.averageFrom = r.vA;
        r.averageTo = r.vB;
        r.averageSource = in.userLimits ? LimitsSource::User : LimitsSource::Threshold;
    }
    for (const Real* avg : {&r.Mn, &r.Mw, &r.Mz})
        if (!(avg->value() > 0) || !std::isfinite(avg->value()))
            throw EvaluationError("The evaluation gives no positive molar mass averages.",
                                  "Die Auswertung ergibt keine positiven Molmassenmittelwerte.");
    r.v.assign(qV, qV + k);
    r.y.assign(qY, qY + k);
    r.b.assign(qB, qB + k);
    return r;
}

}  // namespace

SliceAverages calibrationAverages(const std::vector<Real>& v, const std::vector<Real>& signal,
                                  const std::vector<Real>& baseline, Real vA, Real vB,
                                  const std::string& calibrationFile, const std::string& qzxFile)
{
    const long k = static_cast<long>(v.size());
    if (signal.size() != v.size() || baseline.size() != v.size())
        throw EvaluationError("The volume, signal and baseline arrays differ in length.",
                              "Volumen, Signal und Grundlinie sind verschieden lang.");
    if (k > EvaluationCapacity)
        throw EvaluationError("The peak region holds " + std::to_string(k) +
                                  " points; the evaluation takes at most 1000.",
                              "Der Peakbereich enthält " + std::to_string(k) +
                                  " Punkte; die Auswertung nimmt höchstens 1000.");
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
    checkSigna("calibration-path evaluation");
    a.masses.assign(pM, pM + k);
    a.distribution.assign(pW, pW + k);
    a.distribution[0] = Real(0);
    return a;
}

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
        throw;
    } catch (const svx::RealRangeError&) {
        throw EvaluationError("A value of the evaluation lies outside the range of numbers that can be stored.",
                              "Ein Wert der Auswertung liegt außerhalb des darstellbaren Zahlenbereichs.");
    } catch (const std::exception& e) {
        throw EvaluationError(e.what());
    }
}

// ---------------------------------------------------------------------------
// Result files.

EvaluationInput inputWithLimits(const EvaluationInput& input, const EvaluationResult& shown,
                                const std::string& startText, const std::string& endText)
{
    EvaluationInput in = input;
    try {
        in.userLimits = parsePeakLimits(startText + "," + endText);
    } catch (const std::invalid_argument&) {
        throw EvaluationError("The peak limits \"" + startText + "\" and \"" + endText +
                                  "\" are not two volumes in ml with the start before the end.",
                              "Die Peakgrenzen \"" + startText + "\" und \"" + endText +
                                  "\" sind keine zwei Volumina in ml mit dem Anfang vor dem Ende.");
    }
    in.leftModel = shown.leftModel;
    in.rightModel = shown.rightModel;
    return in;
}

std::string limitsUsedText(const EvaluationResult& r, int languageOffset)
{
    const bool german = languageOffset == 100;
    const std::string range = fixed(r.averageFrom.value(), 1, 2) + " .. " + fixed(r.averageTo.value(), 1, 2) + " ml";
    switch (r.averageSource) {
    case LimitsSource::Concentration:
        return german ? "Mittelwerte über die Peakgrenzen der Konzentrationsauswertung, " + range
                      : "averages over the peak limits of the concentration evaluation, " + range;
    case LimitsSource::User:
        return german ? "Mittelwerte über die gesetzten Peakgrenzen, " + range
                      : "averages over the peak limits set, " + range;
    case LimitsSource::Threshold:
        break;
    }
    return german ? "Mittelwerte über die Peakgrenzen dieses Signals, " + range
                  : "averages over the peak limits of this signal, " + range;
}

std::vector<MMD> distributionRecords(const EvaluationResult& r)
{
    std::vector<MMD> out;
    for (long i = 1; i < static_cast<long>(r.masses.size()); ++i)
        out.push_back(MMD{Real(std::fabs(std::log(r.masses[i].value()))), r.distribution[i]});
    return out;
}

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
    lines.push_back(joined({lalls ? svx::formatSci(r.snFactor) : fixed(r.snFactor.value(), 5, 3),
                            fixed(r.vA.value(), 5, 3), fixed(r.vB.value(), 5, 3), std::to_string(r.leftModel),
                            std::to_string(r.rightModel)}));
    lines.push_back(coefficients(r.leftFit));
    lines.push_back(coefficients(r.rightFit));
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
        // settings other features keep there stay.  The temporary starts as
        // a copy of the companion (or empty), so that nothing looks for it
        // in the folder again.
        const std::string extras = st.temporary(files::ext::ConcResultExtras);
        const std::string current = st.member(files::ext::ConcResultExtras);
        const std::vector<std::uint8_t> kept =
            fs::exists(current) ? files::readWholeFile(current, files::MaxTextBytes) : std::vector<std::uint8_t>{};
        files::writeFileAtomically(extras, kept.data(), kept.size());
        files::updateKeyValues(extras, resultExtras(r));
        st.addSet(files::ResultSetKind::Concentration);
    } else {
        files::writeTextLines(st.temporary(files::ext::LallsResults), resultSummaryLines(r));
        st.addSet(files::ResultSetKind::LightScattering, {files::ext::ElutionVolume});
    }
    if (commit) st.commit();
}

std::string withoutRoutineName(std::string_view text)
{
    // A routine name: capitals, digits and underscores followed by ": ".
    for (;;) {
        std::size_t i = 0;
        while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9') || text[i] == '_'))
            ++i;
        if (i == 0 || i + 2 >= text.size() || text[i] != ':' || text[i + 1] != ' ') break;
        text.remove_prefix(i + 2);
    }
    return std::string(text);
}

}  // namespace elvano::evaluation

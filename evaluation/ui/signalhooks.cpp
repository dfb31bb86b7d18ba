/*
 * Turns the run data of a signal window into an EvaluationInput and passes it to runEluogram on
 * that window's frame. Both handlers start from common(), which fills what the two detectors
 * share, and then add their own parameters. Only the concentration handler passes on a calibration
 * file.
 */
#include "evaluation/ui/signalhooks.h"

#include <QSettings>

#include "evaluation/ui/eluogramwindow.h"
#include "signals/ui/signalwindow.h"

namespace elvano::evaluation::ui {

namespace {

using elvano::evaluation::Detector;
using elvano::evaluation::EvaluationInput;

EvaluationInput common(Detector d, const QString& file, const Real* t, const Real* y, Integer n, Integer left,
                       Integer right, Real factor)
{
    EvaluationInput in;
    in.detector = d;
    in.sampleFile = file.toStdString();
    // Both arrays must hold at least n values; they are copied, so the input does not point into
    // the caller's data.
    in.time.assign(t, t + n);
    in.signal.assign(y, y + n);
    in.leftModel = left;
    in.rightModel = right;
    in.snFactor = factor;
    // A dip below the threshold shorter than this (ml) does not end the peak.
    bool ok = false;
    const double gap = QSettings().value(QStringLiteral("peakGap"), 0.1).toDouble(&ok);
    // With no setting stored the gap is 0.1 ml. Text that is no number, or a value such as -1 or
    // 150, leaves in.peakGap as it was initialised.
    if (ok && gap >= 0 && gap <= 100) in.peakGap = Real(gap);
    return in;
}

}  // namespace

// The handlers capture nothing and work only on the window and run they are given.
void installEluogramCommands()
{
    signals::ui::SignalWindow::setConcentrationEvaluation(
        [](signals::ui::SignalWindow& w, const signals::ui::ConcentrationRun& r) {
            EvaluationInput in = common(Detector::Concentration, r.fileName, r.times, r.signal, r.n, r.leftBaseline,
                                        r.rightBaseline, r.noiseFactor);
            in.loopVolume = r.parameters.loopVolume;
            in.concentration = r.parameters.concentration;
            in.flowRate = r.parameters.flowRate;
            in.detectorLag = r.parameters.detectorLag;
            in.calibrationFile = r.calibrationFile.toStdString();
            runEluogram(w.frame(), in);
        });
    signals::ui::SignalWindow::setLallsEvaluation([](signals::ui::SignalWindow& w, const signals::ui::LallsRun& r) {
        EvaluationInput in = common(Detector::LightScattering, r.fileName, r.times, r.signal, r.n, r.leftBaseline,
                                    r.rightBaseline, r.noiseFactor);
        const signals::ui::LallsParameters& p = r.parameters;
        in.loopVolume = p.loopVolume;
        in.concentration = p.concentration;
        in.flowRate = p.flowRate;
        in.detectorLag = p.detectorLag;
        // These values are matched by position, not by name, so their order must stay.
        in.detector7 = {p.G0, p.attenuation, p.refractiveIndex, p.dndc, p.A2, p.angle, p.sigmaL};
        runEluogram(w.frame(), in);
    });
}

}  // namespace elvano::evaluation::ui

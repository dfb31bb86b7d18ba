// The "HMM - Extrapolation" window: the measured distribution of a sample
// (blue) and its band-broadening-corrected distribution with the
// low-molar-mass tail (red), over lg M.
#pragma once

#include <QString>
#include <string>

#include "chart/ui/datawindow.h"
#include "extrapolation/core/hmmextrapolation.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::extrapolation::ui {

class HmmWindow : public chart::ui::DataWindow {
    Q_OBJECT
public:
    HmmWindow(platform::ui::FrameWindow* frame, const QString& sample, const QString& calibration, HmmResult result,
              int languageOffset);

    const HmmResult& result() const { return r_; }
    Integer measuredSeries() const { return series1_; }
    Integer combinedSeries() const { return series2_; }
    QString helpTopic() const override { return QStringLiteral("extrapolation"); }

    // The chart points of both curves (chart coordinates), as drawn.
    std::vector<std::pair<long double, long double>> measuredPoints() const;
    std::vector<std::pair<long double, long double>> combinedPoints(bool forPrint) const;

protected:
    // Smoothing, the zoom selection and the merge work on the measured
    // distribution (v, f), placed like the measured curve.
    std::pair<Real, Real> toChart(Real v, Real f) const override;
    long double fromChartX(long double chartX) const override;
    long double zoomSpanFactor() const override { return 1.0L; }
    void addMainCurvePoints(chart::Diagram& d, Integer series) override;
    void addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen) override;
    void adjustPrintRequest(chart::ui::PrintRequest& request) override;
    void activated() override;

private:
    QString sample_, calibration_;
    HmmResult r_;
    int language_;
    Integer series1_ = 0, series2_ = 0;
};

// Shows the results dialog of an extrapolation.
void showExtrapolationResults(QWidget* owner, const HmmResult& r, int languageOffset);

// When the calibration has a stored spreading of the column set: a message
// with the sigma of the desmearing beside it, a warning when they differ by
// more than a third.
void showSpreadingComparison(QWidget* owner, const std::string& sample, const std::string& calibration,
                             long double desmearSigma, int languageOffset);

// The frame command: the raw-data file, the test for its ".qzx" and ".qzy",
// the calibration file, then the window (or a message when the evaluation
// fails).  Returns the window, or null.
HmmWindow* hmmExtrapolationCommand(platform::ui::FrameWindow* frame, int languageOffset);

}  // namespace elvano::extrapolation::ui

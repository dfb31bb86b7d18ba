// The eluogram windows: the concentration eluogram ("Eluogram") and the
// light-scattering eluogram ("Lalls Signal "), opened by Start Calculation of
// the signal windows.  runEluogram() runs the evaluation with its dialogs
// ("Select Baseline Type", the results dialog), saves the result files and
// opens the window, which then only displays, exports and prints.
#pragma once

#include <optional>
#include <vector>

#include "chart/ui/datawindow.h"
#include "evaluation/core/broadening.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/core/scaling.h"
#include "platform/ui/dialog.h"
#include "resources/core/commandregister.h"

namespace elvano::evaluation::ui {

// File, Export Results (CSV, JSON): the results table, the distribution and
// the slice table of the window's evaluation (resultexport.h), and the
// analysis report as a PDF page (reportpdf.h).
constexpr int CmExportResults = resources::number(resources::Command::ExportResults);

class EluogramWindow : public chart::ui::DataWindow {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("evaluation"); }
    EluogramWindow(platform::ui::FrameWindow* frame, evaluation::EvaluationResult result);

    const evaluation::EvaluationResult& result() const { return r_; }
    const evaluation::EluogramScaling& scaling() const { return s_; }
    Integer baselineSeries() const { return baselineSeries_; }
    // The name of the last ASCII export (kept in the field of the
    // calibration file name).
    const std::string& fileNameField() const { return fileNameField_; }

    static QString titleFor(evaluation::Detector detector);

    // The input the shown result was evaluated from; Set Markers (717) then
    // asks for the peak limits and evaluates again over them.
    void setInput(evaluation::EvaluationInput input) { input_ = std::move(input); }
    const std::optional<evaluation::EvaluationInput>& input() const { return input_; }
    // Evaluates again over the peak limits typed as texts (ml), saves the
    // result files, shows the new result and its results dialog.  A failure
    // is reported in a message box and keeps the shown result; returns
    // whether the new result is shown.
    bool evaluateWithLimits(const QString& start, const QString& end);
    // The pixel column of the line at peak limit 0 (vA) or 1 (vB), while
    // dragged where it is dragged to; nothing when it lies off the chart.
    // A line is dragged with the left mouse button; on release the
    // evaluation runs again over the limits where the lines stand.
    std::optional<int> limitColumn(int which) const;
    Real shownLimit(int which) const;

protected:
    void addMainCurvePoints(chart::Diagram& d, Integer series) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen) override;
    void activated() override;

private:
    void build();
    void addBaselinePoints(chart::Diagram& d, Integer series);
    void exportColumns();
    void askLimits();
    void exportResults();

    evaluation::EvaluationResult r_;
    evaluation::EluogramScaling s_;
    std::vector<Real> xs_, ys_, bs_;  // chart points of signal and baseline
    Integer baselineSeries_ = 0;
    int dragged_ = -1;  // the limit line being dragged
    Real dragTo_;
    std::string fileNameField_;
    std::optional<evaluation::EvaluationInput> input_;
};

// The dialog 136 / 236 that asks for the peak limits (ml).
class PeakLimitsDialog : public platform::ui::Dialog {
public:
    PeakLimitsDialog(QWidget* parent, int languageOffset, Real vA, Real vB);
    QString start() const { return start_; }
    QString end() const { return end_; }

protected:
    void setupWindow() override;
    bool canClose() override;

private:
    Real vA_, vB_;
    QString start_, end_;
};

// Shows the notes of a result in message boxes and its results dialog.
void presentResult(EluogramWindow* window, int languageOffset);

// The results dialog 133 / 233 (concentration) or 134 / 234 (light
// scattering), showing the results of an evaluation.
class ResultsDialog : public platform::ui::Dialog {
public:
    // With a band-broadening correction the dialog is 3750 / 3850, which
    // shows the corrected averages beside the measured ones.
    ResultsDialog(QWidget* parent, int languageOffset, const evaluation::EvaluationResult& result,
                  const evaluation::BroadeningCorrection* corrected = nullptr);

protected:
    void setupWindow() override;

private:
    const evaluation::EvaluationResult& r_;
    const evaluation::BroadeningCorrection* corrected_;
};

// Runs the evaluation of input as Start Calculation does and opens its
// window as a child of frame.  A failed evaluation is reported in a message
// box and gives nullptr (no result file is written).
EluogramWindow* runEluogram(platform::ui::FrameWindow* frame, const evaluation::EvaluationInput& input);

}  // namespace elvano::evaluation::ui

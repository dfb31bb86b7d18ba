// The eluogram windows: the concentration eluogram ("Eluogram") and the
// light-scattering eluogram ("Lalls Signal "), opened by Start Calculation of
// the signal windows.  runEluogram() runs the evaluation with its dialogs
// ("Select Baseline Type", the results dialog), saves the result files and
// opens the window, which then only displays, exports and prints.
#pragma once

#include <vector>

#include "datawindow.h"
#include "dialog.h"
#include "evaluation.h"
#include "scaling.h"

namespace evaluation {

// File, Export Results (CSV, JSON): the results table, the distribution and
// the slice table of the window's evaluation (resultexport.h), and the
// analysis report as a PDF page (reportpdf.h).
constexpr int CmExportResults = 10014;

class EluogramWindow : public chart::DataWindow {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("evaluation"); }
    EluogramWindow(platform::FrameWindow* frame, svx::eval::EvaluationResult result);

    const svx::eval::EvaluationResult& result() const { return r_; }
    const svx::eval::EluogramScaling& scaling() const { return s_; }
    Integer baselineSeries() const { return baselineSeries_; }
    // The name of the last ASCII export (kept in the field of the
    // calibration file name).
    const std::string& fileNameField() const { return fileNameField_; }

    static QString titleFor(svx::eval::Detector detector);

protected:
    void addMainCurvePoints(chart::Diagram& d, Integer series) override;
    void addPrintCurves(chart::PrintDiagram& d, const QPen& printerPen) override;
    void activated() override;

private:
    void addBaselinePoints(chart::Diagram& d, Integer series);
    void exportColumns();
    void exportResults();

    svx::eval::EvaluationResult r_;
    svx::eval::EluogramScaling s_;
    std::vector<Real> xs_, ys_, bs_;  // chart points of signal and baseline
    Integer baselineSeries_ = 0;
    std::string fileNameField_;
};

// The results dialog 133 / 233 (concentration) or 134 / 234 (light
// scattering), showing the results of an evaluation.
class ResultsDialog : public platform::Dialog {
public:
    ResultsDialog(QWidget* parent, int languageOffset, const svx::eval::EvaluationResult& result);

protected:
    void setupWindow() override;

private:
    const svx::eval::EvaluationResult& r_;
};

// Runs the evaluation of input as Start Calculation does and opens its
// window as a child of frame.  A failed evaluation is reported in a message
// box and gives nullptr (no result file is written).
EluogramWindow* runEluogram(platform::FrameWindow* frame, const svx::eval::EvaluationInput& input);

}  // namespace evaluation

// The calibration window: the points of one calibration file as a curve of
// elution volume against lg Mp (a blue line, and red crosses for the
// standards), with the fits, the universal calibration, the smoothing and
// the saving of the points.  Opened by "&Show Calibration Function..."
// (command 108 of the frame).
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "calibration/core/calibrationcurve.h"
#include "chart/ui/datawindow.h"
#include "platform/ui/dialog.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::calibration::ui {

// Command numbers of the calibration window.
enum CalibrationCommand : int {
    CmLinearFit = resources::number(resources::Command::LinearFit),
    CmSave = resources::number(resources::Command::Save),
    CmSaveAs = resources::number(resources::Command::SaveAs),
    CmTransformation = resources::number(resources::Command::Transformation),
    CmPolynomialFit = resources::number(resources::Command::PolynomialFit),
    CmSplineFit = resources::number(resources::Command::SplineFit),
    CmSmoothing = resources::number(resources::Command::Smoothing),
    CmLeastSquaresFit = resources::number(resources::Command::LeastSquaresFit),
};

// Where the window writes its progress and fit readout (the frame's status
// strip).
using StatusSink = std::function<void(const QString&)>;

// The transformation dialog: the four Staudinger-Mark-Houwink constants.
// OK converts them; a field that is not a number, or constants the
// universal calibration cannot use, keep the dialog open with a message.
class TransformationDialog : public platform::ui::Dialog {
public:
    using Texts = std::array<QString, 4>;  // K std, a std, K sample, a sample
    TransformationDialog(QWidget* parent, int languageOffset, const Texts& transfer);
    const MarkHouwink& constants() const { return constants_; }
    Texts texts() const;

protected:
    void setupWindow() override;
    bool canClose() override;
    void onCommand(int id) override;

private:
    Texts transfer_;
    MarkHouwink constants_;
};

// The degree of the least-squares polynomial (2..7, preset 3).
class PolynomialDegreeDialog : public platform::ui::Dialog {
public:
    PolynomialDegreeDialog(QWidget* parent, int languageOffset, int degree);
    int degree() const { return degree_; }

protected:
    void setupWindow() override;
    bool canClose() override;
    void onCommand(int id) override;

private:
    int degree_;
};

class ResidualChart;

class CalibrationWindow : public chart::ui::DataWindow {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("calibration"); }
    // path: the calibration file the window shows and saves to; curve: its
    // points (n >= 1) as readCalibrationCurve gives them.
    CalibrationWindow(platform::ui::FrameWindow* frame, const QString& path, const CalibrationCurve& curve,
                      StatusSink status = {});
    ~CalibrationWindow() override;

    const QString& fileName() const { return fileName_; }
    const CalibrationCurve& curve() const { return *curve_; }
    const CalibrationScaling& scaling() const { return scaling_; }
    Integer crossSeries() const { return crossSeries_; }
    bool smoothed() const { return smoothed_; }
    // The quality of the last fit as shown in the status strip ("" before
    // the first fit).
    const QString& fitQualityText() const { return qualityText_; }
    // The constants last entered in the transformation dialog (the texts of
    // its four fields).
    const TransformationDialog::Texts& transformationTexts() const { return transfer_; }

    // The residual chart under the curve (visible after a fit) and the
    // calibration model of the last fit ("" before one, and after smoothing).
    const ResidualChart* residualChart() const { return residuals_; }
    const std::string& fittedModel() const { return fittedModel_; }

    // The commands.
    void fit(FitKind kind, int degree = 3);
    void leastSquaresFit();
    void transformation();
    bool save();
    bool saveAs();
    void smoothing();

    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;

    // Number of calibration windows open.
    static int openCount();

protected:
    void addMainCurvePoints(chart::Diagram& d, Integer series) override;
    void addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen) override;
    void activated() override;
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // While open: the fits of the Calibration menu.
    unsigned standingOffers() const override;

private:
    bool closed_ = false;
    void installCommands();
    void updateMenu();
    void showStatus(const QString& text);
    bool writeTo(const QString& path);
    void addCurvePoints(chart::Diagram& d, Integer series) const;

    QString fileName_;
    std::unique_ptr<CalibrationCurve> curve_;
    CalibrationScaling scaling_;
    StatusSink status_;
    Integer crossSeries_ = 0;
    bool smoothed_ = false;
    QString qualityText_;
    TransformationDialog::Texts transfer_;
    ResidualChart* residuals_ = nullptr;
    std::string fittedModel_;
    int degree_ = 3;
    void layoutCharts();
};

// Command 108: asks for a calibration file, checks its format and opens a
// calibration window on it.  Returns the window, or null when the user
// cancelled or the file could not be used (the user has been told).
CalibrationWindow* showCalibrationFunction(platform::ui::FrameWindow* frame, StatusSink status = {});
// Opens a calibration window on path after the format check; null (and a
// message) for a file that fails the check, cannot be read or holds no
// points.
CalibrationWindow* openCalibrationWindow(platform::ui::FrameWindow* frame, const QString& path, StatusSink status = {});

// The file dialog of the calibration files (open or save).
platform::ui::FileDialogRequest calibrationFileRequest(QWidget* owner, bool save);

}  // namespace elvano::calibration::ui

// Calibration from standard runs in the program (dialog 161/261, command
// 10013 of the frame): the runs with their Mp (prefilled from the sample
// names), the apexes found, the doubtful standards flagged and excludable,
// the points with the fitted curve and their residuals, and the ".kal"
// written on request.
//
// The fit shown is standardFit() (calibration/core/standardfit.h).
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "calibration/core/calibrationcurve.h"
#include "calibration/core/standardfit.h"
#include "evaluation/core/standardruns.h"
#include "platform/ui/dialog.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::calibration::ui {

constexpr int CmdStandardCalibration = 10013;

// Points and fitted curve above, residuals below.
class StandardFitPlot : public QWidget {
public:
    explicit StandardFitPlot(QWidget* parent = nullptr);
    void setFit(const StandardFit* fit);  // nullptr: nothing to show
    QSize sizeHint() const override { return {460, 260}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<StandardFit> fit_;
};

class StandardsDialog : public platform::ui::Dialog {
public:
    StandardsDialog(QWidget* owner, std::vector<evaluation::StandardRun> runs, int languageOffset);

    const std::vector<evaluation::StandardRun>& runs() const { return runs_; }
    // The fit of the runs in use (empty when none could be made).
    const std::optional<StandardFit>& currentFit() const { return fit_; }
    // The file written by the OK button, or empty.
    const QString& written() const { return written_; }

protected:
    void setupWindow() override;
    void onCommand(int id) override;
    void onNotify(int id, platform::ui::Notify code) override;
    bool canClose() override;

private:
    bool locate();  // reads the search fields and finds the apexes again
    void refreshList();
    void refreshSelection();
    void refreshFit();
    int selected() const;

    std::vector<evaluation::StandardRun> runs_;
    std::optional<StandardFit> fit_;
    StandardFitPlot* plot_;
    QString written_;
};

// The command: a file dialog for one run of the folder, then the dialog.
void runStandardCalibrationCommand(QWidget* owner);
void installStandardCalibrationCommand(platform::ui::FrameWindow& frame);

}  // namespace elvano::calibration::ui

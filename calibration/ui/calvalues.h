// The calibration values dialog: the table of up to 16 narrow standards
// (calibration/core/calibrationvalues.h) and the command that saves them.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "calibration/core/calibrationvalues.h"
#include "platform/ui/dialog.h"
#include "types/svxtypes.h"

namespace elvano::calibration::ui {

class CalibrationValuesDialog : public platform::ui::Dialog {
public:
    CalibrationValuesDialog(QWidget* parent, int languageOffset);
    const CalibrationValues& values() const { return values_; }

protected:
    bool canClose() override;
    void onCommand(int id) override;

private:
    CalibrationValues values_;
};

// The whole command: dialog, save dialog, file.  Returns the path written,
// or empty when the user cancelled or the file could not be written (the
// user has been told).
QString newCalibrationFile(QWidget* owner, int languageOffset);

}  // namespace elvano::calibration::ui

// The calibration values dialog and the calibration file it writes: up to 16
// narrow standards, each a peak molar mass Mp in g/mol and an elution volume
// v in ml; every row with v > 0 becomes a line "v lgMp" of scientific real
// texts.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "platform/ui/dialog.h"
#include "types/svxtypes.h"

namespace elvano::calibration::ui {

constexpr int CalibrationRows = 16;

struct CalibrationValues {
    std::array<Real, CalibrationRows> volume{};  // ml
    std::array<Real, CalibrationRows> mass{};    // g/mol
};

// The lines of the file for these values (CR LF ends), in row order.
QByteArray calibrationFileText(const CalibrationValues& values);

// Writes the file whole; on failure the old file is kept and the reason is
// returned.  A calibration model saved for the old points (`calibration.model`
// of the ".kalx" beside it) is removed; other settings there stay.
std::optional<QString> writeCalibrationValues(const QString& path, const CalibrationValues& values);

// The path with its extension replaced by ".kal" (added when it has none).
QString withKalExtension(const QString& path);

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

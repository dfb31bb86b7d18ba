// The calibration values of the narrow standards and the calibration file
// they make: up to 16 standards, each a peak molar mass Mp in g/mol and an
// elution volume v in ml; every row with v > 0 becomes a line "v lgMp" of
// scientific real texts.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "types/svxtypes.h"

namespace elvano::calibration {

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

}  // namespace elvano::calibration

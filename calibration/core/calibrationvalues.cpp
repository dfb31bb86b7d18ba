/*
 * Turns the table of standards into calibration lines, either as text in memory or as a file on
 * disk. Both ways go through the same row conversion and the same Dialog layout, so they select
 * the same points. Writing reports failure as a returned text for the two exception types it
 * catches, and an empty optional means success.
 */
#include "calibration/core/calibrationvalues.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"

namespace elvano::calibration {

namespace {
std::vector<files::CalibrationPoint> pointsOf(const CalibrationValues& values)
{
    return files::calibrationPointsFromRows(values.volume, values.mass);
}
}  // namespace

QByteArray calibrationFileText(const CalibrationValues& values)
{
    QByteArray out;
    for (const auto& p : pointsOf(values)) {
        out += QByteArray::fromStdString(files::calibrationLine(p, files::CalibrationLayout::Dialog));
        out += "\r\n";
    }
    return out;
}

std::optional<QString> writeCalibrationValues(const QString& path, const CalibrationValues& values)
{
    try {
        files::writeCalibrationFile(path.toStdString(), pointsOf(values), files::CalibrationLayout::Dialog);
        // New standards replace a fitted curve: a model the calibration
        // window saved for the old points no longer describes them.
        const std::string kalx = files::companionPath(path.toStdString(), files::ext::CalibrationExtras);
        // Reached only once the points are written, so a failed write keeps the saved model; the
        // extras file is touched only if it holds one.
        if (files::readKeyValue(kalx, "calibration.model"))
            files::updateKeyValues(kalx, {{"calibration.model", std::nullopt}});
    } catch (const files::FileError& e) {
        return QString::fromStdString(e.detail());
    } catch (const std::domain_error& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

QString withKalExtension(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // Only the last extension goes: "a.b.txt" becomes "a.b.kal". A leading dot does not count as
    // one.
    const QString stem = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(stem + QStringLiteral(".kal"));
}

}  // namespace elvano::calibration

/*
 * Fits a straight line to standards and reports how far each one lies from it, and gathers
 * standard runs from a folder. The residuals are read back from the sampled grid of the fit by
 * linear interpolation, not from the slope and intercept.
 */
#include "calibration/core/standardfit.h"

#include <QDir>
#include <QFileInfo>

#include "files/core/family.h"
#include "files/core/instrumentimport.h"
#include "platform/core/language.h"

namespace elvano::calibration {

using elvano::evaluation::StandardRun;

long double fittedAt(const FitResult& fit, long double x)
{
    const CalibrationCurve& c = fit.curve;
    if (c.n < 1) return 0;
    // Left of the grid the first segment is extended: with (10.0, 5.0) and (10.2, 4.9), x = 9.8
    // gives 5.1.
    if (c.n == 1 || x <= c.X[1].value()) {
        if (c.n == 1) return c.Y[1].value();
        const long double s = (c.Y[2].value() - c.Y[1].value()) / (c.X[2].value() - c.X[1].value());
        return c.Y[1].value() + s * (x - c.X[1].value());
    }
    // The last segment also serves any x beyond the grid, where w exceeds 1 and extends the line.
    // Inside, x = 10.05 on the segment above gives w = 0.25 and 4.975.
    for (Integer i = 2; i <= c.n; ++i)
        if (x <= c.X[i].value() || i == c.n) {
            const long double x0 = c.X[i - 1].value(), x1 = c.X[i].value();
            const long double w = x1 > x0 ? (x - x0) / (x1 - x0) : 0;
            return c.Y[i - 1].value() + w * (c.Y[i].value() - c.Y[i - 1].value());
        }
    return c.Y[c.n].value();
}

StandardFit standardFit(const std::vector<files::CalibrationPoint>& points)
{
    StandardFit f;
    f.fit = fitCurve(curveFromFilePoints(points), FitKind::Linear);
    // Walks the points in file order, so the three lists share the index of the input.
    for (const auto& p : points) {
        f.volumes.push_back(p.volume.value());
        f.lgMp.push_back(p.lgMp.value());
        f.residuals.push_back(p.lgMp.value() - fittedAt(f.fit, p.volume.value()));
    }
    return f;
}

std::vector<StandardRun> standardRunsInFolder(const QString& anyFile, QStringList* refused)
{
    const QDir dir = QFileInfo(anyFile).absoluteDir();
    std::vector<StandardRun> runs;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const std::string path = dir.filePath(name).toStdString();
        if (!files::isInstrumentSource(path) && !files::hasExtension(path, files::ext::RawData)) continue;
        try {
            StandardRun r = evaluation::readStandardRun(path);
            // Without a molar mass a run cannot serve as a standard yet; it stays in the list, but
            // excluded.
            if (!r.mp) r.excluded = true;
            runs.push_back(std::move(r));
        } catch (const files::InstrumentImportError& e) {
            // One unreadable file adds a line to refused, if the caller passed a list, and the
            // loop goes on with the next.
            if (refused) *refused << QString::fromStdString(files::instrumentImportLine(e, platform::languageOffset()));
        } catch (const std::exception& e) {
            if (refused) *refused << QString::fromStdString(e.what());
        }
    }
    return runs;
}

}  // namespace elvano::calibration

// The fit of the narrow standards' points for the standards dialog, made
// by the calibration window's own fit code (fitCurve) with each point's
// residual, and the standard runs of a folder.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "calibration/core/calibrationcurve.h"
#include "evaluation/core/standardruns.h"

namespace elvano::calibration {

// The fit of the points and each point's residual lg Mp - fit(v).
struct StandardFit {
    FitResult fit;
    std::vector<long double> volumes, lgMp, residuals;  // in the points' order
};
// Throws FitRefused (fewer than two points, ...).
StandardFit standardFit(const std::vector<files::CalibrationPoint>& points);
// The fitted curve at x, linear between the points of its grid.
long double fittedAt(const FitResult& fit, long double x);

// The runs of every instrument export and raw-data file in the folder of
// `anyFile`; runs whose name gives no Mp start left out.  Runs that cannot
// be read are named in `refused`.
std::vector<evaluation::StandardRun> standardRunsInFolder(const QString& anyFile, QStringList* refused);

}  // namespace elvano::calibration

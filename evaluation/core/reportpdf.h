// The analysis report as a PDF page beside the text report: the
// chromatogram with its baseline and limits, the distribution on a lg M
// axis, the calibration curve and the results table.
#pragma once

#include <QRectF>
#include <array>
#include <string>
#include <vector>

#include "evaluation/core/evaluation.h"
#include "evaluation/core/resultexport.h"
#include "files/core/calibrationfile.h"

class QPainter;

namespace elvano::evaluation {

// Paints the page into the rectangle (any device: PDF, image, printer).
// Returns the boxes of the three panels (chromatogram, distribution,
// calibration).
// cal: the calibration points (may be empty: the panel says so).
std::array<QRectF, 3> paintAnalysisReport(QPainter& p, const QRectF& page, const evaluation::EvaluationResult& r,
                                          const evaluation::ResultRecord& record,
                                          const std::vector<files::CalibrationPoint>& cal, int languageOffset);

// Writes the page as a one-page A4 PDF, whole (a failed write leaves the old
// file).  The calibration points are read from the result's calibration
// file when it can be read.  Throws files::FileError.
void writeAnalysisPdf(const std::string& path, const evaluation::EvaluationResult& r,
                      const evaluation::ResultRecord& record, int languageOffset);

}  // namespace elvano::evaluation

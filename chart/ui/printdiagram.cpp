/*
 * Prints a chart as one page. Paint opens a device from the window's Printer, scales it to units
 * of 0.1 mm and lets the base class draw through paintSteps, which can stop early through the
 * abort procedure set beforehand. The status dialog belongs to the chart and is closed by Done or,
 * if that was not called, by the destructor. Failures and cancelled jobs are reported in the
 * PrintResult.
 */
#include "chart/ui/printdiagram.h"

#include <QFile>
#include <QPainter>
#include <algorithm>

namespace elvano::chart::ui {

const char* const PrintDocumentName = "ELVANO 4 Windows";

QSize printChartSize(int hMm, int vMm)
{
    // A 277 x 190 mm area gives 3070 x 2070 units. Equal sides take the portrait formula below.
    if (hMm > vMm) return QSize(hMm * 10 + 300, vMm * 10 + 170);
    return QSize(hMm * 10 + 170, vMm * 10 + 300);
}

PrintDiagram::PrintDiagram(DiagramHost* parent, Integer left, Integer top, Integer width, Integer height, Real xFrom,
                           Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement, Integer flags,
                           Integer axisKind, const char* title, const char* xTitle, const char* yTitle,
                           const EdArray& legend, Integer legendCount, Printer& printer,
                           std::unique_ptr<StatusDialog> printingDialog)
    : Diagram(parent, left, top, width, height, xFrom, xTo, yFrom, yTo, xIncrement, yIncrement, flags, axisKind, title,
              xTitle, yTitle, legend, legendCount),
      printer_(printer),
      printing_(std::move(printingDialog))
{
}

PrintDiagram::~PrintDiagram()
{
    // Done resets the pointer, so the dialog is closed here only when Done has not run.
    if (printing_) printing_->close();
}

void PrintDiagram::Done()
{
    Diagram::Done();
    if (printing_) {
        printing_->close();
        printing_.reset();
    }
}

PrintResult PrintDiagram::Paint(int thickness)
{
    // The outcome starts as Failed, so the error returns below only need to set a message.
    PrintResult result;
    std::unique_ptr<QPrinter> device = printer_.deviceContext();
    device->setDocName(QString::fromLatin1(PrintDocumentName));
    device->setCreator(QString::fromLatin1(PrintDocumentName));
    if (printer_.printsToFile()) result.outputFile = device->outputFileName();

    QPainter painter;
    if (!painter.begin(device.get())) {
        result.message = printer_.printsToFile()
                             ? QStringLiteral("The file \"%1\" could not be written.").arg(device->outputFileName())
                             : QStringLiteral("The printer \"%1\" could not be opened.").arg(printer_.deviceName());
        return result;
    }
    // Units of 0.1 mm from the corner of the printable area.  The chart
    // rectangle's formulas give a chart wider and higher than the printable
    // area; the page is scaled down evenly so that the chart, its
    // three-unit frame and the titles below it all fit.
    const QRectF paperMm = device->pageLayout().paintRect(QPageLayout::Millimeter);
    // With the 3070 x 2070 chart at (100, 100) on 277 x 190 mm, the needs are 3173 and 2220 units
    // against 2770 and 1900. The ratios are about 0.873 and 0.856, and the smaller one is used for
    // both axes. Starting at 1 means that a small chart is never enlarged.
    const long double needX = left() + width() + 3;
    const long double needY = top() + height() + 50;
    long double fit = 1;
    if (needX > 0) fit = std::min(fit, static_cast<long double>(paperMm.width() * 10) / needX);
    if (needY > 0) fit = std::min(fit, static_cast<long double>(paperMm.height() * 10) / needY);
    // An inch is 254 units of 0.1 mm, so this is device dots per unit, reduced by the fit.
    const qreal unit = device->resolution() / 254.0 * static_cast<qreal>(fit);
    painter.scale(unit, unit);

    DeviceContext dc(painter);
    Style s;
    s.printer = true;
    s.thickness = std::clamp(thickness, 0, 5);
    s.markerHalf = 25;
    // The style holds a pointer to the member, not a copy; null means that the job cannot be
    // cancelled.
    s.keepGoing = abortProc_ ? &abortProc_ : nullptr;
    const bool complete = paintSteps(dc, s);
    if (!complete) {
        device->abort();
        painter.end();
        // The painter is ended first so that the partial PDF is no longer being written when it is
        // removed.
        if (printer_.printsToFile()) QFile::remove(device->outputFileName());
        result.outcome = PrintResult::Aborted;
        result.outputFile.clear();
        return result;
    }
    if (!painter.end()) {
        result.message = QStringLiteral("The print job could not be completed.");
        return result;
    }
    result.outcome = PrintResult::Printed;
    return result;
}

}  // namespace elvano::chart::ui

// The chart printed as one page: the screen chart's data model painted onto
// a printer device in units of 0.1 mm, with a three-unit frame, larger
// markers and legend, and curves drawn as heavy as the window's pen size.
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <memory>

#include "chart/core/diagram.h"
#include "chart/ui/printer.h"

namespace elvano::chart::ui {

// Name of the print document.
extern const char* const PrintDocumentName;  // "ELVANO 4 Windows"

// A dialog shown for the life of a print chart ("Printing...").
class StatusDialog {
public:
    virtual ~StatusDialog() = default;
    virtual void close() = 0;
};

// The chart rectangle of a page whose printable area is h x v millimetres:
// landscape (h > v) h * 10 + 300 by v * 10 + 170, else h * 10 + 170 by
// v * 10 + 300.  The chart is placed at (100, 100).
QSize printChartSize(int hMm, int vMm);
constexpr int PrintChartLeft = 100;
constexpr int PrintChartTop = 100;

// Screen font height to printer font height: h * 254 / 72.
inline int printerFontHeight(int screenHeight) { return screenHeight * 254 / 72; }

struct PrintResult {
    enum Outcome { Printed, Aborted, Failed } outcome = Failed;
    QString message;     // why it failed
    QString outputFile;  // the PDF written when the output went to a file
};

class PrintDiagram : public Diagram {
public:
    // The arguments of the screen chart, then the window's printer object
    // and the "Printing..." dialog (may be null), which stays shown until
    // Done or destruction.
    PrintDiagram(DiagramHost* parent, Integer left, Integer top, Integer width, Integer height, Real xFrom, Real xTo,
                 Real yFrom, Real yTo, Real xIncrement, Real yIncrement, Integer flags, Integer axisKind,
                 const char* title, const char* xTitle, const char* yTitle, const EdArray& legend, Integer legendCount,
                 Printer& printer, std::unique_ptr<StatusDialog> printingDialog = nullptr);
    ~PrintDiagram() override;

    void Done() override;
    // Called now and then during output; false cancels the job (the print
    // progress state's abort procedure).
    void setAbortProc(std::function<bool()> proc) { abortProc_ = std::move(proc); }
    // Prints the chart as one page on the printer of the window; thickness
    // (1..5, the window's pen size) widens the curves.
    PrintResult Paint(int thickness);

private:
    Printer& printer_;
    std::unique_ptr<StatusDialog> printing_;
    std::function<bool()> abortProc_;
};

}  // namespace elvano::chart::ui

// The chart settings every chart window holds and the rules of the commands
// that change them: colours (with the per-window-type custom colour tables),
// font, captions, pen size and style with their menu marks, and the print
// sequence shared by all chart windows.
#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chart/ui/printdiagram.h"
#include "types/svxtypes.h"

namespace elvano::chart::ui {

// Command numbers of the shared chart commands.
enum ChartCommand : int {
    CmDiagramColour = 500,
    CmBackgroundColour = 503,
    CmFont = 501,
    CmCaption = 756,
    CmPenSize1 = 1001,  // ..1005
    CmPenSize5 = 1005,
    CmPenStyleSolid = 1010,  // ..1014
    CmPenStyleDashDotDot = 1014,
    CmCopy = 24321,
    CmPrint = 105,
    CmPrinterSetup = 107,
    CmExportAscii = 31,
    CmEnglishMenus = 1020,
};

// A logical font description.
struct LogFont {
    int height = 18;
    int width = 0;
    int weight = 700;
    bool italic = false;
    bool underline = false;
    int outPrecision = 3;    // stroke
    int clipPrecision = 2;   // stroke
    int quality = 0;         // default
    int pitchAndFamily = 2;  // variable pitch
    std::string faceName = "Times New Roman";
};

// The font a description stands for (the height in device units).
QFont makeFont(const LogFont& f);
// The description of a chosen font, keeping the fields a font does not
// carry.
LogFont describeFont(const QFont& font, const LogFont& previous);

constexpr int CaptionLimit = 200;
// Stores text into a caption buffer, cut to 200 characters (and to the
// buffer, at a character boundary).
void setCaption(PStr256& buffer, const std::string& text);
std::string captionText(const PStr256& buffer);

// The two colour choosers of a chart window.
enum class ColourTable { Diagram, Background };
// The 16 custom colours of one window type's chooser: RGB(0, 0, 16 k) at
// first; they keep the user's custom colours for the rest of the run.
std::array<QColor, 16>& customColours(const std::string& windowType, ColourTable table);

// Menu marks of the pen popup.
struct PenMenuMarks {
    std::array<bool, 5> sizeChecked{};   // items 1001..1005
    std::array<bool, 5> styleChecked{};  // items 1010..1014
    bool styleEnabled = false;           // greyed for sizes 2..5
};

struct ChartSettings {
    QColor diagramColour = QColor(0, 0, 255);
    QColor backgroundColour = QColor(255, 255, 255);
    LogFont font;
    int penSize = 2;   // 1..5
    int penStyle = 0;  // 0..4
    PStr256 title{};
    PStr256 xTitle{};
    PStr256 yTitle{};

    // The pen of the main curve: style, size and diagram colour.
    QPen dataPen() const;
    PenMenuMarks penMarks() const;
    // Pen size command 1001..1005 / style command 1010..1014; false for a
    // number outside the range (nothing changed).
    bool choosePenSize(int command);
    bool choosePenStyle(int command);
};

// One curve of a chart window, for printing.
struct PrintCurve {
    const Real* x = nullptr;  // element 1 of the abscissae
    const Real* y = nullptr;
    int n = 0;
};

// Everything the print sequence needs from a chart window.
struct PrintRequest {
    // Ranges and increments the print chart is made with; xFrom and yFrom
    // are also its label offsets.
    Real xFrom, xTo, yFrom, yTo, xIncrement, yIncrement;
    // The window's current scaling when it differs from the ranges above,
    // in the order of SetScaling (x from, x to, y from, y to, x increment,
    // y increment).
    std::optional<std::array<Real, 6>> scaling;
    Integer axisKind = AxisNumeric;
    EdArray legend{};
    Integer legendCount = 0;
    // Adds the window's curves to the print chart: AddSeries(2, 0, pen) for
    // each curve and AddPoint for every point, as on the screen.
    std::function<void(PrintDiagram&, const QPen& printerPen)> addCurves;
    // The "Printing..." dialog (may return null).
    std::function<std::unique_ptr<StatusDialog>()> printingDialog;
    // The progress dialog of the print-progress state (may return null).
    PrintProgress::DialogFactory progressDialog;
};

// The print command of a chart window: starts the print-progress state
// (the window disabled), lays out the page from the printable size, prints
// with a font of height * 254 / 72 and a black pen of the window's style,
// then ends the state.  The window's font description is left unchanged.
PrintResult printChart(Printer& printer, PrintProgress& progress, PrintProgress::Window& window,
                       ChartSettings& settings, const PrintRequest& request);

}  // namespace elvano::chart::ui

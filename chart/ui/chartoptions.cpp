/*
 * Turns the options a chart window keeps (font, captions, custom colours, pen) into Qt objects,
 * menu marks and finally a printed chart. Menu commands change the pen size and style in the
 * settings, and the marks and the data pen are derived from those two values on each call.
 * Printing reads the same settings but builds its own font and pen, so the window's options stay
 * as they were. The custom colour tables are the one piece of state shared across calls.
 */
#include "chart/ui/chartoptions.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace elvano::chart::ui {

// A height of 0 becomes 16 pixels and a negative one counts by its magnitude, so -13 gives 13.
// Weight 0 becomes 400, and the rest is clamped to 1..1000, the range Qt accepts.
QFont makeFont(const LogFont& f)
{
    QFont font(QString::fromStdString(f.faceName));
    font.setPixelSize(f.height == 0 ? 16 : (f.height < 0 ? -f.height : f.height));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

LogFont describeFont(const QFont& font, const LogFont& previous)
{
    // Starting from the previous description keeps whatever the QFont does not supply, including
    // the height when neither size below is positive.
    LogFont f = previous;
    f.faceName = font.family().toStdString();
    if (font.pixelSize() > 0)
        f.height = font.pixelSize();
    else if (font.pointSizeF() > 0)
        f.height = static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    f.weight = font.weight();
    f.italic = font.italic();
    f.underline = font.underline();
    return f;
}

void setCaption(PStr256& buffer, const std::string& text)
{
    // Count characters, not bytes, and never cut a character in two.
    std::size_t bytes = 0;
    int chars = 0;
    while (bytes < text.size() && chars < CaptionLimit) {
        std::size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(text[bytes]);
        // The lead byte of a UTF-8 sequence tells its length: 0xC3 opens two bytes that count as
        // one character.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // Stops before a sequence the text breaks off, and keeps one byte free for the terminating
        // zero.
        if (bytes + len > text.size() || bytes + len > static_cast<std::size_t>(PStr256::capacity - 1)) break;
        bytes += len;
        ++chars;
    }
    std::memset(buffer.data, 0, PStr256::capacity);
    std::memcpy(buffer.data, text.data(), bytes);
}

std::string captionText(const PStr256& buffer)
{
    // The bounded length keeps the read inside the buffer even if no zero is found.
    return std::string(buffer.data, strnlen(buffer.data, PStr256::capacity));
}

// Tables are created on first use, with blues from 0 to 240 in steps of 16. The returned reference
// stays valid because map entries do not move and none is erased, so a caller's edits are seen by
// the next call with the same key.
std::array<QColor, 16>& customColours(const std::string& windowType, ColourTable table)
{
    static std::map<std::pair<std::string, int>, std::array<QColor, 16>> tables;
    auto key = std::make_pair(windowType, table == ColourTable::Diagram ? 0 : 1);
    auto it = tables.find(key);
    if (it == tables.end()) {
        std::array<QColor, 16> colours;
        for (int k = 0; k < 16; ++k) colours[static_cast<std::size_t>(k)] = QColor(0, 0, 16 * k);
        it = tables.emplace(key, colours).first;
    }
    return it->second;
}

QPen ChartSettings::dataPen() const { return makePen(penStyle, penSize, diagramColour); }

// Sizes count from 1 and styles from 0, so size 3 marks entry 2. Styles can be picked only at size
// 1.
PenMenuMarks ChartSettings::penMarks() const
{
    PenMenuMarks m;
    for (int i = 0; i < 5; ++i) {
        m.sizeChecked[static_cast<std::size_t>(i)] = penSize == i + 1;
        m.styleChecked[static_cast<std::size_t>(i)] = penStyle == i;
    }
    m.styleEnabled = penSize == 1;
    return m;
}

// Relies on consecutive command numbers. A command outside the range returns false and leaves the
// size untouched.
bool ChartSettings::choosePenSize(int command)
{
    if (command < CmPenSize1 || command > CmPenSize5) return false;
    penSize = command - CmPenSize1 + 1;
    return true;
}

bool ChartSettings::choosePenStyle(int command)
{
    if (command < CmPenStyleSolid || command > CmPenStyleDashDotDot) return false;
    penStyle = command - CmPenStyleSolid;
    return true;
}

PrintResult printChart(Printer& printer, PrintProgress& progress, PrintProgress::Window& window,
                       ChartSettings& settings, const PrintRequest& request)
{
    // 1. The measuring context, then the progress state.
    const QSizeF mm = printer.printableSizeMm();
    // The guard follows directly, so every later way out, an exception included, ends the progress
    // state. Being declared before the diagram, it is destroyed after it.
    progress.Start(window, request.progressDialog);
    struct EndGuard {
        PrintProgress& p;
        ~EndGuard() { p.End(); }
    } endGuard{progress};

    // 2. The printer font: the height scaled from screen units to 0.1 mm.
    //    The window's own description is kept as it was (scaling back by
    //    72 / 254 would lose a unit to the integer division each time).
    LogFont printerFont = settings.font;
    printerFont.height = printerFontHeight(settings.font.height);
    const QFont font = makeFont(printerFont);

    // 3. The chart rectangle from the printable size.
    const QSize size = printChartSize(static_cast<int>(mm.width()), static_cast<int>(mm.height()));
    std::unique_ptr<StatusDialog> printing = request.printingDialog ? request.printingDialog() : nullptr;
    PrintDiagram diagram(nullptr, PrintChartLeft, PrintChartTop, static_cast<Integer>(size.width()),
                         static_cast<Integer>(size.height()), request.xFrom, request.xTo, request.yFrom, request.yTo,
                         request.xIncrement, request.yIncrement, StandardFlags, request.axisKind, settings.title.data,
                         settings.xTitle.data, settings.yTitle.data, request.legend, request.legendCount, printer,
                         std::move(printing));
    // The six values are x from, x to, y from, y to, x increment and y increment. The diagram is
    // constructed with the request's own range in either case.
    if (request.scaling) {
        const auto& sc = *request.scaling;
        diagram.SetScaling(sc[0], sc[1], sc[2], sc[3], sc[4], sc[5]);
    } else {
        diagram.SetScaling(request.xFrom, request.xTo, request.yFrom, request.yTo, request.xIncrement,
                           request.yIncrement);
    }
    diagram.SetFont(font);
    // The curves get a black pen of width 1 in the chosen style; the chosen size goes to Paint
    // instead.
    const QPen printerPen = makePen(settings.penStyle, 1, QColor(0, 0, 0));
    diagram.SetBackground(QColor(255, 255, 255));
    diagram.SetTitles(settings.title.data, settings.xTitle.data, settings.yTitle.data);

    // 4. The curves.
    if (request.addCurves) request.addCurves(diagram, printerPen);

    // 5. Print, then close the "Printing..." dialog; the guard ends the
    //    progress state.
    diagram.setAbortProc([&progress] { return progress.AbortProc(); });
    // The abort callback must be set by now, and the result is held so that Done can run before
    // returning.
    PrintResult result = diagram.Paint(settings.penSize);
    diagram.Done();
    return result;
}

}  // namespace elvano::chart::ui

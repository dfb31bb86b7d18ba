// The chart object every window draws with: a rectangle in its window, two
// linear axes with fixed ranges and tick increments, data series of points
// drawn in one style with one pen each, three titles and an optional legend
// of up to ten entries.  The chart knows nothing of chromatography: windows
// compute ranges, offsets and point values and hand them over.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/devicecontext.h"
#include "types/svxtypes.h"

namespace elvano::chart {

// Bits of the flags word.
enum DiagramFlags : Integer {
    DfFrame = 1,          // frame in the window-text colour (else window colour)
    DfArrows = 2,         // arrow heads at the positive axis ends (screen only)
    DfTicks = 4,          // tick marks on both axes
    DfGrid = 8,           // dotted grid lines
    DfLabelsAtAxes = 16,  // labels beside the axes (else at the frame edges)
    DfZeroLabel = 32,     // the label of the value 0 is drawn too
    DfTitleLeft = 64,     // title left-aligned at the frame (else centred)
};

// The flags every window of the program passes: frame, ticks, grid, labels
// beside the axes.
constexpr Integer StandardFlags = DfFrame | DfTicks | DfGrid | DfLabelsAtAxes;

// Axis kinds.
constexpr Integer AxisNumeric = 0;
constexpr Integer AxisMonths = 1;
constexpr Integer AxisWeekdays = 2;

// Series kinds.
constexpr Integer KindDots = 1;
constexpr Integer KindLine = 2;
constexpr Integer KindCross = 3;
constexpr Integer KindBars = 4;
// 5..9: line with outline markers (triangle up, square, triangle down,
// circle, diamond); 10..14 the same markers filled.
constexpr Integer KindFirstMarker = 5;
constexpr Integer KindLastMarker = 14;

constexpr Integer DiagramMargin = 20;
constexpr int LegendCapacity = 10;

extern const char* const MonthNames;    // "JanFebMchAprMayJunJulAugSepOctNovDec"
extern const char* const WeekdayNames;  // "MoTuWeThFrSaSu"

// Rounds to the nearest integer, ties to even.
long roundEven(long double v);

// The text of an axis label: value with 5 decimals (at most 20
// characters), trailing zeros and then a trailing point removed, an empty
// result replaced by "0".
std::string labelText(long double value);

// The system colours the chart takes its pens from.
struct SystemColours {
    QColor windowText;
    QColor buttonShadow;
    QColor window;
    QColor buttonFace;
    // From the application palette when a GUI application exists, else the
    // classic defaults (black, grey, white, light grey).
    static SystemColours current();
};

// The run values of the grid lines and ticks of one axis: from
// Int(from / inc) * inc (one increment later on a printed page) while not
// above to.  Empty for an increment that is not positive.
std::vector<long double> gridRun(long double from, long double to, long double inc, bool printer);

// The axis labels of one axis: the run value and the label text, with the
// zero rule (a run value within 1/100000 of zero counts as 0 and is labelled
// only with DfZeroLabel).  Empty unless labels are enabled by the flags.
struct LabelStep {
    long double v;
    std::string text;
};
std::vector<LabelStep> labelRun(long double from, long double to, long double inc, long double offset, Integer flags,
                                Integer axisKind);

// Where the labels and titles of a chart go, in the units the chart draws
// in (relative to the origin, y downwards).  The grid and ticks keep every
// increment; of the labels of an axis only every k-th is drawn (k from 1,
// 2, 5, 10, 20, 50, ..., counted in increments from 0) for the smallest k
// that leaves LabelGap units between neighbours.  The x title goes below the
// x labels when it fits there (else on the axis), the y title never covers
// the chart title (the title moves right of it, or the y title below it).
constexpr int LabelGap = 3;
struct PlacedLabel {
    long double v;
    QString text;
    QRect box;
};
struct ChartLayout {
    std::vector<PlacedLabel> x, y;
    int xEvery = 1, yEvery = 1;
    QRect title, xTitle, yTitle;  // empty rectangles for empty texts
};

struct DiagramPoint {
    Real X;
    Real Y;
};

struct DiagramSeries {
    std::vector<DiagramPoint> points;  // ascending X; no two with equal X
    // The points widened once for painting (exact: a Real fits a double).
    std::vector<std::pair<double, double>> widened;
    Integer kind = KindLine;
    Integer identifier = 0;
    Integer size = 0;
    Byte visible = 1;
    QPen pen;

    // Inserts by X; a point whose X is already present is discarded.
    // Returns whether the point was kept.
    bool insert(const DiagramPoint& p);
};

// The window a chart belongs to: gives a device context on the window for
// the moment of one drawing operation (the classic get/release pair).
class DiagramHost {
public:
    virtual ~DiagramHost() = default;
    virtual void withDeviceContext(const std::function<void(DeviceContext&)>& draw) = 0;
};

class Diagram {
public:
    // Arguments in the order of the classic Init.  title, xTitle and yTitle
    // point to zero-terminated text buffers of the window (UTF-8), which the
    // window keeps; null pointers read as empty texts.  The first
    // legendCount entries of legend are copied (0..10).
    Diagram(DiagramHost* parent, Integer left, Integer top, Integer width, Integer height, Real xFrom, Real xTo,
            Real yFrom, Real yTo, Real xIncrement, Real yIncrement, Integer flags, Integer axisKind, const char* title,
            const char* xTitle, const char* yTitle, const EdArray& legend, Integer legendCount);
    // Convenience for callers without a legend.
    Diagram(DiagramHost* parent, Integer left, Integer top, Integer width, Integer height, Real xFrom, Real xTo,
            Real yFrom, Real yTo, Real xIncrement, Real yIncrement, Integer flags, Integer axisKind, const char* title,
            const char* xTitle, const char* yTitle);
    virtual ~Diagram();
    Diagram(const Diagram&) = delete;
    Diagram& operator=(const Diagram&) = delete;

    // Erases the chart area and destroys every series.
    virtual void Done();
    void SetFont(const QFont& font);
    void SetBackground(QColor colour);
    // pen: nullopt uses the window pen.  Returns the new identifier.
    Integer AddSeries(Integer kind, Integer size, std::optional<QPen> pen = std::nullopt);
    void AddPoint(Integer identifier, Real x, Real y);
    void RemoveSeries(Integer identifier);
    void SetBounds(Integer left, Integer top, Integer width, Integer height);
    void SetScaling(Real xFrom, Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement);
    void SetTitles(const char* title, const char* xTitle, const char* yTitle);
    Integer XToPixel(Real x) const;
    Integer YToPixel(Real y) const;
    long double XToValue(Integer deviceX) const;
    long double YToValue(Integer deviceY) const;
    void Erase();
    // Draws the whole chart on dc.
    void Paint(DeviceContext& dc);
    // The places of labels and titles for text of this width and height.
    ChartLayout layout(const std::function<int(const QString&)>& textWidth, int textHeight, bool printer) const;
    // The same with the widths of the chart's font on the screen.
    ChartLayout screenLayout() const;

    // Read access for the windows and tests.
    Integer left() const { return left_; }
    Integer top() const { return top_; }
    Integer width() const { return width_; }
    Integer height() const { return height_; }
    Integer margin() const { return margin_; }
    Integer flags() const { return flags_; }
    Integer axisKind() const { return axisKind_; }
    Integer originX() const { return originX_; }
    Integer originY() const { return originY_; }
    long double xFrom() const { return xFrom_; }
    long double xTo() const { return xTo_; }
    long double yFrom() const { return yFrom_; }
    long double yTo() const { return yTo_; }
    long double xIncrement() const { return xInc_; }
    long double yIncrement() const { return yInc_; }
    long double xScale() const { return xScale_; }
    long double yScale() const { return yScale_; }
    long double xLabelOffset() const { return xLabelOffset_; }
    long double yLabelOffset() const { return yLabelOffset_; }
    QColor background() const { return background_; }
    QColor faceColour() const { return face_; }
    const QFont& font() const { return font_; }
    const std::vector<DiagramSeries>& series() const { return series_; }
    const DiagramSeries* findSeries(Integer identifier) const;
    Integer legendCount() const { return legendCount_; }
    std::string legendEntry(int i) const;  // 1-based
    Integer seriesCounter() const { return seriesCounter_; }
    QString title() const;
    QString xTitle() const;
    QString yTitle() const;
    const QPen& framePen() const { return framePen_; }
    const QPen& gridPen() const { return gridPen_; }
    const QPen& windowPen() const { return windowPen_; }

protected:
    // What differs between the screen and the printed chart.
    struct Style {
        bool printer = false;
        int thickness = 0;  // line bundle of the printed curves
        int markerHalf = 7;
        // Called now and then during painting; false stops it.
        const std::function<bool()>* keepGoing = nullptr;
    };
    // Runs the painting steps; false when keepGoing stopped it.
    bool paintSteps(DeviceContext& dc, const Style& style);

private:
    void rescale();
    void paintFrame(DeviceContext& dc, const Style& s);
    void paintGrid(DeviceContext& dc, const Style& s);
    void paintAxes(DeviceContext& dc);
    void paintTicks(DeviceContext& dc, const Style& s);
    void paintLabels(DeviceContext& dc, const Style& s, const ChartLayout& l);
    void paintTitles(DeviceContext& dc, const Style& s, const ChartLayout& l);
    void paintLegend(DeviceContext& dc, const Style& s);
    bool paintSeries(DeviceContext& dc, const Style& s);
    void marker(DeviceContext& dc, int shape, int x, int y, int half);
    void segment(DeviceContext& dc, const Style& s, int x, int y);
    // Start of the grid and tick run on one axis.
    long double gridStart(long double from, long double inc, const Style& s) const;
    QString labelFor(long double v, long double offset, bool xAxis) const;

    DiagramHost* parent_;
    std::vector<DiagramSeries> series_;
    Integer left_, top_, width_, height_;
    Integer margin_ = DiagramMargin;
    Integer flags_;
    Integer axisKind_;
    Integer originX_ = 0, originY_ = 0;
    Real xFrom_, xTo_, yFrom_, yTo_, xInc_, yInc_;
    Real xScale_, yScale_;
    Real xLabelOffset_, yLabelOffset_;
    QColor background_;
    QColor face_;
    QFont font_;
    QBrush backgroundBrush_;
    QPen framePen_, gridPen_, windowPen_;
    QBrush blackBrush_, whiteBrush_;
    const char* title_;
    const char* xTitle_;
    const char* yTitle_;
    EdArray legend_;
    Integer legendCount_;
    Integer seriesCounter_ = 0;
};

}  // namespace elvano::chart

/*
 * Draws a two-axis diagram with its series on a DeviceContext and converts between axis values and
 * pixels. Bounds, range and axis kind feed rescale(), which derives the scales and the pixel
 * position of the zero point; the coordinate conversions and the painting steps read those
 * results. Painting goes from the frame inwards: frame, clip, grid and axes use the parent's
 * coordinates, then the origin moves to the zero point, and ticks, labels, titles, legend and
 * series are placed relative to it. Label and title places come from one layout calculation,
 * shared by painting and by callers who want just the boxes. The setters change state without
 * repainting.
 */
#include "chart/core/diagram.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "types/scitext.h"

namespace elvano::chart {

// Entries are cut out by position, three characters per month, so a changed name must keep that
// width. Month 3 starts at offset 6 and reads "Mch".
const char* const MonthNames = "JanFebMchAprMayJunJulAugSepOctNovDec";
// Two characters per weekday, starting with Monday: day 3 starts at offset 4 and reads "We".
const char* const WeekdayNames = "MoTuWeThFrSaSu";

namespace {

// Far outside any device; keeps the conversion of an absurd point value to
// an integer coordinate defined.  Lines to such points are clipped.
constexpr long CoordinateLimit = 1000000;

// Applied to a distance from the zero point before the origin is added, so the sum still fits an
// int.
long clampCoordinate(long double v)
{
    // Written as a negated comparison so that NaN, for which each comparison is false, also ends
    // here and does not reach the rounding.
    if (!(v > -CoordinateLimit)) return -CoordinateLimit;
    if (!(v < CoordinateLimit)) return CoordinateLimit;
    return roundEven(v);
}

// Real of a computed value; a value without a Real representation gives
// fallback.
Real toReal(long double v, Real fallback)
{
    Real r;
    return Real::tryFrom(v, &r) ? r : fallback;
}

// Increments at or below zero leave grid, ticks and labels out; so does a
// run that would need more steps than any device has pixels.
constexpr long MaxRunSteps = 40000;

// A null text becomes an empty string, so the layout can test for a missing title with isEmpty().
QString fromBuffer(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

// Ties go to the even neighbour: 82.5 gives 82 and 83.5 gives 84. A value that does not fit a long
// has no defined result here.
long roundEven(long double v)
{
    // The default rounding mode rounds to the nearest integer, ties to even.
    return std::lrint(v);
}

// Shortens a number for an axis label: a text of 2.50000 becomes 2.5, and 10.00000 becomes 10. The
// trimming stops at the decimal point, which is what keeps the zero of the 10.
std::string labelText(long double value)
{
    // The label buffer holds 20 characters; longer texts are cut before the
    // zeros are trimmed.
    const std::string s = svx::formatFixed(value, 0, 5);
    std::size_t end = std::min<std::size_t>(s.size(), 20);
    while (end > 0 && s[end - 1] == '0') --end;
    // Trimming 10.00000 leaves "10.", so the bare point goes too.
    if (end > 0 && s[end - 1] == '.') --end;
    // A text made up of zeros alone is trimmed to nothing and stands for 0.
    if (end == 0) return std::string(1, '0');
    return s.substr(0, end);
}

SystemColours SystemColours::current()
{
    SystemColours c{QColor(0, 0, 0), QColor(128, 128, 128), QColor(255, 255, 255), QColor(192, 192, 192)};
    // The palette needs a QGuiApplication. With no application object, or a console one, the fixed
    // colours above stay in force.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette pal = QGuiApplication::palette();
        c.windowText = pal.color(QPalette::WindowText);
        c.buttonShadow = pal.color(QPalette::Dark);
        c.window = pal.color(QPalette::Base);
        c.buttonFace = pal.color(QPalette::Button);
    }
    return c;
}

// Keeps points and widened in step: same length, same order, ascending x without duplicates.
// Painting relies on this to run a curve from left to right. A second point with an x already
// present is refused with false, and the first y stays.
bool DiagramSeries::insert(const DiagramPoint& p)
{
    const double x = static_cast<double>(p.X.value());
    const std::pair<double, double> w{x, static_cast<double>(p.Y.value())};
    // Points usually arrive in ascending order: try the end first.
    if (widened.empty() || widened.back().first < x) {
        points.push_back(p);
        widened.push_back(w);
        return true;
    }
    // Finds the first entry whose x is not below the new one; this is either the duplicate or the
    // place to insert.
    auto it = std::lower_bound(widened.begin(), widened.end(), x,
                               [](const std::pair<double, double>& a, double v) { return a.first < v; });
    if (it != widened.end() && it->first == x) return false;
    // The index found in widened also holds for points, because both lists have the same order.
    const auto at = it - widened.begin();
    points.insert(points.begin() + at, p);
    widened.insert(it, w);
    return true;
}

// A diagram without legend entries; the count of 0 makes paintSteps leave the legend box out.
Diagram::Diagram(DiagramHost* parent, Integer left, Integer top, Integer width, Integer height, Real xFrom, Real xTo,
                 Real yFrom, Real yTo, Real xIncrement, Real yIncrement, Integer flags, Integer axisKind,
                 const char* title, const char* xTitle, const char* yTitle)
    : Diagram(parent, left, top, width, height, xFrom, xTo, yFrom, yTo, xIncrement, yIncrement, flags, axisKind, title,
              xTitle, yTitle, EdArray{}, 0)
{
}

Diagram::Diagram(DiagramHost* parent, Integer left, Integer top, Integer width, Integer height, Real xFrom, Real xTo,
                 Real yFrom, Real yTo, Real xIncrement, Real yIncrement, Integer flags, Integer axisKind,
                 const char* title, const char* xTitle, const char* yTitle, const EdArray& legend, Integer legendCount)
    : parent_(parent),
      left_(left),
      top_(top),
      width_(width),
      height_(height),
      flags_(flags),
      axisKind_(axisKind),
      xFrom_(xFrom),
      xTo_(xTo),
      yFrom_(yFrom),
      yTo_(yTo),
      xInc_(xIncrement),
      yInc_(yIncrement),
      xLabelOffset_(xFrom),
      yLabelOffset_(yFrom),
      background_(255, 255, 255),
      title_(title),
      xTitle_(xTitle),
      yTitle_(yTitle),
      legend_{},
      legendCount_(std::clamp<Integer>(legendCount, 0, LegendCapacity))
{
    // The system colours are read once, here. A later palette change does not reach the pens
    // already made.
    const SystemColours sys = SystemColours::current();
    face_ = sys.buttonFace;
    backgroundBrush_ = QBrush(background_);
    windowPen_ = makePen(PsSolid, 1, sys.window);
    framePen_ = makePen(PsSolid, 1, sys.windowText);
    gridPen_ = makePen(PsDot, 1, sys.buttonShadow);
    blackBrush_ = QBrush(QColor(0, 0, 0));
    whiteBrush_ = QBrush(QColor(255, 255, 255));
    // Legend entries count from 1, here and in legendEntry(); element 0 is not used.
    for (int i = 1; i <= legendCount_; ++i) {
        legend_[i] = legend[i];
        // Ends the copied text at this index whatever the caller's buffer holds behind it.
        legend_[i][128] = '\0';
    }
    // Comes last because it reads the bounds, range and axis kind set above and may correct the
    // range.
    rescale();
}

Diagram::~Diagram() = default;

// Clears the area and drops the series. The series counter runs on, so an identifier from before
// does not come up again for a new series.
void Diagram::Done()
{
    Erase();
    series_.clear();
}

void Diagram::SetFont(const QFont& font) { font_ = font; }

// The brush is what paintFrame fills with, so it must change together with the colour.
void Diagram::SetBackground(QColor colour)
{
    background_ = colour;
    backgroundBrush_ = QBrush(colour);
}

// Returns the identifier that AddPoint and RemoveSeries expect. The kind is not checked here;
// paintSeries skips a kind it does not know.
Integer Diagram::AddSeries(Integer kind, Integer size, std::optional<QPen> pen)
{
    ++seriesCounter_;
    DiagramSeries s;
    s.kind = kind;
    s.identifier = seriesCounter_;
    // For a cross the size is its extent in pixels, for bars a percentage of one x increment: 95
    // leaves a narrow gap between neighbours.
    if (size <= 0) size = kind == KindCross ? 6 : kind == KindBars ? 95 : 0;
    s.size = size;
    s.visible = 1;
    s.pen = pen ? *pen : windowPen_;
    series_.push_back(std::move(s));
    return seriesCounter_;
}

// An unknown identifier is ignored without notice, as is a point whose x the series already has.
void Diagram::AddPoint(Integer identifier, Real x, Real y)
{
    for (auto& s : series_)
        if (s.identifier == identifier) s.insert(DiagramPoint{x, y});
}

// The legend pairs entries with series by position, so after a removal the later series move up
// one entry.
void Diagram::RemoveSeries(Integer identifier)
{
    auto it = std::find_if(series_.begin(), series_.end(),
                           [identifier](const DiagramSeries& s) { return s.identifier == identifier; });
    if (it != series_.end()) series_.erase(it);
}

// The pointer leads into series_, so do not keep it across AddSeries, RemoveSeries or Done. Null
// means there is no such series.
const DiagramSeries* Diagram::findSeries(Integer identifier) const
{
    for (const auto& s : series_)
        if (s.identifier == identifier) return &s;
    return nullptr;
}

// Erase() works on the current bounds, so a caller who wants the old area cleared must call it
// before this.
void Diagram::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    rescale();
}

// The stored range can differ from the arguments, since rescale() swaps reversed ends and takes in
// zero. On a month or weekday axis it replaces the x values altogether.
void Diagram::SetScaling(Real xFrom, Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement)
{
    xFrom_ = xFrom;
    xTo_ = xTo;
    yFrom_ = yFrom;
    yTo_ = yTo;
    xInc_ = xIncrement;
    yInc_ = yIncrement;
    rescale();
}

void Diagram::SetTitles(const char* title, const char* xTitle, const char* yTitle)
{
    title_ = title;
    xTitle_ = xTitle;
    yTitle_ = yTitle;
}

QString Diagram::title() const { return fromBuffer(title_); }
QString Diagram::xTitle() const { return fromBuffer(xTitle_); }
QString Diagram::yTitle() const { return fromBuffer(yTitle_); }

// Valid numbers are 1 to legendCount_; others give an empty text. The length is bounded by the
// buffer's capacity in case no terminator is found.
std::string Diagram::legendEntry(int i) const
{
    if (i < 1 || i > legendCount_) return {};
    const CHArr& e = legend_[i];
    return std::string(e.data, strnlen(e.data, CHArr::capacity));
}

// Turns bounds and range into pixels per unit and the pixel of the zero point. With width 400,
// margin 20 and x from 0 to 10, 330 pixels remain, so xScale_ is 33 and originX_ is left_ + 20. It
// must run after each change of bounds, range or axis kind.
void Diagram::rescale()
{
    // Named axes have a fixed range with one step per name. The range starts at 0 while the names
    // start at 1, which leaves one step free before the first.
    if (axisKind_ == AxisMonths || axisKind_ == AxisWeekdays) {
        xFrom_ = 0;
        xTo_ = axisKind_ == AxisMonths ? 12 : 7;
        xInc_ = 1;
    } else {
        if (xTo_ < xFrom_) std::swap(xFrom_, xTo_);
        if (yTo_ < yFrom_) std::swap(yFrom_, yTo_);
        // Stretches a range to include zero: 3..8 becomes 0..8, and -8..-3 becomes -8..0. The
        // lower end is then at or below zero, so its absolute value is the distance to the zero
        // point used for the origin.
        auto takeZero = [](Real& from, Real& to) {
            if (from > 0 && to > 0) from = 0;
            if (from < 0 && to < 0) to = 0;
        };
        takeZero(xFrom_, xTo_);
        takeZero(yFrom_, yTo_);
    }
    // Besides the margins 30 pixels stay free: vertically 15 at the bottom and 15 at the top,
    // horizontally all 30 at the right, beyond the end of the data.
    const long area = height_ - 2 * margin_ - 30;
    const long areaX = width_ - 2 * margin_ - 30;
    // A rectangle too low, or too narrow, for the plotting area collapses
    // everything onto the corner instead of scaling with a negative factor.
    if (area < 0 || areaX < 0) {
        xScale_ = 0;
        yScale_ = 0;
        originX_ = 0;
        originY_ = 0;
        return;
    }
    // An axis whose ends coincide (only 0..0 can remain after taking in 0)
    // is scaled as if it spanned one unit.
    long double xSpan = static_cast<long double>(xTo_) - xFrom_;
    long double ySpan = static_cast<long double>(yTo_) - yFrom_;
    if (xSpan == 0) xSpan = 1;
    if (ySpan == 0) ySpan = 1;
    // A span so small that the scale does not fit a Real is treated like a span of one unit.
    xScale_ = toReal(areaX / xSpan, Real(static_cast<long double>(areaX)));
    yScale_ = toReal(area / ySpan, Real(static_cast<long double>(area)));
    // The zero point lies as far from the left end as xFrom_ is below zero. For -5..5 on 330
    // pixels the scale is 33 and the origin moves 165 pixels to the right.
    originX_ = static_cast<Integer>(left_ + margin_ + roundEven(std::fabs(static_cast<long double>(xFrom_)) * xScale_));
    originY_ = static_cast<Integer>(top_ + height_ - margin_ -
                                    roundEven(std::fabs(static_cast<long double>(yFrom_)) * yScale_) - 15);
}

// The result is in the parent's coordinates, with both ends of the range included; -1 marks a
// value outside. With originX_ 20 and scale 33, x = 2.5 gives 20 + 82 = 102.
Integer Diagram::XToPixel(Real x) const
{
    if (x < xFrom_ || x > xTo_) return -1;
    return static_cast<Integer>(originX_ + roundEven(static_cast<long double>(x) * xScale_));
}

Integer Diagram::YToPixel(Real y) const
{
    if (y < yFrom_ || y > yTo_) return -1;
    return static_cast<Integer>(originY_ - roundEven(static_cast<long double>(y) * yScale_));
}

// Reverses XToPixel apart from the rounding, but without a range check. The scale must not be
// zero, so the rectangle must be large enough for a plotting area.
long double Diagram::XToValue(Integer deviceX) const
{
    return static_cast<long double>(deviceX - originX_) / static_cast<long double>(xScale_);
}

long double Diagram::YToValue(Integer deviceY) const
{
    return static_cast<long double>(deviceY - originY_) / static_cast<long double>(yScale_);
}

// Without a parent there is no surface to clear, and nothing happens.
void Diagram::Erase()
{
    if (!parent_) return;
    parent_->withDeviceContext([this](DeviceContext& dc) {
        dc.SelectPen(windowPen_);
        dc.SelectBrush(QBrush(Qt::white));
        // Rectangle leaves out its right and bottom edge; the + 1 makes it cover the same pixels
        // as the frame.
        dc.Rectangle(left_, top_, left_ + width_ + 1, top_ + height_ + 1);
    });
}

void Diagram::Paint(DeviceContext& dc)
{
    Style s;
    paintSteps(dc, s);
}

// Returns the values that get a grid line or tick. The run starts at a multiple of the increment,
// not at the end of the range: from -7 by 2 it starts at -6. For the printer it starts one step
// later, so 0..10 by 2 gives 2, 4, 6, 8, 10.
std::vector<long double> gridRun(long double from, long double to, long double inc, bool printer)
{
    std::vector<long double> run;
    // The negated test also turns away NaN.
    if (!(inc > 0)) return run;
    Real v = Real(std::trunc(from / inc) * inc);
    if (printer) v += inc;
    for (long n = 0; v <= to && n < MaxRunSteps; ++n) {
        run.push_back(v);
        // A sum without a Real representation gives v back, so the test below ends the run in that
        // case too.
        const Real next = toReal(v + inc, v);
        if (next.value() == v.value()) break;  // the increment is lost in v
        v = next;
    }
    return run;
}

// Steps like gridRun, but pairs each value with its text and treats zero separately. The result
// still holds all labels; thinning out follows in the layout.
std::vector<LabelStep> labelRun(long double from, long double to, long double inc, long double offset, Integer flags,
                                Integer axisKind)
{
    std::vector<LabelStep> run;
    if (!(inc > 0) || !(flags & (DfLabelsAtAxes | DfZeroLabel))) return run;
    // Named axes count from 1, the number of the first name.
    Real v = axisKind == AxisNumeric ? Real(std::trunc(from / inc) * inc) : Real(1);
    bool zeroSeen = false;
    for (long n = 0; v <= to && n < MaxRunSteps; ++n) {
        bool draw = true;
        // Repeated adding rarely meets zero exactly: from -0.3 by 0.1 the sum can end a tiny
        // amount beside it. Zero also has its own flag, so it must be recognised to be left out.
        if (!zeroSeen && std::trunc(v * 100000.0L) == 0) {
            // Within 1/100000 of zero counts as exactly zero, so that the
            // following labels continue from whole increments.  (Only once:
            // with an increment below 1/100000 the run would otherwise
            // never leave zero.)
            v = 0;
            zeroSeen = true;
            draw = (flags & DfZeroLabel) != 0;
        }
        if (draw) {
            std::string text;
            if (axisKind == AxisMonths || axisKind == AxisWeekdays) {
                const char* names = axisKind == AxisMonths ? MonthNames : WeekdayNames;
                const long len = axisKind == AxisMonths ? 3 : 2;
                const long count = axisKind == AxisMonths ? 12 : 7;
                const long t = static_cast<long>(std::trunc(static_cast<long double>(v)));
                // Number t starts at len * (t - 1). A number outside the list keeps an empty text.
                if (t >= 1 && t <= count) text.assign(names + len * (t - 1), static_cast<std::size_t>(len));
            } else {
                // The offset changes the text alone; the label's position still follows from v.
                text = labelText(static_cast<long double>(v) + offset);
            }
            run.push_back(LabelStep{v, text});
        }
        const Real next = toReal(v + inc, v);
        if (next.value() == v.value()) break;
        v = next;
    }
    return run;
}

// The order matters: later steps paint over earlier ones, and the coordinate system changes
// halfway. Returns false when the series were broken off by keepGoing.
bool Diagram::paintSteps(DeviceContext& dc, const Style& s)
{
    // Must come before the clipping, which leaves out the frame's own pixels.
    paintFrame(dc, s);
    // Step 2: everything else stays inside the frame (titles of a printed
    // chart may reach 50 units above and below it).
    if (s.printer)
        dc.IntersectClipRect(left_ + 1, top_ - 50, left_ + width_, top_ + height_ + 50);
    else
        dc.IntersectClipRect(left_ + 1, top_ + 1, left_ + width_, top_ + height_);
    dc.SetBkModeTransparent(true);
    if (flags_ & DfGrid) paintGrid(dc, s);
    if (!s.printer) paintAxes(dc);
    // From here on (0, 0) is the zero point of the diagram, with negative y above it. The steps
    // before this line add the origin themselves.
    dc.SetViewportOrg(originX_, originY_);
    if (flags_ & DfTicks) paintTicks(dc, s);
    // The layout measures with the font selected in dc, so this has to come first.
    dc.SelectFont(font_);
    const ChartLayout l = layout([&dc](const QString& t) { return dc.textWidth(t); }, dc.textHeight(), s.printer);
    paintLabels(dc, s, l);
    paintTitles(dc, s, l);
    if (legendCount_ > 0) paintLegend(dc, s);
    return paintSeries(dc, s);
}

void Diagram::paintFrame(DeviceContext& dc, const Style& s)
{
    const int L = left_, T = top_, W = width_, H = height_;
    dc.SelectBrush(backgroundBrush_);
    // Without the frame flag the outline is still drawn, but in the window colour.
    dc.SelectPen((flags_ & DfFrame) ? framePen_ : windowPen_);
    dc.Rectangle(L, T, L + W + 1, T + H + 1);
    if (s.printer) {
        // The two outer rings only outline, so that the fill of one does
        // not cover the ring inside it: together a frame three units wide.
        const QBrush fill = dc.brush();
        dc.SelectBrush(Qt::NoBrush);
        dc.Rectangle(L - 1, T - 1, L + W + 2, T + H + 2);
        dc.Rectangle(L - 2, T - 2, L + W + 3, T + H + 3);
        dc.SelectBrush(fill);
    }
}

void Diagram::paintGrid(DeviceContext& dc, const Style& s)
{
    const int L = left_, T = top_, W = width_, H = height_;
    dc.SelectPen(gridPen_);
    for (long double v : gridRun(xFrom_, xTo_, xInc_, s.printer)) {
        // The clamp comes before the origin is added, so even an absurd value gives a valid int,
        // and the line is clipped.
        const int x = static_cast<int>(originX_ + clampCoordinate(v * xScale_));
        dc.MoveTo(x, T);
        dc.LineTo(x, T + H);
    }
    for (long double v : gridRun(yFrom_, yTo_, yInc_, s.printer)) {
        const int y = static_cast<int>(originY_ - clampCoordinate(v * yScale_));
        dc.MoveTo(L, y);
        dc.LineTo(L + W, y);
    }
}

void Diagram::paintAxes(DeviceContext& dc)
{
    const int L = left_, T = top_, W = width_, H = height_, M = margin_, OX = originX_, OY = originY_;
    dc.SelectPen(framePen_);
    dc.MoveTo(L + M, OY);
    // LineTo leaves out its end point; the + 1 brings the line up to the pixel where the arrow
    // head ends.
    dc.LineTo(L + W - M + 1, OY);
    if ((flags_ & DfArrows) && axisKind_ == AxisNumeric) {
        // Three strokes on either side, all meeting at the tip, fill a head 6 pixels long.
        for (int i = 1; i <= 3; ++i) {
            dc.MoveTo(L + W - M - 6, OY + i);
            dc.LineTo(L + W - M, OY);
            dc.MoveTo(L + W - M - 6, OY - i);
            dc.LineTo(L + W - M, OY);
        }
    }
    dc.MoveTo(OX, T + H - M);
    dc.LineTo(OX, T + M - 1);
    if (flags_ & DfArrows) {
        for (int i = 1; i <= 3; ++i) {
            dc.MoveTo(OX + i, T + M + 6);
            dc.LineTo(OX, T + M);
            dc.MoveTo(OX - i, T + M + 6);
            dc.LineTo(OX, T + M);
        }
    }
}

void Diagram::paintTicks(DeviceContext& dc, const Style& s)
{
    // A tick reaches from -2 to 2 across the axis, since the end point 3 is not drawn.
    dc.SelectPen(framePen_);
    for (long double v : gridRun(xFrom_, xTo_, xInc_, s.printer)) {
        const int x = static_cast<int>(clampCoordinate(v * xScale_));
        dc.MoveTo(x, -2);
        dc.LineTo(x, 3);
    }
    for (long double v : gridRun(yFrom_, yTo_, yInc_, s.printer)) {
        const int y = static_cast<int>(-clampCoordinate(v * yScale_));
        dc.MoveTo(-2, y);
        dc.LineTo(3, y);
    }
}

namespace {

// Every k-th label counted in increments from 0 (month and weekday labels
// from the first one), for the smallest k of 1, 2, 5, 10, 20, 50, ... at
// which no two neighbours come closer than LabelGap; `gapOf` gives the room
// between a label and the next one along the axis.
std::vector<PlacedLabel> thinned(const std::vector<PlacedLabel>& all, long double inc, bool byIndex, int& every,
                                 const std::function<int(const QRect&, const QRect&)>& gapOf)
{
    // Counting from zero instead of from the first label keeps round values: with increment 0.5
    // and k = 2, 1.5 (step 3) goes and 2 (step 4) stays. Rounding absorbs the error summed up in
    // v. By index, k = 5 keeps months 1, 6 and 11.
    const auto keep = [&](std::size_t i, long k) {
        const long steps = byIndex ? long(i) : std::lround(all[i].v / inc);
        return steps % k == 0;
    };
    // k grows by the factors 2, 2.5 and 2 in turn, which gives 1, 2, 5, 10, 20, 50. An empty list
    // fits at once with k = 1.
    for (long k = 1, m = 0; k <= long(all.size()) + 1; k = (m % 3 == 1) ? k * 5 / 2 : k * 2, ++m) {
        std::vector<PlacedLabel> kept;
        bool fits = true;
        for (std::size_t i = 0; i < all.size() && fits; ++i) {
            if (!keep(i, k)) continue;
            if (!kept.empty() && gapOf(kept.back().box, all[i].box) < LabelGap) fits = false;
            kept.push_back(all[i]);
        }
        if (fits) {
            every = int(k);
            return kept;
        }
    }
    // No spacing that was tried fits, so the axis goes without labels. With three labels just k =
    // 1 and 2 are tried.
    every = int(all.size()) + 1;
    return {};
}

}  // namespace

// Works out boxes without drawing. They are relative to the zero point, and h must be the line
// height of the font that textWidth measures.
ChartLayout Diagram::layout(const std::function<int(const QString&)>& textWidth, int h, bool printer) const
{
    ChartLayout out;
    const int L = left_, T = top_, W = width_, M = margin_, OX = originX_, OY = originY_;
    if (flags_ & (DfLabelsAtAxes | DfZeroLabel)) {
        int xLabelY, yLabelX;
        if (flags_ & DfLabelsAtAxes) {
            xLabelY = 3;
            yLabelX = 4;
        } else {
            // Frame positions are in the parent's coordinates; subtracting the origin makes them
            // relative to the zero point.
            xLabelY = T + height_ - 1 - OY;
            yLabelX = L + 2 - OX;
        }
        if (printer) {
            xLabelY += 35;
            yLabelX -= 15;
        }
        std::vector<PlacedLabel> xs, ys;
        for (const LabelStep& l : labelRun(xFrom_, xTo_, xInc_, xLabelOffset_, flags_, axisKind_)) {
            const QString t = QString::fromStdString(l.text);
            const int px = static_cast<int>(clampCoordinate(l.v * xScale_));
            const int w = textWidth(t);
            // Screen: left and top at the point; printer: centre and bottom.
            const QRect box = printer ? QRect(px - w / 2, xLabelY - h, w, h) : QRect(px, xLabelY, w, h);
            xs.push_back({l.v, t, box});
        }
        // Names exist for the x axis alone, so the y labels are always numeric.
        for (const LabelStep& l : labelRun(yFrom_, yTo_, yInc_, yLabelOffset_, flags_, AxisNumeric)) {
            const QString t = QString::fromStdString(l.text);
            // Half the text height up, so that the label is centred on its value.
            const int py = static_cast<int>(-clampCoordinate(l.v * yScale_)) - h / 2;
            ys.push_back({l.v, t, QRect(yLabelX, py, textWidth(t), h)});
        }
        // QRect::right() is the last pixel inside the box, hence the + 1: a box at 10 of width 20
        // ends at 29, and a neighbour at 35 leaves a gap of 5.
        out.x = thinned(xs, xInc_, axisKind_ != AxisNumeric, out.xEvery,
                        [](const QRect& a, const QRect& b) { return b.left() - (a.right() + 1); });
        // Along the y axis the next label lies above the previous one, so the gap runs from its
        // bottom to the top of the earlier box.
        out.y = thinned(ys, yInc_, false, out.yEvery,
                        [](const QRect& a, const QRect& b) { return a.top() - (b.bottom() + 1); });
    }

    // Titles.
    const QString title = this->title(), xt = xTitle(), yt = yTitle();
    const int tw = title.isEmpty() ? 0 : textWidth(title);
    const int titleTop = T - OY + (printer ? 15 : 5);
    int titleLeft = (flags_ & DfTitleLeft) ? L - OX + 2 : W / 2 + L - OX - tw / 2;
    const int yw = yt.isEmpty() ? 0 : textWidth(yt);
    int yTop = T + M / 2 - OY - (printer ? 70 : 10);
    const QRect yBox(-10, yTop, yw, h);
    if (!printer && tw > 0 && yw > 0 &&
        QRect(titleLeft, titleTop, tw, h).adjusted(-LabelGap, 0, LabelGap, 0).intersects(yBox)) {
        // The title moves right of the y title when the frame has room for
        // it, else the y title goes below the title.
        const int right = L + W - OX - M / 2;
        if (yBox.right() + 1 + 2 * LabelGap + tw <= right)
            titleLeft = std::max(titleLeft, yBox.right() + 1 + 2 * LabelGap);
        else
            yTop = titleTop + h + 1;
    }
    if (tw > 0) out.title = QRect(titleLeft, titleTop, tw, h);
    if (yw > 0) out.yTitle = QRect(-10, yTop, yw, h);
    if (!xt.isEmpty()) {
        const int xw = textWidth(xt);
        const int right = L + W - OX - M / 2;
        // Right and bottom aligned on the axis...
        int top = (printer ? 95 : -3) - h;
        // ...but on the screen off the data: below the x labels when the
        // frame has room for it there, else in the row of the x labels
        // (the labels it would touch are left out below).
        if (!printer && (flags_ & DfLabelsAtAxes)) {
            // Without x labels the height of their row is kept free all the same: with h = 12 the
            // title starts at 16 in both cases.
            const int below = (out.x.empty() ? 3 + h : out.x.front().box.bottom() + 1) + 1;
            top = below + h <= T + height_ - OY ? below : 3;
        }
        out.xTitle = QRect(right - xw, top, xw, h);
        // An x label the title would touch is left out.
        std::erase_if(out.x,
                      [&](const PlacedLabel& p) { return p.box.adjusted(0, 0, LabelGap, 0).intersects(out.xTitle); });
    }
    // A y label under the y title is left out.
    if (!out.yTitle.isEmpty()) std::erase_if(out.y, [&](const PlacedLabel& p) { return p.box.intersects(out.yTitle); });
    return out;
}

// Runs the same layout as painting, but measures with QFontMetrics instead of a device context,
// which needs a running QGuiApplication. Add the origin to get the parent's coordinates.
ChartLayout Diagram::screenLayout() const
{
    const QFontMetrics fm(font_);
    return layout([&fm](const QString& t) { return fm.horizontalAdvance(t); }, fm.height(), false);
}

void Diagram::paintLabels(DeviceContext& dc, const Style& s, const ChartLayout& l)
{
    dc.SelectFont(font_);
    // The boxes are given by their top left corner, also for the centred printer labels, so the
    // text must be aligned that way.
    dc.SetTextAlign(TaLeft | TaTop);
    for (const PlacedLabel& p : l.x) dc.TextOut(p.box.left(), p.box.top(), p.text);
    for (const PlacedLabel& p : l.y) dc.TextOut(p.box.left(), p.box.top(), p.text);
    (void)s;
}

void Diagram::paintTitles(DeviceContext& dc, const Style& s, const ChartLayout& l)
{
    dc.SelectFont(font_);
    dc.SetTextAlign(TaLeft | TaTop);
    // An empty box means there is no title; the layout leaves it unset in that case.
    if (!l.title.isEmpty()) dc.TextOut(l.title.left(), l.title.top(), title());
    if (!l.xTitle.isEmpty()) dc.TextOut(l.xTitle.left(), l.xTitle.top(), xTitle());
    if (!l.yTitle.isEmpty()) dc.TextOut(l.yTitle.left(), l.yTitle.top(), yTitle());
    (void)s;
}

void Diagram::paintLegend(DeviceContext& dc, const Style& s)
{
    // Half a margin below the upper edge of the frame, relative to the zero point.
    const int b = top_ + margin_ / 2 - originY_;
    const int n = legendCount_;
    // The width of the box follows from the number of bytes in the first entry.
    const int l = static_cast<int>(legendEntry(1).size());
    dc.SelectPen(framePen_);
    if (s.printer) {
        dc.SelectBrush(QBrush(QColor(0, 0, 0)));
        dc.Rectangle(200, b + 46, l * 38 + 210, b + n * 74 + 201);
        dc.SelectBrush(whiteBrush_);
        dc.Rectangle(150, b + 36, l * 38 + 175, b + n * 74 + 176);
    } else {
        // The black box, shifted by 10 to the right and down, is drawn first and remains visible
        // as a shadow beside the white one. With 8 characters and 3 entries the white box covers x
        // from 40 to 164.
        dc.SelectBrush(blackBrush_);
        dc.Rectangle(50, b + 46, l * 10 + 95, b + n * 21 + 56);
        dc.SelectBrush(whiteBrush_);
        dc.Rectangle(40, b + 36, l * 10 + 85, b + n * 21 + 46);
    }
    dc.SelectFont(font_);
    dc.SetTextAlign(TaLeft | TaTop);
    for (int i = 1; i <= n; ++i) {
        // The marker depends on the entry's position, not on the kind of the series; entry 6
        // starts again with shape 1.
        const int shape = i <= 5 ? i : i - 5;
        // An entry without a series at its position gets its text but no marker.
        if (i <= static_cast<int>(series_.size())) {
            dc.SelectPen(series_[static_cast<std::size_t>(i - 1)].pen);
            if (s.printer)
                marker(dc, shape, 185, b + i * 74 + 46, s.markerHalf);
            else
                marker(dc, shape, 55, b + i * 21 + 26, s.markerHalf);
        }
        const QString text = QString::fromUtf8(legendEntry(i).c_str());
        if (s.printer)
            dc.TextOut(240, b + i * 74 + 20, text);
        else
            dc.TextOut(70, b + i * 21 + 20, text);
    }
}

// Draws a marker reaching h units from its centre, with the pen and brush selected at the time. An
// unknown shape draws nothing.
void Diagram::marker(DeviceContext& dc, int shape, int x, int y, int h)
{
    switch (shape) {
    case 1:  // triangle pointing up
        dc.MoveTo(x - h, y + h);
        dc.LineTo(x + h, y + h);
        dc.LineTo(x, y - h);
        // The closing line leaves out its end point, which the first line has already drawn.
        dc.LineTo(x - h, y + h);
        break;
    case 2:  // square
        dc.Rectangle(x - h, y - h, x + h, y + h);
        break;
    case 3:  // triangle pointing down
        dc.MoveTo(x - h, y - h);
        dc.LineTo(x + h, y - h);
        dc.LineTo(x, y + h);
        dc.LineTo(x - h, y - h);
        break;
    case 4:  // circle
        dc.Ellipse(x - h, y - h, x + h, y + h);
        break;
    case 5:  // diamond
        dc.MoveTo(x, y - h);
        dc.LineTo(x + h, y);
        dc.LineTo(x, y + h);
        dc.LineTo(x - h, y);
        dc.LineTo(x, y - h);
        break;
    default: break;
    }
    // Back to the centre, because the curve goes on from the current position.
    dc.MoveTo(x, y);
}

void Diagram::segment(DeviceContext& dc, const Style& s, int x, int y)
{
    if (!s.printer) {
        dc.LineTo(x, y);
        return;
    }
    // The printed curve is a bundle of parallel strokes, as heavy as the
    // window's pen size.
    const int x0 = dc.currentX(), y0 = dc.currentY();
    for (int k = 0; k <= s.thickness; ++k) {
        // The strokes cover the offsets from -(thickness + 2) to thickness + 2: with thickness 2
        // these are -4 to 4. Shifting them vertically thickens flat pieces, shifting them sideways
        // steep ones.
        const int d[6] = {k, k + 1, k + 2, -k, -k - 1, -k - 2};
        for (int e : d) {
            dc.MoveTo(x0, y0 + e);
            dc.LineTo(x, y + e);
        }
        for (int e : d) {
            dc.MoveTo(x0 + e, y0);
            dc.LineTo(x + e, y);
        }
    }
    // The next piece must start on the curve itself, not at the end of the last shifted stroke.
    dc.MoveTo(x, y);
}

// Expects the origin at the zero point. Returns false as soon as keepGoing asks to stop, leaving
// what is drawn so far; without a keepGoing function it runs to the end.
bool Diagram::paintSeries(DeviceContext& dc, const Style& s)
{
    for (const DiagramSeries& ser : series_) {
        if (s.keepGoing && !(*s.keepGoing)()) return false;
        if (ser.visible != 1) continue;
        const QColor colour = ser.pen.color();
        const QBrush before = dc.brush();
        int half = 0;
        const int kind = ser.kind;
        if (kind == KindDots || kind == KindLine || (kind >= 5 && kind <= 9)) {
            dc.SelectPen(ser.pen);
        } else if (kind >= 10 && kind <= 14) {
            dc.SelectPen(ser.pen);
            // Kinds 10..14 repeat the shapes of 5..9, with the series colour as the fill for
            // square and circle.
            dc.SelectBrush(QBrush(colour));
        } else if (kind == KindCross) {
            dc.SelectPen(ser.pen);
            half = ser.size / 2;
        } else if (kind == KindBars) {
            dc.SelectPen(framePen_);
            dc.SelectBrush(QBrush(colour));
            // Half the bar width: size percent of one increment in pixels, halved. Scale 33,
            // increment 1 and size 95 give 15.675, rounded to 16.
            half = static_cast<int>(clampCoordinate(static_cast<long double>(xScale_) * xInc_ * ser.size / 200.0L));
        } else {
            continue;
        }
        const long double xs = xScale_, ys = yScale_;
        long j = 0;
        for (const auto& p : ser.widened) {
            // Asked once per 256 points, first at the 256th, so that a long series can be broken
            // off without a call for each point.
            if (s.keepGoing && (j & 255) == 255 && !(*s.keepGoing)()) {
                dc.SelectBrush(before);
                return false;
            }
            const int x = static_cast<int>(clampCoordinate(static_cast<long double>(p.first) * xs));
            const int y = static_cast<int>(-clampCoordinate(static_cast<long double>(p.second) * ys));
            switch (kind) {
            case KindDots: dc.SetPixel(x, y, colour); break;
            case KindCross:
                dc.MoveTo(x - half, y);
                // The + 1 makes both arms equally long, as LineTo leaves out the end point: size 6
                // reaches from x - 3 to x + 3.
                dc.LineTo(x + half + 1, y);
                dc.MoveTo(x, y - half);
                dc.LineTo(x, y + half + 1);
                break;
            case KindBars:
                // Negative y lies above the axis, so this is a positive value. Both directions
                // include the axis row 0, and a bar of height zero is not drawn.
                if (y < 0)
                    dc.Rectangle(x - half, y, x + half, 1);
                else if (y > 0)
                    dc.Rectangle(x - half, 0, x + half, y + 1);
                break;
            default:  // line, with markers for kinds 5..14
                // The first point just sets the start; a connecting line needs a point before it.
                if (j == 0)
                    dc.MoveTo(x, y);
                else
                    segment(dc, s, x, y);
                // Points 0, 20, 40 and so on get a marker. Kinds 5..9 and 10..14 both map to
                // shapes 1..5: kind 7 and kind 12 give shape 3.
                if (kind >= KindFirstMarker && j % 20 == 0)
                    marker(dc, kind <= 9 ? kind - 4 : kind - 9, x, y, s.markerHalf);
                break;
            }
            ++j;
        }
        // Bars and filled kinds changed the brush; the next series must find the one from before.
        dc.SelectBrush(before);
    }
    return true;
}

}  // namespace elvano::chart

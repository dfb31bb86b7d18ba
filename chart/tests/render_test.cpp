// The chart painted into an image: frame, clip, grid, axes, ticks, labels,
// legend and every series kind, checked on pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>

#include "chart/core/diagram.h"

using namespace elvano::chart;

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 160, 0);

QImage render(Diagram& d, int w = 640, int h = 480)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    QPainter p(&img);
    DeviceContext dc(p);
    d.Paint(dc);
    p.end();
    return img;
}

QColor at(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }
bool is(const QImage& img, int x, int y, const QColor& c) { return img.pixel(x, y) == c.rgb(); }
// A colour reduced to its RGB value, for comparisons with pixels.
QColor rgb(const QColor& c) { return QColor(c.rgb()); }

int countInBox(const QImage& img, int x0, int y0, int x1, int y1, const std::function<bool(QColor)>& f)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (f(QColor(img.pixel(x, y)))) ++n;
    return n;
}

struct Chart {
    std::unique_ptr<Diagram> d;
    Chart(Integer flags, long double xt = 25, long double xi = 2.5L, Integer w = 600, Integer h = 400,
          long double yf = 0, long double yt = 10, long double yi = 2)
    {
        d = std::make_unique<Diagram>(nullptr, 10, 10, w, h, Real(0), Real(xt), Real(yf), Real(yt), Real(xi), Real(yi),
                                      flags, AxisNumeric, "Title", "X", "Y");
        d->SetBackground(QColor(255, 255, 255));
        QFont f;
        f.setPixelSize(12);
        d->SetFont(f);
    }
};

}  // namespace

TEST(RenderFrame, RectangleExcludesRightAndBottomEdgeAndClips)
{
    Chart c(StandardFlags);
    c.d->SetBackground(QColor(255, 255, 200));
    const Integer id = c.d->AddSeries(KindLine, 0, makePen(PsSolid, 1, Red));
    // A line that leaves the frame on the right.
    c.d->AddPoint(id, Real(0), Real(5));
    c.d->AddPoint(id, Real(100), Real(5));
    const QImage img = render(*c.d);
    const QColor frame = rgb(c.d->framePen().color());
    // Frame pixels at L..L+W and T..T+H.
    EXPECT_EQ(at(img, 10, 10), frame);
    EXPECT_EQ(at(img, 610, 10), frame);
    EXPECT_EQ(at(img, 610, 410), frame);
    EXPECT_EQ(at(img, 10, 410), frame);
    EXPECT_EQ(at(img, 611, 200), QColor(255, 255, 255));
    EXPECT_EQ(at(img, 300, 411), QColor(255, 255, 255));
    // The background fills the inside.
    EXPECT_EQ(at(img, 605, 20), QColor(255, 255, 200));
    // The red line is clipped inside the frame.
    const int y = c.d->YToPixel(Real(5));
    EXPECT_TRUE(is(img, 609, y, Red));
    EXPECT_FALSE(is(img, 610, y, Red));
    EXPECT_FALSE(is(img, 611, y, Red));
    EXPECT_EQ(countInBox(img, 611, 0, 639, 479, [](QColor q) { return q == Red; }), 0);
}

TEST(RenderFrame, WithoutBitZeroTheFrameHasTheWindowColour)
{
    Chart c(DfTicks);
    c.d->SetBackground(QColor(200, 200, 255));
    const QImage img = render(*c.d);
    EXPECT_EQ(at(img, 10, 100), rgb(c.d->windowPen().color()));
    EXPECT_EQ(at(img, 11, 100), QColor(200, 200, 255));
}

TEST(RenderAxes, GridTicksAndAxesAtTheirPositions)
{
    Chart c(StandardFlags);
    const QImage img = render(*c.d);
    const int ox = c.d->originX(), oy = c.d->originY();
    const QColor frame = rgb(c.d->framePen().color());
    const QColor grid = rgb(c.d->gridPen().color());
    // X axis from L + M to L + W - M (the end point left out).
    for (int x = 30; x <= 590; ++x) ASSERT_EQ(at(img, x, oy), frame) << x;
    EXPECT_NE(at(img, 591, oy), frame);
    // Y axis from T + H - M up to T + M (exclusive of T + M - 1).
    for (int y = 30; y <= 390; ++y) ASSERT_EQ(at(img, ox, y), frame) << y << " ox " << ox;
    EXPECT_NE(at(img, ox, 29), frame);
    // Ticks every 2.5 on X: from -2 to 2 around the axis.
    for (int k = 1; k <= 10; ++k) {
        const int x = c.d->XToPixel(Real(2.5L * k));
        EXPECT_EQ(at(img, x, oy - 2), frame) << k;
        EXPECT_EQ(at(img, x, oy + 2), frame) << k;
        EXPECT_NE(at(img, x, oy - 3), frame) << k;
        // A dotted grid line runs through the whole height.
        EXPECT_GT(countInBox(img, x, 11, x, oy - 4, [&](QColor q) { return q == grid; }), 40) << k;
        // Between the lines only the crossings with the five horizontal
        // grid lines above the axis.
        EXPECT_LE(countInBox(img, x - 8, 11, x - 8, oy - 4, [&](QColor q) { return q == grid; }), 5) << k;
    }
    for (int k = 1; k <= 5; ++k) {
        const int y = c.d->YToPixel(Real(2 * k));
        EXPECT_EQ(at(img, ox - 2, y), frame) << k;
        EXPECT_EQ(at(img, ox + 2, y), frame) << k;
        EXPECT_NE(at(img, ox - 3, y), frame) << k;
    }
}

TEST(RenderAxes, ZeroIncrementLeavesGridTicksAndLabelsOut)
{
    Chart c(StandardFlags, 25, 0, 600, 400, 0, 10, 0);
    const QImage img = render(*c.d);
    const QColor grid = rgb(c.d->gridPen().color());
    EXPECT_EQ(countInBox(img, 40, 40, 560, c.d->originY() - 20, [&](QColor q) { return q == grid; }), 0);
    // Only the two axes and the titles are drawn below the X axis region.
    const int oy = c.d->originY();
    EXPECT_EQ(countInBox(img, 40, oy + 4, 580, oy + 20, [](QColor q) { return qGray(q.rgb()) < 128; }), 0);
}

TEST(RenderAxes, ArrowHeadsWithBitOne)
{
    Chart c(StandardFlags | DfArrows);
    const QImage img = render(*c.d);
    const int oy = c.d->originY(), ox = c.d->originX();
    const QColor frame = rgb(c.d->framePen().color());
    // The arrow on X: lines from (590 - 6, oy +- i) towards (590, oy).
    EXPECT_EQ(at(img, 584, oy + 3), frame);
    EXPECT_EQ(at(img, 584, oy - 3), frame);
    EXPECT_EQ(at(img, ox + 3, 36), frame);
    Chart plain(StandardFlags);
    const QImage none = render(*plain.d);
    EXPECT_NE(at(none, 584, oy + 3), frame);
}

TEST(RenderLabels, ZeroLabelOnlyWithBitFive)
{
    auto ink = [](const QImage& img, int ox, int oy) {
        // Just right of and below the origin, clear of the axes and ticks.
        return countInBox(img, ox + 4, oy + 4, ox + 20, oy + 20, [](QColor q) { return qGray(q.rgb()) < 128; });
    };
    Chart without(StandardFlags);
    Chart with(StandardFlags | DfZeroLabel);
    const QImage a = render(*without.d);
    const QImage b = render(*with.d);
    EXPECT_EQ(ink(a, without.d->originX(), without.d->originY()), 0);
    EXPECT_GT(ink(b, with.d->originX(), with.d->originY()), 5);
    // The label 2.5 starts at its tick, three units below the axis.
    const int x = without.d->XToPixel(Real(2.5L));
    const int oy = without.d->originY();
    EXPECT_GT(countInBox(a, x, oy + 3, x + 25, oy + 20, [](QColor q) { return qGray(q.rgb()) < 128; }), 5);
    EXPECT_EQ(countInBox(a, x - 12, oy + 4, x - 2, oy + 20, [](QColor q) { return qGray(q.rgb()) < 128; }), 0);
}

TEST(RenderLabels, AtTheFrameEdgesWithoutBitFour)
{
    Chart c(DfFrame | DfZeroLabel);
    const QImage img = render(*c.d);
    // X labels hang below the bottom frame edge (clipped there) and Y
    // labels start at the left edge: nothing is written beside the axes.
    const int ox = c.d->originX(), oy = c.d->originY();
    EXPECT_EQ(countInBox(img, ox + 4, oy + 4, 580, oy + 16, [](QColor q) { return qGray(q.rgb()) < 128; }), 0);
    EXPECT_GT(countInBox(img, 12, 40, 28, 380, [](QColor q) { return qGray(q.rgb()) < 128; }), 10);
}

TEST(RenderLegend, BoxesFromTheFirstEntry)
{
    EdArray legend{};
    std::strcpy(legend[1].data, "twelve chars");
    std::strcpy(legend[2].data, "b");
    std::strcpy(legend[3].data, "c");
    Diagram d(nullptr, 10, 10, 600, 400, Real(0), Real(25), Real(0), Real(10), Real(2.5L), Real(2), StandardFlags,
              AxisNumeric, "", "", "", legend, 3);
    d.SetBackground(QColor(255, 255, 200));
    for (int i = 0; i < 3; ++i) d.AddSeries(static_cast<Integer>(i + 5), 0, makePen(PsSolid, 1, Red));
    const QImage img = render(d);
    const int ox = d.originX(), oy = d.originY();
    const int b = 10 + 10 - oy;
    const int n = 3;
    auto px = [&](int rx, int ry) { return at(img, ox + rx, oy + ry); };
    const QColor black(0, 0, 0), white(255, 255, 255);
    // Shadow box (50, b + 46, 215, b + n * 21 + 56), white box
    // (40, b + 36, 205, b + n * 21 + 46).
    EXPECT_EQ(px(210, b + 60), black);  // shadow right of the white box
    EXPECT_EQ(px(214, b + 60), black);
    EXPECT_EQ(px(215, b + 60), QColor(255, 255, 200));
    EXPECT_EQ(px(100, b + n * 21 + 55), black);  // shadow below the white box
    EXPECT_EQ(px(100, b + n * 21 + 56), QColor(255, 255, 200));
    EXPECT_EQ(px(45, b + n * 21 + 50), QColor(255, 255, 200));  // left of the shadow
    EXPECT_EQ(px(40, b + 40), rgb(d.framePen().color()));       // white box outline
    EXPECT_EQ(px(204, b + 40), rgb(d.framePen().color()));
    EXPECT_EQ(px(200, b + 40), white);  // inside, covering the grid
    // Entry markers in the series pens at (55, b + i * 21 + 26): a triangle
    // pointing up for entry 1 (its base 7 below the centre), a square for 2.
    EXPECT_EQ(px(55, b + 21 + 26 + 7), Red);
    EXPECT_EQ(px(48, b + 42 + 26 - 7), Red);
    EXPECT_EQ(px(48, b + 42 + 26), Red);    // left side of the square
    EXPECT_EQ(px(52, b + 42 + 26), white);  // filled with the white legend brush
}

TEST(RenderSeries, MarkersOnEveryTwentiethPoint)
{
    // 45 points, one per unit, at Y = 5; triangle markers at 0, 20 and 40.
    Chart c(DfFrame, 44, 0, 600, 400, 0, 10, 0);
    const Integer id = c.d->AddSeries(5, 0, makePen(PsSolid, 1, Red));
    for (int j = 0; j < 45; ++j) c.d->AddPoint(id, Real(j), Real(5));
    const QImage img = render(*c.d);
    const int y = c.d->YToPixel(Real(5));
    for (int j = 0; j < 44; ++j) {
        const int x = c.d->XToPixel(Real(j));
        // The base of a triangle pointing up lies 7 below the point.
        EXPECT_EQ(is(img, x, y + 7, Red), j % 20 == 0) << j;
        EXPECT_EQ(is(img, x, y - 6, Red), j % 20 == 0) << j;
        EXPECT_TRUE(is(img, x, y, Red)) << j;
    }
}

TEST(RenderSeries, OutlineAndFilledSquares)
{
    Chart c(DfFrame, 10, 0, 600, 400, 0, 10, 0);
    c.d->SetBackground(QColor(255, 255, 200));
    const Integer outline = c.d->AddSeries(6, 0, makePen(PsSolid, 1, Red));
    const Integer filled = c.d->AddSeries(11, 0, makePen(PsSolid, 1, Green));
    c.d->AddPoint(outline, Real(2), Real(5));
    c.d->AddPoint(filled, Real(6), Real(5));
    const QImage img = render(*c.d);
    const int y = c.d->YToPixel(Real(5));
    const int x1 = c.d->XToPixel(Real(2)), x2 = c.d->XToPixel(Real(6));
    EXPECT_EQ(at(img, x1 - 7, y), Red);
    EXPECT_EQ(at(img, x1 + 6, y), Red);
    EXPECT_EQ(at(img, x1 + 7, y), QColor(255, 255, 200));
    EXPECT_EQ(at(img, x1 - 3, y - 3), QColor(255, 255, 200));  // filled with the background
    EXPECT_EQ(at(img, x2 - 3, y - 3), Green);                  // filled with the marker brush
}

TEST(RenderSeries, BarsHaveTheirWidthFromSizeAndIncrement)
{
    // x scale 40 per unit and increment 1: size 50 gives half width 10.
    Chart c(DfFrame, 10, 1, 470, 400, 0, 10, 0);
    ASSERT_EQ(c.d->xScale(), 40);
    const Integer id = c.d->AddSeries(KindBars, 50, makePen(PsSolid, 1, Red));
    c.d->AddPoint(id, Real(5), Real(5));
    c.d->AddPoint(id, Real(8), Real(0));
    const QImage img = render(*c.d);
    const int x = c.d->XToPixel(Real(5));
    const int top = c.d->YToPixel(Real(5));
    const int oy = c.d->originY();
    const int row = (top + oy) / 2;
    const QColor frame = rgb(c.d->framePen().color());
    EXPECT_EQ(at(img, x - 10, row), frame);
    EXPECT_EQ(at(img, x + 9, row), frame);
    EXPECT_EQ(at(img, x - 11, row), QColor(255, 255, 255));
    EXPECT_EQ(at(img, x + 10, row), QColor(255, 255, 255));
    EXPECT_EQ(countInBox(img, x - 9, row, x + 8, row, [](QColor q) { return q == Red; }), 18);
    // From the point down to the axis (the rectangle reaches y = 1).
    EXPECT_EQ(at(img, x, top), frame);
    EXPECT_EQ(at(img, x, oy), frame);
    EXPECT_EQ(at(img, x, oy + 1), QColor(255, 255, 255));
    // A point on the axis draws nothing.
    const int x8 = c.d->XToPixel(Real(8));
    EXPECT_EQ(at(img, x8, oy - 1), QColor(255, 255, 255));
}

TEST(RenderSeries, BarsBelowTheAxis)
{
    Chart c(DfFrame, 10, 1, 470, 400, -10, 10, 0);
    const Integer id = c.d->AddSeries(KindBars, 50, makePen(PsSolid, 1, Red));
    c.d->AddPoint(id, Real(5), Real(-5));
    const QImage img = render(*c.d);
    const int x = c.d->XToPixel(Real(5));
    const int bottom = c.d->YToPixel(Real(-5));
    const int oy = c.d->originY();
    EXPECT_EQ(at(img, x, oy), rgb(c.d->framePen().color()));
    EXPECT_EQ(at(img, x, bottom), rgb(c.d->framePen().color()));
    EXPECT_EQ(at(img, x, bottom + 1), QColor(255, 255, 255));
    EXPECT_EQ(at(img, x, (oy + bottom) / 2), Red);
}

TEST(RenderSeries, CrossesDotsAndLines)
{
    Chart c(DfFrame, 10, 0, 600, 400, 0, 10, 0);
    const Integer cross = c.d->AddSeries(KindCross, 10, makePen(PsSolid, 1, Red));
    const Integer dots = c.d->AddSeries(KindDots, 0, makePen(PsSolid, 1, Green));
    const Integer line = c.d->AddSeries(KindLine, 0, makePen(PsSolid, 1, QColor(0, 0, 255)));
    c.d->AddPoint(cross, Real(2), Real(5));
    c.d->AddPoint(dots, Real(5), Real(5));
    // Added in reverse order: drawn from (6, 8) to (9, 8).
    c.d->AddPoint(line, Real(9), Real(8));
    c.d->AddPoint(line, Real(6), Real(8));
    const QImage img = render(*c.d);
    const int y = c.d->YToPixel(Real(5));
    const int xc = c.d->XToPixel(Real(2));
    EXPECT_EQ(at(img, xc - 5, y), Red);
    EXPECT_EQ(at(img, xc + 5, y), Red);
    EXPECT_NE(at(img, xc + 6, y), Red);
    EXPECT_NE(at(img, xc - 6, y), Red);
    EXPECT_EQ(at(img, xc, y - 5), Red);
    EXPECT_EQ(at(img, xc, y + 5), Red);
    EXPECT_NE(at(img, xc, y + 6), Red);
    const int xd = c.d->XToPixel(Real(5));
    EXPECT_EQ(at(img, xd, y), Green);
    EXPECT_EQ(countInBox(img, xd - 3, y - 3, xd + 3, y + 3, [](QColor q) { return q == Green; }), 1);
    const int y8 = c.d->YToPixel(Real(8));
    const int x6 = c.d->XToPixel(Real(6)), x9 = c.d->XToPixel(Real(9));
    EXPECT_EQ(at(img, x6, y8), QColor(0, 0, 255));
    EXPECT_EQ(at(img, x9 - 1, y8), QColor(0, 0, 255));
    EXPECT_NE(at(img, x9, y8), QColor(0, 0, 255));  // a line leaves out its end point
}

TEST(RenderSeries, LowRectangleCollapsesOntoTheOrigin)
{
    // 90 high window: SetBounds(10, 10, w - 20, 70).
    Chart c(StandardFlags, 25, 2.5L, 600, 400);
    c.d->SetBounds(10, 10, 600, 69);
    const Integer id = c.d->AddSeries(KindLine, 0, makePen(PsSolid, 1, Red));
    c.d->AddPoint(id, Real(1), Real(1));
    c.d->AddPoint(id, Real(20), Real(9));
    const QImage img = render(*c.d);
    EXPECT_EQ(at(img, 10, 10), rgb(c.d->framePen().color()));
    EXPECT_EQ(at(img, 610, 79), rgb(c.d->framePen().color()));
    EXPECT_EQ(countInBox(img, 0, 0, 639, 479, [](QColor q) { return q == Red; }), 0);
}

TEST(RenderTitles, PlacedAboveTheFrameCentreOrLeft)
{
    auto inkColumns = [](const QImage& img, int y0, int y1) {
        int lo = 10000, hi = -1;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return std::make_pair(lo, hi);
    };
    Diagram centred(nullptr, 10, 10, 600, 400, Real(0), Real(1), Real(0), Real(1), Real(0), Real(0), DfFrame,
                    AxisNumeric, "A chart title", "", "");
    QFont f;
    f.setPixelSize(12);
    centred.SetFont(f);
    const QImage a = render(centred);
    auto [lo, hi] = inkColumns(a, 16, 28);
    ASSERT_LT(lo, hi);
    EXPECT_NEAR((lo + hi) / 2.0, 10 + 300, 4);
    Diagram left(nullptr, 10, 10, 600, 400, Real(0), Real(1), Real(0), Real(1), Real(0), Real(0), DfFrame | DfTitleLeft,
                 AxisNumeric, "A chart title", "", "");
    left.SetFont(f);
    const QImage b = render(left);
    auto [lo2, hi2] = inkColumns(b, 16, 28);
    EXPECT_LE(lo2, 15);
    EXPECT_GT(hi2, lo2);
}

TEST(RenderLabels, MonthNamesAtTheirTicks)
{
    Diagram d(nullptr, 10, 10, 600, 400, Real(0), Real(12), Real(0), Real(10), Real(1), Real(0), StandardFlags,
              AxisMonths, "", "", "");
    d.SetBackground(QColor(255, 255, 255));
    QFont f;
    f.setPixelSize(12);
    d.SetFont(f);
    const QImage img = render(d);
    const int oy = d.originY();
    auto ink = [&](int x0, int x1) {
        return countInBox(img, x0, oy + 4, x1, oy + 18, [](QColor q) { return qGray(q.rgb()) < 128; });
    };
    // A label starts at each month's tick; nothing is written left of
    // January's tick (there is no label at 0).
    for (int m = 1; m <= 12; ++m) {
        const int x = d.XToPixel(Real(m));
        EXPECT_GT(ink(x, x + 12), 3) << m;
    }
    EXPECT_EQ(ink(d.originX() + 2, d.XToPixel(Real(1)) - 2), 0);
}

TEST(RenderPens, StyledOneUnitLinesAndWidePens)
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    {
        QPainter p(&img);
        DeviceContext dc(p);
        dc.SelectPen(makePen(PsDot, 1, Red));
        dc.MoveTo(0, 5);
        dc.LineTo(30, 5);
        // The pattern runs on into the next line of the same pen.
        dc.LineTo(30, 20);
        dc.SelectPen(makePen(PsDot, 3, Green));  // wide: solid, round ends
        dc.MoveTo(10, 30);
        dc.LineTo(40, 30);
        dc.IntersectClipRect(0, 0, 50, 40);
        dc.MoveTo(40, 35);
        dc.LineTo(70, 35);
    }
    // Dots: three on, three off.
    for (int x = 0; x < 30; ++x) EXPECT_EQ(is(img, x, 5, Red), (x % 6) < 3) << x;
    // The second line starts at pattern position 30 (on) instead of again
    // at 0: on at 5..7, off at 8..10, on at 11..13.
    for (int y = 5; y < 20; ++y) EXPECT_EQ(is(img, 30, y, Red), ((y - 5) % 6) < 3) << y;
    EXPECT_FALSE(is(img, 30, 20, Red));
    for (int x = 10; x <= 40; ++x) {
        EXPECT_TRUE(is(img, x, 29, Green)) << x;
        EXPECT_TRUE(is(img, x, 31, Green)) << x;
        EXPECT_FALSE(is(img, x, 28, Green)) << x;
        EXPECT_FALSE(is(img, x, 32, Green)) << x;
    }
    EXPECT_TRUE(is(img, 9, 30, Green));  // round end
    EXPECT_FALSE(is(img, 8, 30, Green));
    // Clipped at x = 50.
    EXPECT_TRUE(is(img, 49, 35, Green));
    EXPECT_FALSE(is(img, 50, 35, Green));
}

TEST(RenderPens, MarkersWithWidePensMatchTheirOutline)
{
    Chart c(DfFrame, 10, 0, 600, 400, 0, 10, 0);
    c.d->SetBackground(QColor(255, 255, 200));
    const Integer square = c.d->AddSeries(6, 0, makePen(PsSolid, 3, Red));
    const Integer circle = c.d->AddSeries(13, 0, makePen(PsSolid, 3, Green));
    for (int i = 0; i < 41; ++i) c.d->AddPoint(square, Real(i / 4.0L), Real(3));
    for (int i = 0; i < 41; ++i) c.d->AddPoint(circle, Real(i / 4.0L), Real(7));
    const QImage img = render(*c.d);
    const int y3 = c.d->YToPixel(Real(3)), y7 = c.d->YToPixel(Real(7));
    for (int j : {0, 20, 40}) {
        const int x = c.d->XToPixel(Real(j / 4.0L));
        // Square (x - 7, y - 7, x + 7, y + 7) outlined 3 wide, background inside.
        EXPECT_TRUE(is(img, x - 7, y3 - 4, Red)) << j;
        EXPECT_TRUE(is(img, x + 6, y3 + 4, Red)) << j;
        EXPECT_EQ(at(img, x - 3, y3 - 3), QColor(255, 255, 200)) << j;
        EXPECT_FALSE(is(img, x - 10, y3 - 4, Red)) << j;
        // Filled circle of the series colour.
        EXPECT_TRUE(is(img, x - 2, y7 - 3, Green)) << j;
        EXPECT_TRUE(is(img, x, y7 - 7, Green)) << j;
        EXPECT_FALSE(is(img, x - 7, y7 - 7, Green)) << j;  // outside the circle's corner
    }
}

// Label and title places of charts that used to crowd: a y axis of
// thousands at an increment of 20, x labels with an offset at a fine
// increment, and a small chart with long titles.  No two labels of an axis
// touch, the kept labels are whole multiples of k increments, no title
// covers another title, a label or the data, and the grid keeps every
// increment.
TEST(RenderLayout, LabelsThinnedAndTitlesClearOfEachOtherAndOfTheData)
{
    struct Case {
        const char* name;
        Integer w, h;
        long double xt, xi, yt, yi, xOffset;
        const char *title, *xTitle, *yTitle;
        int fontPixels;  // 18: no room for the x title below the labels
    } cases[] = {
        {"eluogram", 900, 600, 30, 2.5L, 3000, 20, 0, "Normalized Concentration Signal", "t / min", "S / mV", 12},
        {"large font", 900, 600, 30, 2.5L, 3000, 20, 0, "Normalized Concentration Signal", "t / min", "S / mV", 18},
        {"fine x", 500, 400, 30, 0.5L, 10, 2, 10.5L, "Concentration Signal", "t / min", "S / mV", 12},
        {"statistics", 300, 220, 100, 5, 40, 5, 0, "Histogram of the left baseline", "Intervall - Nr.:", "[%]", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The construction range is the label offset, as the windows use it.
        Diagram d(nullptr, 10, 10, c.w, c.h, Real(c.xOffset), Real(c.xOffset + c.xt), Real(0), Real(c.yt), Real(c.xi),
                  Real(c.yi), StandardFlags, AxisNumeric, c.title, c.xTitle, c.yTitle);
        QFont f;
        f.setPixelSize(c.fontPixels);
        d.SetFont(f);
        d.SetScaling(Real(0), Real(c.xt), Real(0), Real(c.yt), Real(c.xi), Real(c.yi));
        const ChartLayout l = d.screenLayout();
        // The grid keeps every increment.
        EXPECT_EQ(gridRun(0, c.xt, c.xi, false).size(), std::size_t(std::llround(c.xt / c.xi)) + 1);
        for (const auto* axis : {&l.x, &l.y}) {
            const bool isX = axis == &l.x;
            const int every = isX ? l.xEvery : l.yEvery;
            const long double inc = isX ? c.xi : c.yi;
            ASSERT_GE(axis->size(), 3u);
            for (std::size_t i = 0; i < axis->size(); ++i) {
                const long double steps = (*axis)[i].v / inc;
                EXPECT_NEAR(std::fmod(std::fabs(steps), every), 0, 1e-6) << (*axis)[i].text.toStdString();
                for (std::size_t j = i + 1; j < axis->size(); ++j)
                    EXPECT_FALSE((*axis)[i].box.adjusted(-1, -1, 1, 1).intersects((*axis)[j].box))
                        << (*axis)[i].text.toStdString() << " / " << (*axis)[j].text.toStdString();
            }
        }
        // The data: the plotting area above the x axis.
        const QRect data(0, -int(d.yTo() * d.yScale()), int(d.xTo() * d.xScale()), int(d.yTo() * d.yScale()));
        const QRect titles[] = {l.title, l.xTitle, l.yTitle};
        for (int a = 0; a < 3; ++a) {
            ASSERT_FALSE(titles[a].isEmpty()) << a;
            for (int b = a + 1; b < 3; ++b) EXPECT_FALSE(titles[a].intersects(titles[b])) << a << " " << b;
            for (const auto* axis : {&l.x, &l.y})
                for (const PlacedLabel& p : *axis)
                    EXPECT_FALSE(p.box.intersects(titles[a])) << a << " " << p.text.toStdString();
        }
        EXPECT_FALSE(l.xTitle.intersects(data));
        // What is painted is what the layout says: ink where the x title is.
        const QImage img = render(d, c.w + 20, c.h + 20);
        const QRect onImage = l.xTitle.translated(d.originX(), d.originY());
        EXPECT_GT(countInBox(img, onImage.left(), onImage.top(), onImage.right(), onImage.bottom(),
                             [](QColor q) { return qGray(q.rgb()) < 128; }),
                  3);
    }
}

// The chart model: rescaling, coordinate conversions, series and points,
// and the runs of grid lines and labels.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/core/diagram.h"

using namespace elvano::chart;

namespace {

// The range and increment arguments are narrowed to Real here, so a chart sees values in that
// precision and not in long double. The titles are literals because a chart goes on reading the
// title buffers it was given, which must outlive it.
std::unique_ptr<Diagram> make(Integer l, Integer t, Integer w, Integer h, long double xf, long double xt,
                              long double yf, long double yt, long double xi = 1, long double yi = 1,
                              Integer axisKind = AxisNumeric)
{
    return std::make_unique<Diagram>(nullptr, l, t, w, h, Real(xf), Real(xt), Real(yf), Real(yt), Real(xi), Real(yi),
                                     StandardFlags, axisKind, "", "", "");
}

// Rounding with ties to even, written out for the oracle.
long evenRound(long double v)
{
    // floor goes down for negative values too, so d lies in 0 up to but not including 1 for both
    // signs. For -2.5, f is -3 and d is 0.5, which leads to the tie below.
    const long double f = std::floor(v);
    const long double d = v - f;
    if (d < 0.5L) return static_cast<long>(f);
    if (d > 0.5L) return static_cast<long>(f) + 1;
    // fmod keeps the sign of f, so an odd negative f gives -1. Comparing with 0 works for both
    // signs: -3 is odd and moves up to -2, while -2 for a tie at -1.5 is even and stays.
    return static_cast<long>(std::fmod(f, 2.0L) == 0 ? f : f + 1);
}

}  // namespace

TEST(RoundEven, TiesGoToTheEvenNeighbour)
{
    const struct {
        long double v;
        long r;
    } cases[] = {{0.5L, 0},   {1.5L, 2},    {2.5L, 2},    {-0.5L, 0},  {-1.5L, -2},
                 {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3}, {-2.6L, -3}, {7.0L, 7}};
    for (const auto& c : cases) EXPECT_EQ(roundEven(c.v), c.r) << static_cast<double>(c.v);
}

TEST(DiagramRescale, RangesTakeInZeroAndSwap)
{
    // The third row shows both steps: 7..3 is first swapped to 3..7, then widened to 0..7. A range
    // wholly below zero is widened at its upper end, so -2..-5 becomes -5..0. Whole numbers are
    // exact in Real, which allows the comparisons without a tolerance.
    const struct {
        long double xf, xt, yf, yt;
        long double exf, ext, eyf, eyt;
    } cases[] = {
        {500, 600, 0, 10, 0, 600, 0, 10}, {-5, -2, 0, 10, -5, 0, 0, 10}, {7, 3, 0, 10, 0, 7, 0, 10},
        {0, 10, 500, 600, 0, 10, 0, 600}, {0, 10, -2, -5, 0, 10, -5, 0}, {-3, 4, -1, 2, -3, 4, -1, 2},
    };
    for (const auto& c : cases) {
        auto d = make(10, 10, 600, 400, c.xf, c.xt, c.yf, c.yt);
        EXPECT_EQ(d->xFrom(), c.exf);
        EXPECT_EQ(d->xTo(), c.ext);
        EXPECT_EQ(d->yFrom(), c.eyf);
        EXPECT_EQ(d->yTo(), c.eyt);
        // Label offsets are the ranges as passed, before any rescaling.
        EXPECT_EQ(d->xLabelOffset(), c.xf);
        EXPECT_EQ(d->yLabelOffset(), c.yf);
    }
}

TEST(DiagramRescale, ScalesAndOrigin)
{
    // Each range here is in ascending order and contains or touches 0, so rescaling leaves it as
    // it is and the expected values can be computed from the raw ends. A row that breaks this rule
    // would need the widened range in the formulas below.
    const struct {
        Integer l, t, w, h;
        long double xf, xt, yf, yt;
    } cases[] = {
        {10, 10, 600, 400, 0, 25, 0, 10},
        {10, 10, 600, 400, -5, 5, -2, 8},
        {0, 0, 1600, 1200, -3, 17, -40, 0},
        {5, 7, 333, 222, 0, 7, 0, 3},
    };
    for (const auto& c : cases) {
        auto d = make(c.l, c.t, c.w, c.h, c.xf, c.xt, c.yf, c.yt);
        // The 70 is the space outside the plotting area: two margins of 20 plus 30 across, and two
        // margins of 20 plus twice 15 down. The first row gives 530 / 25 = 21.2 across and 330 /
        // 10 = 33 down.
        const long double xs = static_cast<long double>(c.w - 70) / (c.xt - c.xf);
        const long double ys = static_cast<long double>(c.h - 70) / (c.yt - c.yf);
        // The tolerance is relative to the scale because the chart computes in Real, which is
        // coarser than the long double used for the expected value.
        EXPECT_NEAR(d->xScale(), xs, 1e-9L * xs);
        EXPECT_NEAR(d->yScale(), ys, 1e-9L * ys);
        // The origin lies as far inside the area as the range reaches below zero. In the second
        // row, 5 units at 53 pixels put it at 10 + 20 + 265 = 295, and 2 units at 33 put it at 410
        // - 20 - 66 - 15 = 309.
        EXPECT_EQ(d->originX(), c.l + 20 + evenRound(std::fabs(c.xf) * xs));
        EXPECT_EQ(d->originY(), c.t + c.h - 20 - evenRound(std::fabs(c.yf) * ys) - 15);
        // The plotting area: from left + margin to left + width - margin - 30.
        EXPECT_EQ(d->XToPixel(Real(c.xf)), c.l + 20);
        // Both ends must land exactly on the border of the area even when the scale is not whole.
        // In the last row the scale is 263 / 7, and origin and offset are rounded separately, yet
        // they have to add up to 263.
        EXPECT_EQ(d->XToPixel(Real(c.xt)), c.l + c.w - 20 - 30);
        EXPECT_EQ(d->YToPixel(Real(c.yt)), c.t + 20 + 15);
        EXPECT_EQ(d->YToPixel(Real(c.yf)), c.t + c.h - 20 - 15);
    }
}

TEST(DiagramRescale, TooLowGivesZeroScalesButSeventyDoesNot)
{
    // 69 is one below the limit. The width would be enough for an X scale, but one side that is
    // too small clears both scales and both origins together.
    auto low = make(10, 10, 600, 69, 0, 25, 0, 10);
    EXPECT_EQ(low->xScale(), 0);
    EXPECT_EQ(low->yScale(), 0);
    EXPECT_EQ(low->originX(), 0);
    EXPECT_EQ(low->originY(), 0);
    // Height 70 leaves a plotting area of 0: the y scale is 0 but the
    // origin is computed.
    auto seventy = make(10, 10, 600, 70, 0, 25, 0, 10);
    EXPECT_EQ(seventy->yScale(), 0);
    EXPECT_GT(seventy->xScale(), 0);
    // The range starts at 0, so the origin is on the left border of the area: 10 + 20.
    EXPECT_EQ(seventy->originX(), 30);
    EXPECT_EQ(seventy->originY(), 10 + 70 - 20 - 15);
    // After SetBounds the rule is applied again.
    seventy->SetBounds(10, 10, 600, 50);
    // The results computed for height 70 must not survive the smaller rectangle. A chart resized
    // below the limit goes back to zeros, just like one built that way.
    EXPECT_EQ(seventy->xScale(), 0);
    EXPECT_EQ(seventy->originY(), 0);
}

TEST(DiagramRescale, GuardsAgainstNarrowRectanglesAndEqualEnds)
{
    // Narrower than the plotting area: treated like a rectangle too low,
    // never a negative scale.
    auto narrow = make(10, 10, 60, 400, 0, 25, 0, 10);
    // Without the guard the scale would be (60 - 70) / 25 = -0.4, which would mirror the chart.
    EXPECT_EQ(narrow->xScale(), 0);
    EXPECT_EQ(narrow->yScale(), 0);
    EXPECT_EQ(narrow->originX(), 0);
    // 0..0 is scaled as one unit.
    auto flat = make(10, 10, 600, 400, 0, 0, 0, 0);
    // The whole plotting area counts as one unit here: 600 - 70 = 530 across and 400 - 70 = 330
    // down. A division by the range width of 0 would give no usable scale.
    EXPECT_EQ(flat->xScale(), 530);
    EXPECT_EQ(flat->yScale(), 330);
    EXPECT_TRUE(std::isfinite(flat->XToValue(100)));
}

TEST(DiagramRescale, SetScalingKeepsTheLabelOffsets)
{
    // The offsets are fixed by the range ends given at construction, 12.75 and 3. The new range
    // 1..5 goes through the same widening as at construction and becomes 0..5, while the labels
    // still count from the first range.
    auto d = make(10, 10, 600, 400, 12.75L, 40, 3, 9);
    d->SetScaling(Real(1), Real(5), Real(-2), Real(2), Real(0.5), Real(1));
    EXPECT_EQ(d->xLabelOffset(), 12.75L);
    EXPECT_EQ(d->yLabelOffset(), 3);
    EXPECT_EQ(d->xFrom(), 0);
    EXPECT_EQ(d->xTo(), 5);
    EXPECT_EQ(d->yFrom(), -2);
    EXPECT_EQ(d->xIncrement(), 0.5L);
}

TEST(DiagramRescale, MonthAndWeekdayAxesFixTheirRange)
{
    // The ends 3 and 99 and the increment 7 are ignored for this axis kind. The X axis is set to
    // twelve steps of 1, whatever the caller passes.
    auto months = make(10, 10, 600, 400, 3, 99, 0, 10, 7, 1, AxisMonths);
    EXPECT_EQ(months->xFrom(), 0);
    EXPECT_EQ(months->xTo(), 12);
    EXPECT_EQ(months->xIncrement(), 1);
    auto days = make(10, 10, 600, 400, 3, 99, 0, 10, 7, 1, AxisWeekdays);
    EXPECT_EQ(days->xTo(), 7);
    // Kinds 1 and 2 do not swap or take in 0 on the Y axis either.
    auto ys = make(10, 10, 600, 400, 0, 1, 5, 9, 1, 1, AxisMonths);
    // A numeric axis would have widened 5..9 to 0..9. Code that relies on 0 being inside the Y
    // range can do so only for numeric charts.
    EXPECT_EQ(ys->yFrom(), 5);
}

TEST(DiagramConversions, PixelsAndValues)
{
    // 170 wide: 100 units of plotting area over 0..100, one unit per value.
    auto d = make(0, 0, 170, 170, 0, 100, -50, 50);
    // These stop the test at once, since the pixel numbers below hold only for exactly one pixel
    // per unit.
    ASSERT_EQ(d->xScale(), 1);
    ASSERT_EQ(d->yScale(), 1);
    const int ox = d->originX(), oy = d->originY();
    EXPECT_EQ(ox, 20);
    EXPECT_EQ(oy, 170 - 20 - 50 - 15);
    // With scale 1 the rounding shows directly: the ties 2.5 and 4.5 go down to even numbers, 3.5
    // and 99.5 go up. The last row checks that the upper end still belongs to the range.
    const struct {
        long double x;
        int px;
    } xs[] = {{0, 0}, {2.5L, 2}, {3.5L, 4}, {4.5L, 4}, {99.5L, 100}, {100, 100}};
    for (const auto& c : xs) EXPECT_EQ(d->XToPixel(Real(c.x)), ox + c.px) << static_cast<double>(c.x);
    // -1 marks a value outside the range. The test is made on the value and not on the pixel, as
    // -0.001 would round to the origin itself and pass unnoticed.
    EXPECT_EQ(d->XToPixel(Real(-0.001L)), -1);
    EXPECT_EQ(d->XToPixel(Real(100.001L)), -1);
    EXPECT_EQ(d->YToPixel(Real(10)), oy - 10);
    // Pixels grow downwards, so a negative value lies below the axis. The distance 10.5 is a tie
    // and is rounded to the even 10.
    EXPECT_EQ(d->YToPixel(Real(-10.5L)), oy + 10);
    EXPECT_EQ(d->YToPixel(Real(50.5L)), -1);
    EXPECT_EQ(d->XToValue(static_cast<Integer>(ox + 30)), 30);
    // A point above the X axis gives a negative value.
    EXPECT_EQ(d->YToValue(static_cast<Integer>(oy - 20)), -20);
    // The result is the distance from the axis counted downwards, in units of the scale. A pixel 5
    // below the origin gives 5, although the value drawn there is -5.
    EXPECT_EQ(d->YToValue(static_cast<Integer>(oy + 5)), 5);
}

TEST(DiagramSeries, EqualXKeepsTheFirstAndPointsSortByX)
{
    auto d = make(10, 10, 600, 400, 0, 10, 0, 10);
    const Integer id = d->AddSeries(KindLine, 0);
    // The points arrive out of order to make insertion do the sorting: 1 has to go to the front
    // and 2.5 between 2 and 3. The second point at X = 2 is dropped with its Y of 9, so five calls
    // leave four points.
    d->AddPoint(id, Real(2), Real(5));
    d->AddPoint(id, Real(2), Real(9));
    d->AddPoint(id, Real(3), Real(1));
    d->AddPoint(id, Real(1), Real(4));
    d->AddPoint(id, Real(2.5L), Real(7));
    const DiagramSeries* s = d->findSeries(id);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->points.size(), 4u);
    const long double xs[] = {1, 2, 2.5L, 3}, ys[] = {4, 5, 7, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<long double>(s->points[i].X), xs[i]);
        EXPECT_EQ(static_cast<long double>(s->points[i].Y), ys[i]);
    }
}

TEST(DiagramSeries, UnknownIdentifiersChangeNothingAndIdentifiersAreNeverReused)
{
    auto d = make(10, 10, 600, 400, 0, 10, 0, 10);
    EXPECT_EQ(d->AddSeries(KindLine, 0), 1);
    d->AddPoint(1, Real(1), Real(1));
    // Identifier 7 was never handed out. Adding to it or removing it is silently ignored, with no
    // new series and no change to series 1.
    d->AddPoint(7, Real(2), Real(2));
    d->RemoveSeries(7);
    ASSERT_EQ(d->series().size(), 1u);
    EXPECT_EQ(d->series()[0].points.size(), 1u);
    d->RemoveSeries(1);
    EXPECT_TRUE(d->series().empty());
    // The list is empty at this point, yet the next identifier is 2. It comes from a running
    // counter and not from the series present, so an old identifier kept by a caller can't reach a
    // newer series.
    EXPECT_EQ(d->AddSeries(KindLine, 0), 2);
    EXPECT_EQ(d->AddSeries(KindDots, 0), 3);
    d->RemoveSeries(2);
    EXPECT_EQ(d->AddSeries(KindLine, 0), 4);
    ASSERT_EQ(d->series().size(), 2u);
    EXPECT_EQ(d->series()[0].identifier, 3);
    EXPECT_EQ(d->series()[1].identifier, 4);
    // Done empties the list but leaves the counter at its place and the chart usable: the next
    // series gets 5, after 4.
    d->Done();
    EXPECT_TRUE(d->series().empty());
    EXPECT_EQ(d->AddSeries(KindLine, 0), 5);
}

TEST(DiagramSeries, SizeDefaultsAndPens)
{
    auto d = make(10, 10, 600, 400, 0, 10, 0, 10);
    // A size of 0 or less asks for the default of the kind: 6 for crosses, 95 for bars and 0 for
    // the others tried here, including the kind number 5. Positive sizes are taken as they are.
    const struct {
        Integer kind, size, expected;
    } cases[] = {{KindCross, 0, 6},  {KindCross, -3, 6}, {KindCross, 10, 10}, {KindBars, 0, 95},
                 {KindBars, 50, 50}, {KindLine, 0, 0},   {5, -1, 0},          {KindDots, 4, 4}};
    for (const auto& c : cases) {
        const Integer id = d->AddSeries(c.kind, c.size);
        EXPECT_EQ(d->findSeries(id)->size, c.expected) << c.kind << " " << c.size;
        EXPECT_EQ(d->findSeries(id)->visible, 1);
        // A series added without a pen gets the pen of the chart window; one passed explicitly,
        // like the red one below, is kept.
        EXPECT_EQ(d->findSeries(id)->pen, d->windowPen());
    }
    const QPen red = makePen(PsSolid, 3, Qt::red);
    const Integer id = d->AddSeries(KindLine, 0, red);
    EXPECT_EQ(d->findSeries(id)->pen, red);
}

TEST(DiagramLegend, CopiesAtMostTenEntries)
{
    EdArray legend{};
    // The entries count from 1, so slot 0 stays empty. All ten slots are filled on purpose: the
    // empty answer for entry 4 further down then comes from the count of 3 and not from an empty
    // slot.
    for (int i = 1; i <= 10; ++i) std::snprintf(legend[i].data, 129, "file %d", i);
    Diagram d(nullptr, 10, 10, 600, 400, Real(0), Real(1), Real(0), Real(1), Real(1), Real(1), StandardFlags,
              AxisNumeric, "", "", "", legend, 3);
    EXPECT_EQ(d.legendCount(), 3);
    EXPECT_EQ(d.legendEntry(1), "file 1");
    EXPECT_EQ(d.legendEntry(3), "file 3");
    EXPECT_EQ(d.legendEntry(4), "");
    Diagram many(nullptr, 10, 10, 600, 400, Real(0), Real(1), Real(0), Real(1), Real(1), Real(1), StandardFlags,
                 AxisNumeric, "", "", "", legend, 25);
    // The count of 25 is cut to 10, so a caller's wrong count can't make the legend claim more
    // entries than it holds.
    EXPECT_EQ(many.legendCount(), 10);
}

TEST(DiagramTitles, ReferenceTheWindowsBuffers)
{
    // The buffer is declared before the chart, so it is destroyed after it. The chart reads it at
    // each call of title() and must not outlive it.
    PStr256 title{};
    std::strcpy(title.data, "first");
    auto d = std::make_unique<Diagram>(nullptr, 10, 10, 600, 400, Real(0), Real(1), Real(0), Real(1), Real(1), Real(1),
                                       StandardFlags, AxisNumeric, title.data, nullptr, "y");
    EXPECT_EQ(d->title(), "first");
    // A null title is allowed and reads as an empty text.
    EXPECT_EQ(d->xTitle(), "");
    // Nothing tells the chart about this change; the next call of title() shows it. The two bytes
    // at the end are one UTF-8 character and must be decoded as such.
    std::strcpy(title.data, "Molmasse \xC3\xBC");
    EXPECT_EQ(d->title(), QString::fromUtf8("Molmasse \xC3\xBC"));
    d->SetTitles("a", "b", "c");
    EXPECT_EQ(d->yTitle(), "c");
}

TEST(GridRun, StepsFromTheTruncatedStart)
{
    const auto run = gridRun(0, 25, 2.5L, false);
    // Both ends belong to the run: 0 to 25 in steps of 2.5 are ten steps and eleven lines.
    ASSERT_EQ(run.size(), 11u);
    for (std::size_t k = 0; k < run.size(); ++k) EXPECT_NEAR(static_cast<double>(run[k]), 2.5 * k, 1e-9);
    // Printed pages start one increment later.
    const auto printed = gridRun(0, 25, 2.5L, true);
    ASSERT_EQ(printed.size(), 10u);
    EXPECT_EQ(printed.front(), 2.5L);
    // Int() truncates towards zero: -3.7 / 1 starts at -3.
    const auto neg = gridRun(-3.7L, 1, 1, false);
    // The run is -3, -2, -1, 0, 1. Rounding down instead of truncating would start it at -4,
    // outside the range.
    ASSERT_EQ(neg.size(), 5u);
    EXPECT_EQ(neg.front(), -3);
    // A step of 0 or less would never reach the end of the range, so it yields no lines at all.
    EXPECT_TRUE(gridRun(0, 25, 0, false).empty());
    EXPECT_TRUE(gridRun(0, 25, -1, false).empty());
    // A run far too fine for any device ends instead of looping.
    EXPECT_LE(gridRun(0, 1e6L, 1e-6L, false).size(), 40000u);
}

TEST(LabelRun, TextsAndTheZeroRule)
{
    // 0..25 step 2.5, flags 29: no label at 0.
    auto run = labelRun(0, 25, 2.5L, 0, StandardFlags, AxisNumeric);
    // The same range gives eleven grid lines; only the label at 0 is left out.
    ASSERT_EQ(run.size(), 10u);
    const char* texts[] = {"2.5", "5", "7.5", "10", "12.5", "15", "17.5", "20", "22.5", "25"};
    for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(run[k].text, texts[k]);
    // With bit 5 the 0 is labelled.
    run = labelRun(0, 25, 2.5L, 0, StandardFlags | DfZeroLabel, AxisNumeric);
    ASSERT_EQ(run.size(), 11u);
    EXPECT_EQ(run[0].text, "0");
    // Without bits 4 and 5 there are no labels at all.
    EXPECT_TRUE(labelRun(0, 25, 2.5L, 0, DfFrame | DfTicks | DfGrid, AxisNumeric).empty());
    // Bit 5 alone is enough to switch on the whole run, not just its zero: all eleven labels
    // appear without bit 4.
    EXPECT_EQ(labelRun(0, 25, 2.5L, 0, DfZeroLabel, AxisNumeric).size(), 11u);
    // The label offset is added to the text, not to the run.
    run = labelRun(0, 10, 2.5L, 12.75L, StandardFlags, AxisNumeric);
    // The zero rule looks at the position, not at the text. The label at position 0 is missing
    // although it would read 12.75, and the first one left is 2.5 + 12.75 = 15.25.
    ASSERT_EQ(run.size(), 4u);
    EXPECT_EQ(run[0].text, "15.25");
    EXPECT_EQ(run[1].text, "17.75");
    EXPECT_EQ(run[0].v, 2.5L);
    EXPECT_EQ(run[3].text, "22.75");
    // Negative values and small fractions.
    run = labelRun(-1, 0, 0.25L, 0, StandardFlags, AxisNumeric);
    ASSERT_EQ(run.size(), 4u);
    EXPECT_EQ(run[0].text, "-1");
    EXPECT_EQ(run[3].text, "-0.25");
}

TEST(LabelRun, AccumulatedNearZeroCountsAsZero)
{
    // -1 + ten steps of 0.1 in the 6-byte real does not land on 0 exactly;
    // the value within 1/100000 of zero is labelled 0 and the run goes on
    // from exactly 0.
    Real v(-1.0L);
    // Each sum is rounded back to Real before the next step, to repeat the error that builds up in
    // the run.
    for (int k = 0; k < 10; ++k) v = Real(static_cast<long double>(v) + Real(0.1L));
    ASSERT_NE(static_cast<long double>(v), 0) << "the case needs an inexact zero";
    // The end is half a step beyond 1, so the accumulated error can't push the last label out of
    // the range. From -1 to 1 in steps of 0.1 there are 21 values, with the zero at index 10.
    auto run = labelRun(-1, 1.05L, 0.1L, 0, StandardFlags | DfZeroLabel, AxisNumeric);
    ASSERT_EQ(run.size(), 21u);
    EXPECT_EQ(run[10].text, "0");
    EXPECT_EQ(run[10].v, 0);
    // Exact equality is the proof that the run restarted from 0: had the error been carried on,
    // this value would differ slightly from 0.1.
    EXPECT_EQ(run[11].v, static_cast<long double>(Real(0.1L)));
    for (int k = 0; k <= 20; ++k) {
        // The expected value is divided out afresh for each k, so it has no accumulated error; k =
        // 3 gives -0.7. Rounding to five decimals hides what error remains in the run.
        const std::string expected = labelText(static_cast<long double>(k - 10) / 10);
        EXPECT_EQ(run[static_cast<std::size_t>(k)].text, expected) << k;
    }
    // Without bit 5 the near-zero value gets no label but is counted as 0.
    run = labelRun(-1, 1.05L, 0.1L, 0, StandardFlags, AxisNumeric);
    ASSERT_EQ(run.size(), 20u);
    // Indices 0 to 9 hold -1 to -0.1, and with the zero left out index 10 is already 0.1.
    EXPECT_EQ(run[10].v, static_cast<long double>(Real(0.1L)));
}

TEST(LabelRun, MonthsAndWeekdays)
{
    auto months = labelRun(0, 12, 1, 0, StandardFlags, AxisMonths);
    ASSERT_EQ(months.size(), 12u);
    const char* names[] = {"Jan", "Feb", "Mch", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(months[k].text, names[k]);
        // The first name stands at 1 and not at 0, so the twelve names use the positions 1 to 12
        // of the fixed range.
        EXPECT_EQ(months[k].v, static_cast<long double>(k + 1));
    }
    auto days = labelRun(0, 7, 1, 0, StandardFlags, AxisWeekdays);
    ASSERT_EQ(days.size(), 7u);
    const char* dnames[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(days[k].text, dnames[k]);
}

TEST(LabelText, FixedFiveDecimalsTrimmed)
{
    // The number is rounded first and trimmed afterwards: 0.000004 becomes 0.00000 and then 0,
    // without a point left over. Trimming must stop at the point, otherwise 100 would shrink to 1.
    const struct {
        long double v;
        const char* text;
    } cases[] = {{2.5L, "2.5"},
                 {10, "10"},
                 {-0.25L, "-0.25"},
                 {0, "0"},
                 {1234.567891L, "1234.56789"},
                 {0.000004L, "0"},
                 {100, "100"},
                 {-7, "-7"},
                 {0.00001L, "0.00001"},
                 {123456789012345.03125L, "123456789012345.0312"},
                 {12345678901234.5L, "12345678901234.5"}};
    for (const auto& c : cases) EXPECT_EQ(labelText(c.v), c.text);
}

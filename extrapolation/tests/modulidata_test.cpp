// The chart ranges, zoom selection, merge and export of the complex-moduli
// window, without the window.
#include <gtest/gtest.h>

#include <cmath>

#include "extrapolation/core/modulidata.h"
#include "files/core/fileerror.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using namespace elvano::extrapolation;

namespace {

// n points from first to last, evenly spaced.
std::vector<Real> line(long double first, long double last, int n)
{
    std::vector<Real> v;
    // Dividing by n - 1 puts the final point on last itself: line(-2, 4, 121) steps by 0.05. n
    // must be at least 2, because a single point would divide by zero.
    for (int i = 0; i < n; ++i) v.emplace_back(first + (last - first) * i / (n - 1));
    return v;
}

}  // namespace

TEST(ModuliLayout, RangesFromTheFirstAndLastPoints)
{
    // G1 from -2.5 to 3.1, F from -1.7 to 4.2.
    const std::vector<Real> f = line(-1.7L, 4.2L, 60), g1 = line(-2.5L, 3.1L, 60);
    const ModuliLayout l = moduliLayout(f.data(), g1.data(), 60);
    // -1.7 is truncated toward zero, not rounded down to -2, so the first point lies at -0.7, left
    // of the axis start.
    EXPECT_EQ(l.xOffset, -1);
    EXPECT_NEAR_REAL(l.yBase, 2.5, 4);
    // The span is the last G1 less the base, 3.1 - 2.5, and not the height of the curve, which is
    // 5.6.
    EXPECT_NEAR(l.ySpan.value(), 0.6L, 1e-11L);
    EXPECT_EQ(l.xFrom.value(), -1);
    EXPECT_EQ(l.xTo.value(), 4);
    EXPECT_EQ(l.yFrom.value(), -3);  // Trunc(-3.5)
    EXPECT_EQ(l.yTo.value(), 3);
    EXPECT_EQ(l.xIncrement.value(), 2.5L);
    EXPECT_EQ(l.yIncrement.value(), 20);  // 0.6 - 2.5 is not above 300
    EXPECT_EQ(l.scaleXTo.value(), 6);
    EXPECT_NEAR(l.scaleYTo.value(), 0.6L, 1e-11L);
    EXPECT_EQ(l.scaleIncrement.value(), 1);
    // The points run from -0.7 to 5.2 on the 0..6 axis.
    EXPECT_NEAR(chartX(l, f.front()), -0.7L, 1e-11L);
    EXPECT_NEAR(chartX(l, f.back()), 5.2L, 1e-11L);
    // The base lifts the curve so that its first point sits on zero: -2.5 + 2.5 = 0 and 3.1 + 2.5
    // = 5.6.
    EXPECT_NEAR(chartY(l, g1.front()), 0.0L, 1e-11L);
    EXPECT_NEAR(chartY(l, g1.back()), 5.6L, 1e-11L);
}

TEST(ModuliLayout, LargeSpanTakesTheCoarseIncrementAndCountsAreChecked)
{
    struct Case {
        long double g1First, g1Last;
        long double increment;
    };
    // y span - y base: 397 - 1 and 301 - 0.5 are above 300; exactly 300 is not.
    for (const Case& c :
         {Case{-1, 398, 250}, Case{0, 300, 20}, Case{-0.5L, 301.5L, 250}, Case{-0.5L, 301, 20}, Case{-6, -0.01L, 20}}) {
        const std::vector<Real> f = line(0, 1, 2), g1 = {Real(c.g1First), Real(c.g1Last)};
        // In the last case the base is 6 and the span |-0.01 - 6| = 6.01. Their difference is
        // 0.01, so the fine increment stays.
        EXPECT_EQ(moduliLayout(f.data(), g1.data(), 2).yIncrement.value(), c.increment)
            << static_cast<double>(c.g1Last);
    }
    const std::vector<Real> one = {Real(1)};
    // The count has to be refused before any point is read, since the vector holds a single value.
    EXPECT_THROW(moduliLayout(one.data(), one.data(), 0), svx::CapacityError);
    EXPECT_THROW(moduliLayout(one.data(), one.data(), 5001), svx::CapacityError);
}

TEST(ModuliZoom, SelectsByFrequencyInIndexOrderInEitherDirection)
{
    const std::vector<Real> f = line(-2, 4, 121), g1 = line(-6, 0, 121);
    // Indices 20 and 60 fall exactly on -1 and 1, so the 41 points show that both limits belong to
    // the selection.
    const ZoomSelection a = selectZoomPoints(f.data(), g1.data(), 121, -1.0L, 1.0L);
    const ZoomSelection b = selectZoomPoints(f.data(), g1.data(), 121, 1.0L, -1.0L);
    ASSERT_TRUE(a.accepted);
    EXPECT_EQ(a.x.size(), 41u);  // -1.00, -0.95, ..., 1.00
    EXPECT_EQ(a.x.size(), b.x.size());
    for (std::size_t k = 0; k < a.x.size(); ++k) {
        EXPECT_EQ(a.x[k].value(), f[20 + k].value());
        EXPECT_EQ(a.y[k].value(), g1[20 + k].value());
        EXPECT_EQ(b.x[k].value(), a.x[k].value());
    }
}

TEST(ModuliZoom, RefusesFewPointsAndFlatSelections)
{
    const std::vector<Real> f = line(0, 10, 101);
    // Nine points: refused; ten: accepted (G1 rises by 1 per unit of F).
    const std::vector<Real> steep = line(0, 10, 101);
    // The upper limits lie between two grid points, so rounding cannot move a point in or out: 5.0
    // to 5.8 makes nine points, 5.0 to 5.9 makes ten.
    EXPECT_FALSE(selectZoomPoints(f.data(), steep.data(), 101, 5.0L, 5.85L).accepted);
    EXPECT_TRUE(selectZoomPoints(f.data(), steep.data(), 101, 5.0L, 5.95L).accepted);
    EXPECT_EQ(selectZoomPoints(f.data(), steep.data(), 101, 5.0L, 5.95L).x.size(), 10u);

    // Selected values within 1.0 of each other and of G1[1]: refused.
    std::vector<Real> flat = line(0, 0.9L, 101);
    EXPECT_FALSE(selectZoomPoints(f.data(), flat.data(), 101, 0, 10).accepted);
    // G1[1] counts as well: a flat stretch far from G1[1] is accepted.
    flat[0] = Real(-3);
    // The eleven selected values run only from 0.45 to 0.54, but they are more than 1.0 away from
    // the -3 at index 0, which is G1[1] counted from 1.
    EXPECT_TRUE(selectZoomPoints(f.data(), flat.data(), 101, 5, 6).accepted);
    // Nothing in range.
    EXPECT_FALSE(selectZoomPoints(f.data(), steep.data(), 101, 20, 30).accepted);
}

TEST(ModuliMerge, ExactAbscissaeOnlyAndTheLaterLineWins)
{
    std::vector<Real> f = {Real(1), Real(2), Real(2), Real(3)};
    std::vector<Real> g1 = {Real(-1), Real(-2), Real(-3), Real(-4)};
    // The edited lines need no order, and 2 stands in it twice, so a later line has to overwrite
    // an earlier one.
    const std::vector<Real> ax = {Real(2), Real(3.0000001L), Real(1), Real(2)};
    const std::vector<Real> ay = {Real(10), Real(99), Real(11), Real(12)};
    EXPECT_EQ(mergeEditedStorage(f.data(), g1.data(), 4, ax, ay), 3);
    EXPECT_EQ(g1[0].value(), 11);
    EXPECT_EQ(g1[1].value(), 12);  // both points of F = 2, the later line
    EXPECT_EQ(g1[2].value(), 12);
    EXPECT_EQ(g1[3].value(), -4);  // 3.0000001 is not 3
}

TEST(ModuliFiles, ExportHasThreeScientificColumnsAndEditedDataReadsBack)
{
    svxtest::TempDir dir;
    const std::vector<Real> f = {Real(1), Real(-1.5L)}, g1 = {Real(20), Real(-0.25L)}, g2 = {Real(-3), Real(0)};
    writeModuliExport(dir.file("out.txt"), f.data(), g1.data(), g2.data(), 2);
    // A positive number gets a blank in place of its sign, which keeps the columns aligned. One
    // more blank separates them, and lines end in CR LF.
    EXPECT_EQ(svxtest::readText(dir.file("out.txt")),
              " 1.00000000000000E+0000  2.00000000000000E+0001 -3.00000000000000E+0000\r\n"
              "-1.50000000000000E+0000 -2.50000000000000E-0001  0.00000000000000E+0000\r\n");
    // The count alone decides how much is written: 0 gives no line although the vectors hold two
    // points.
    writeModuliExport(dir.file("empty.txt"), f.data(), g1.data(), g2.data(), 0);
    EXPECT_EQ(svxtest::readText(dir.file("empty.txt")), "");

    svxtest::writeText(dir.file("~tmp.tmp"), svx::formatSci(Real(0.35L)) + " " + svx::formatSci(Real(-2.5L)) + "\r\n");
    const EditedData d = readEditedData(dir.file("~tmp.tmp"));
    ASSERT_EQ(d.abscissa.size(), 1u);
    // 0.35 has no exact binary form, so the expected value passes through Real just as the written
    // one did. -2.5 is exact and needs no such step.
    EXPECT_EQ(d.abscissa[0].value(), Real(0.35L).value());
    EXPECT_EQ(d.ordinate[0].value(), -2.5L);

    svxtest::writeText(dir.file("bad.tmp"), "1 2\r\nnot numbers\r\n");
    // One bad line rejects the whole file, even after a good one, and a missing file raises the
    // same type of error.
    EXPECT_THROW(readEditedData(dir.file("bad.tmp")), elvano::files::FileError);
    EXPECT_THROW(readEditedData(dir.file("none.tmp")), elvano::files::FileError);
    std::string big;
    // Each line is valid by itself, so only the number of lines, one above 5000, can cause the
    // error.
    for (int i = 0; i < 5001; ++i) big += "1 2\r\n";
    svxtest::writeText(dir.file("big.tmp"), big);
    EXPECT_THROW(readEditedData(dir.file("big.tmp")), elvano::files::FileError);
}

// The computations of the curve commands: smoothing and fit wrappers, the
// temporary file of the zoom window, the merge by abscissa and the zoom
// selection and scaling rules.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "chart/core/curveedit.h"
#include "files/core/fileerror.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath2/svxmath2.h"
#include "tests/support/testsupport.h"

using namespace elvano::chart;
using namespace svxtest;

namespace {

// The range constructor turns each long double into a Real, so a test can mix whole numbers and
// fractions in one list.
std::vector<Real> reals(std::initializer_list<long double> v) { return std::vector<Real>(v.begin(), v.end()); }

// Unwraps the Reals so that whole vectors can be compared with EXPECT_EQ. The comparison is exact,
// without a tolerance.
std::vector<long double> values(const std::vector<Real>& v)
{
    std::vector<long double> r;
    for (const Real& x : v) r.push_back(x.value());
    return r;
}

// A noisy peak on a sloping baseline, n points 0.05 apart.
void peak(int n, std::vector<Real>& x, std::vector<Real>& y)
{
    x.clear();
    y.clear();
    for (int i = 0; i < n; ++i) {
        // Computed from i instead of by repeated addition, so rounding does not build up along the
        // curve. Point i = 60 falls on 13.0, the top of the peak.
        const long double t = 10.0L + 0.05L * i;
        x.push_back(Real(t));
        // The noise is a sine of the index, not a random number, so each run gets the same curve
        // and exact comparisons stay possible.
        y.push_back(
            Real(0.01L + 0.001L * t + 0.2L * std::exp(-std::pow((t - 13.0L) / 0.4L, 2)) + 0.002L * std::sin(7.0L * i)));
    }
}

}  // namespace

TEST(CurveSmoothing, EqualsTheLibraryAndLeavesTheCallersArrayBeyondTheCurveAlone)
{
    std::vector<Real> x, y;
    peak(200, x, y);
    // The library on a Mess of its own is the reference.
    Mess ref{};
    // A Mess counts its points from 1 and the vector from 0, hence the shift by one here and in
    // the comparison below.
    for (int i = 0; i < 200; ++i) ref[i + 1] = y[static_cast<std::size_t>(i)];
    PMess p = ref.first();
    // The library works in place: it gets the address of the pointer to point 1, and the smoothed
    // values are read back from ref.
    SMOOFT(&p, 200, Real(12));
    ASSERT_EQ(SVXMATH1_LASTERROR(), 0);

    // The caller's array holds the curve and two guard values only.
    std::vector<Real> arr = y;
    // The guards stand at indices 200 and 201, directly behind the curve. A wrapper that wrote
    // back more than the given 200 points would overwrite them.
    arr.push_back(Real(777));
    arr.push_back(Real(888));
    smoothCurve(arr.data(), 200, 12);
    // identical() allows no deviation, so the wrapper must pass on the same count and the same
    // parameter 12 as the direct call.
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(arr[static_cast<std::size_t>(i)].identical(ref[i + 1])) << i;
    EXPECT_EQ(arr[200].value(), 777.0L);
    EXPECT_EQ(arr[201].value(), 888.0L);
    // Smoothing did something.
    long double change = 0;
    // Without this sum the test would also pass if the library and the wrapper both left the curve
    // untouched.
    for (int i = 0; i < 200; ++i)
        change += std::fabs(arr[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(i)]);
    EXPECT_GT(change, 0.01L);
}

TEST(CurveSmoothing, RefusedCurveIsReportedAndKept)
{
    std::vector<Real> y = reals({5});
    EXPECT_THROW(smoothCurve(y.data(), 1, 5), CurveEditError);
    EXPECT_EQ(y[0].value(), 5.0L);
    // The array has one element while the count says 5001, so the count has to be refused before
    // the data is touched.
    EXPECT_THROW(smoothCurve(y.data(), 5001, 5), CurveEditError);
}

// The refusal names the command and the count in the user's language.
TEST(CurveSmoothing, TheRefusalIsToldInBothLanguages)
{
    std::vector<Real> y = reals({5});
    try {
        smoothCurve(y.data(), 5001, 5);
        // Reached when no exception came. ADD_FAILURE marks the test as failed, since a missing
        // exception would otherwise pass unnoticed.
        ADD_FAILURE() << "5001 points were smoothed";
    } catch (const CurveEditError& e) {
        // what() carries the English text, while message(100) builds the German one from the same
        // exception. Both must contain the refused count 5001.
        EXPECT_STREQ(e.what(), "FFT smoothing: the curve holds 5001 points; at most 5000 are possible.");
        EXPECT_EQ(e.message(100), "FFT-Glättung: die Kurve hat 5001 Punkte; höchstens 5000 sind möglich.");
    }
}

TEST(CurveGaussianFit, CopiesAreFittedAndTheInputStays)
{
    std::vector<Real> x, y;
    peak(300, x, y);
    // Taken before the fit, to show at the end that the caller's arrays did not change.
    const std::vector<Real> x0 = x, y0 = y;
    const GaussianResult r = fitGaussian(x.data(), y.data(), 300);

    Mess rx{}, ry{};
    for (int i = 0; i < 300; ++i) {
        rx[i + 1] = x[static_cast<std::size_t>(i)];
        ry[i + 1] = y[static_cast<std::size_t>(i)];
    }
    PMess px = rx.first(), py = ry.first();
    Real median, width, area;
    // The call overwrites its ordinates, so from here on ry holds the reference for r.y. This is
    // why the wrapper has to work on copies.
    GAUSSIAN_FIT(&px, &py, 300, &median, &width, &area);
    ASSERT_EQ(SVXMATH2_LASTERROR(), 0);
    EXPECT_TRUE(r.median.identical(median));
    EXPECT_TRUE(r.width.identical(width));
    EXPECT_TRUE(r.area.identical(area));
    ASSERT_EQ(r.y.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(r.y[static_cast<std::size_t>(i)].identical(ry[i + 1])) << i;
    EXPECT_EQ(values(x), values(x0));
    EXPECT_EQ(values(y), values(y0));
    // The peak lies at 13 min.
    EXPECT_NEAR(r.median.value(), 13.0L, 0.051L);
}

TEST(CurveGaussianFit, EqualAbscissaeAreRefused)
{
    // Fifty points on one abscissa have no extent in x, so no width can be found. The refusal must
    // arrive as an exception, not as a result.
    std::vector<Real> x(50, Real(3)), y(50, Real(1));
    EXPECT_THROW(fitGaussian(x.data(), y.data(), 50), CurveEditError);
}

TEST(EditedDataFile, LinesInScientificTextWithCrLfAndAStampOfTheBytes)
{
    TempDir dir;
    const std::string path = dir.file("~tmp.tmp");
    const std::vector<Real> x = reals({1, -0.5L}), y = reals({20, 1234.5L});
    const EditedDataStamp stamp = writeEditedData(path, x.data(), y.data(), 2);
    // A positive number has a blank where the minus would stand, so the columns keep their width:
    // -0.5 becomes -5.00000000000000E-0001. The exponent has four digits.
    EXPECT_EQ(readText(path),
              " 1.00000000000000E+0000  2.00000000000000E+0001\r\n"
              "-5.00000000000000E-0001  1.23450000000000E+0003\r\n");
    const EditedFile f = inspectEditedData(path);
    EXPECT_TRUE(f.exists);
    // The stamp returned by writing equals the one found by inspecting, so a file nobody has
    // edited can be recognised as unchanged.
    EXPECT_EQ(f.stamp, stamp);

    // These values need few digits, so the way through the text must return them exactly.
    const EditedData d = readEditedData(path);
    EXPECT_EQ(values(d.x), values(x));
    EXPECT_EQ(values(d.y), values(y));

    // Other bytes, other stamp.
    writeText(path, readText(path) + " 3.00000000000000E+0000  1.00000000000000E+0000\r\n");
    EXPECT_NE(inspectEditedData(path).stamp, stamp);
    std::filesystem::remove(path);
    // For a missing file inspecting answers with exists = false, whereas reading throws.
    EXPECT_FALSE(inspectEditedData(path).exists);
}

TEST(EditedDataFile, ReadingFailuresAndTheCapacityOfAMess)
{
    TempDir dir;
    const std::string path = dir.file("~tmp.tmp");
    EXPECT_THROW(readEditedData(path), elvano::files::FileError);
    // The first line is valid, the second is not: one bad line makes the whole file fail instead
    // of yielding a partial curve.
    writeText(path, " 1.0E+0000  2.0E+0000\r\nnot a number\r\n");
    EXPECT_THROW(readEditedData(path), elvano::files::FileError);

    std::string text;
    // Lines "0 1" to "5000 1" make 5001 lines, one more than can be read.
    for (int i = 0; i < 5001; ++i) text += std::to_string(i) + " 1\r\n";
    writeText(path, text);
    try {
        readEditedData(path);
        FAIL() << "5001 lines were read";
    } catch (const elvano::files::FileError& e) {
        // The kind separates too many lines from the other reading failures.
        EXPECT_EQ(e.kind(), elvano::files::FileErrorKind::Capacity);
    }
    // Cuts off the last line, which leaves 0 to 4999. Exactly 5000 lines must still be accepted.
    text.resize(text.rfind("5000 1\r\n"));
    writeText(path, text);
    EXPECT_EQ(readEditedData(path).x.size(), 5000u);
}

TEST(EditedDataMerge, ExactAbscissaRules)
{
    struct Case {
        const char* what;
        std::vector<Real> x, y;  // window
        EditedData lines;
        std::vector<long double> expected;
        int changed;
    };
    const std::vector<Case> cases = {
        {"a line whose abscissa matches no point changes nothing",
         reals({1, 2, 3}),
         reals({10, 20, 30}),
         {reals({2.0000001L, 4}), reals({99, 98})},
         {10, 20, 30},
         0},
        {"every point with the line's abscissa takes its ordinate",
         reals({1, 2, 2, 3}),
         reals({10, 20, 21, 30}),
         {reals({2}), reals({5})},
         {10, 5, 5, 30},
         2},
        {"a later line with the same abscissa wins",
         reals({1, 2, 3}),
         reals({10, 20, 30}),
         {reals({3, 1, 3}), reals({7, 8, 9})},
         {8, 20, 9},
         2},
        {"the whole curve",
         reals({1, 2, 3}),
         reals({10, 20, 30}),
         {reals({1, 2, 3}), reals({-1, -2, -3})},
         {-1, -2, -3},
         3},
    };
    for (const Case& c : cases) {
        // The merge writes into y, so each case works on a copy of its const input.
        std::vector<Real> y = c.y;
        const int changed = mergeByAbscissa(c.x.data(), y.data(), static_cast<Integer>(c.x.size()), c.lines);
        EXPECT_EQ(values(y), c.expected) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
    }
}

TEST(ZoomSelection, EitherDirectionSelectsTheSamePoints)
{
    std::vector<Real> x, y;
    peak(100, x, y);
    const ZoomSelection a = selectForZoom(x.data(), y.data(), 100, 11.0L, 12.0L);
    const ZoomSelection b = selectForZoom(x.data(), y.data(), 100, 12.0L, 11.0L);
    EXPECT_EQ(values(a.x), values(b.x));
    EXPECT_EQ(values(a.y), values(b.y));
    // 11.00 .. 12.00 in steps of 0.05: the rounding of Real may drop an end.
    EXPECT_GE(a.x.size(), 19u);
    // Points 20 to 40 make 21; losing one at each end leaves 19.
    EXPECT_LE(a.x.size(), 21u);
    for (const Real& v : a.x) {
        EXPECT_GE(v.value(), 11.0L);
        EXPECT_LE(v.value(), 12.0L);
    }
}

TEST(ZoomSelection, RefusedForFewPointsOrAFlatSpanCountingTheFirstValue)
{
    // Ten points 0..9 over a signal.
    std::vector<Real> x, y;
    // The abscissa equals the index, so a range from 10 to 18 holds exactly nine points and one
    // from 10 to 19 holds ten.
    for (int i = 0; i < 30; ++i) {
        x.push_back(Real(i));
        y.push_back(Real(0.010L));
    }
    struct Case {
        const char* what;
        long double x1, x2;
        long double first, inside;  // Y[1] and the selected values
        bool accepted;
    };
    // In the first two cases the span is 10 mV, so the number of points alone decides. In the
    // others there are 16 points, so the span decides.
    const std::vector<Case> cases = {
        {"nine points", 10, 18, 0.010L, 0.020L, false},
        {"ten points", 10, 19, 0.010L, 0.020L, true},
        {"a span of exactly 1 mV is refused", 10, 25, 0.010L, 0.011L, false},
        {"more than 1 mV", 10, 25, 0.010L, 0.0112L, true},
        {"the first value of the window widens the span", 10, 25, 0.020L, 0.010L, true},
    };
    for (const Case& c : cases) {
        // Abscissa 0 lies outside each range of the table, yet this value must count. In the last
        // case the selected values are flat and the span of 10 mV comes from here.
        y[0] = Real(c.first);
        for (int i = 1; i < 30; ++i) y[static_cast<std::size_t>(i)] = Real(c.inside);
        const ZoomSelection s = selectForZoom(x.data(), y.data(), 30, c.x1, c.x2);
        EXPECT_EQ(zoomSelectionAccepted(s), c.accepted) << c.what;
    }
    // A window of raw values uses a factor of 1: a span of 1.0 is refused.
    for (int i = 0; i < 30; ++i) y[static_cast<std::size_t>(i)] = Real(i % 2 == 0 ? 5.0L : 6.0L);
    EXPECT_FALSE(zoomSelectionAccepted(selectForZoom(x.data(), y.data(), 30, 0, 20), 1.0L));
    // The span grows from 1.0 to 1.5 and so exceeds the limit of 1.
    y[5] = Real(6.5L);
    EXPECT_TRUE(zoomSelectionAccepted(selectForZoom(x.data(), y.data(), 30, 0, 20), 1.0L));
}

TEST(ZoomScaling, StepsFromTheSpans)
{
    struct Case {
        const char* what;
        int n;
        long double xFrom, xSpan;
        long double yLow, ySpan;
        long double xStep, yStep, yIncrement;
    };
    // The steps are a fifth of the span, with y taken in mV: 3.3 / 5 = 0.66 is below the minimum
    // of 1.5, and 0.004 V is 4 mV, so 0.8 is raised to 2. From 11.3 mV comes the step 2.26 and the
    // increment 2.
    const std::vector<Case> cases = {
        {"20 points over 3.3 min: 0.66 is raised to 1.5", 20, 12.0L, 3.3L, 0.1L, 0.05L, 1.5L, 10, 10},
        {"over 10 min: 2", 20, 12.0L, 10.0L, 0.1L, 0.05L, 2, 10, 10},
        {"a span of 0.004 V gives 0.8, raised to 2", 20, 5.0L, 10.0L, 0.1L, 0.004L, 2, 2, 2},
        {"a span of 0.05 V gives 10", 40, 5.0L, 10.0L, -0.02L, 0.05L, 2, 10, 10},
        {"a span of 0.0113 V gives 2.26, whose integer part is 2", 20, 5.0L, 10.0L, 0.0L, 0.0113L, 2, 2.26L, 2},
    };
    for (const Case& c : cases) {
        std::vector<Real> x, y;
        for (int i = 0; i < c.n; ++i) {
            // Dividing by n - 1 puts the first point on xFrom and the last on xFrom + xSpan.
            x.push_back(Real(c.xFrom + c.xSpan * i / (c.n - 1)));
            // The extremes sit in the middle of the stretch.
            y.push_back(Real(i == c.n / 2 ? c.yLow + c.ySpan : (i == c.n / 3 ? c.yLow : c.yLow + c.ySpan / 2)));
        }
        const ZoomScaling z = zoomScaling(x.data(), y.data(), static_cast<Integer>(c.n));
        EXPECT_TRUE(z.xOrigin.identical(x.front())) << c.what;
        EXPECT_NEAR(z.xExtent.value(), c.xSpan, 1e-9L) << c.what;
        EXPECT_NEAR(z.xStep.value(), c.xStep, 1e-9L) << c.what;
        EXPECT_NEAR(z.yStep.value(), c.yStep, 1e-6L) << c.what;
        EXPECT_EQ(z.yIncrement.value(), c.yIncrement) << c.what;
        EXPECT_NEAR(z.yMinimum.value(), c.yLow, 1e-11L) << c.what;
        EXPECT_NEAR(z.yMaximum.value(), c.yLow + c.ySpan, 1e-11L) << c.what;
        // The expectation uses the returned minimum, not yLow, because a tiny rounding difference
        // could move the truncated value by a whole unit. Truncation goes towards zero, also for
        // the case at -0.02 V.
        EXPECT_EQ(z.yFrom.value(), std::trunc(z.yMinimum.value() * 1000.0L)) << c.what;
        // Truncated after the subtraction, not before: 11.3 mV gives 11.
        EXPECT_EQ(z.ySpan.value(), std::trunc(z.yMaximum.value() * 1000.0L - z.yMinimum.value() * 1000.0L)) << c.what;
    }
}

TEST(ZoomReadout, FixedWidthsCutToTwentyCharacters)
{
    EXPECT_EQ(zoomReadout(12.345L, 5.0L), "X: 12.35  Y: 5.00");
    EXPECT_EQ(zoomReadout(1.5L, 120.25L), "X: 1.50  Y: 120.25");
    // The full text would end in 12345.68. The cut after twenty characters falls right behind the
    // decimal point.
    EXPECT_EQ(zoomReadout(123.0L, 12345.678L), "X: 123.00  Y: 12345.");
}

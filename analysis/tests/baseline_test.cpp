// Segments, the model survey and the baseline under the peak.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/core/baseline.h"
#include "analysis/tests/oracles.h"
#include "tests/support/testsupport.h"

using namespace elvano::analysis;

namespace {

// Copies points 1 to s.n of the segment into a plain vector, the abscissae if xs is true and the
// ordinates otherwise. The segment's arrays count from 1 and the vector from 0, so a whole side
// can be compared with one EXPECT_EQ.
std::vector<double> values(const Segment& s, bool xs)
{
    std::vector<double> v;
    for (int i = 1; i <= s.n; ++i) v.push_back(double(xs ? (*s.x)[i].value() : (*s.y)[i].value()));
    return v;
}

// Appends the pairs in the given order. The loop runs over x.size(), so y must hold at least as
// many values as x.
Segment segmentOf(const std::vector<double>& x, const std::vector<double>& y)
{
    Segment s;
    for (std::size_t i = 0; i < x.size(); ++i) s.append(x[i], y[i]);
    return s;
}

// The first two arguments bound the left range and the last two the right range. The ranges may
// overlap, which some tests need.
grenzen limits(double a, double b, double c, double d)
{
    grenzen g;
    g.gr1 = a;
    g.gr2 = b;
    g.gr3 = c;
    g.gr4 = d;
    return g;
}

}  // namespace

// Each case runs collectSegments over the same ten points and compares both sides with
// hand-written lists. A point on a limit belongs to the range, and a point inside both ranges is
// expected in both segments.
TEST(Segments, LimitsAreInclusiveAndOverlapGoesToBothSides)
{
    struct Case {
        grenzen g;
        std::vector<double> left, right;
    };
    // In the second case 5 ends the left range and starts the right one, so it appears twice. In
    // the last case 2.5 to 2.9 falls between two signal points and 11 to 12 lies beyond the last
    // one, so both segments end up empty.
    const std::vector<Case> cases = {
        {limits(2, 4, 7, 9), {2, 3, 4}, {7, 8, 9}},
        {limits(2, 5, 5, 8), {2, 3, 4, 5}, {5, 6, 7, 8}},  // 5 lies in both ranges
        {limits(0, 6, 3, 10), {1, 2, 3, 4, 5, 6}, {3, 4, 5, 6, 7, 8, 9, 10}},
        {limits(2.5, 2.9, 11, 12), {}, {}},  // no signal point in either range
    };
    // The ordinate is the abscissa plus 100, so the checks below can tell from a collected point
    // alone whether x and y were taken from the same index.
    Mess x{}, y{};
    for (int i = 1; i <= 10; ++i) {
        x[i] = i;
        y[i] = 100 + i;
    }
    for (const Case& c : cases) {
        Segment left, right;
        left.append(99, 99);  // the segments are emptied first
        collectSegments(x.first(), y.first(), 10, c.g, left, right);
        EXPECT_EQ(values(left, true), c.left);
        EXPECT_EQ(values(right, true), c.right);
        for (int i = 1; i <= left.n; ++i) EXPECT_EQ((*left.y)[i].value(), (*left.x)[i].value() + 100);
        for (int i = 1; i <= right.n; ++i) EXPECT_EQ((*right.y)[i].value(), (*right.x)[i].value() + 100);
    }
}

// Exactly MessCapacity points must fit. The append after them has to throw instead of writing past
// the arrays.
TEST(Segments, FullSegmentIsRefused)
{
    Segment s;
    for (int i = 0; i < MessCapacity; ++i) s.append(i, i);
    EXPECT_THROW(s.append(1, 1), svx::CapacityError);
}

// Fits all five models to one segment and compares each chi with a sum of squares from the oracle,
// which shares no code with the survey.
TEST(ModelSurvey, ChiSquaredOfEveryModelMatchesIndependentFits)
{
    // Noisy decaying baseline, all x and y positive, so every model applies.
    std::mt19937 rng(7);
    // The fixed seed keeps the data the same from run to run. The abscissae go from 2.0 to 4.95
    // and the ordinates stay near 3, so a noise deviation of 0.02 cannot bring a value to 0 or
    // below.
    std::normal_distribution<double> noise(0.0, 0.02);
    std::vector<double> x, y;
    for (int i = 0; i < 60; ++i) {
        x.push_back(2.0 + 0.05 * i);
        y.push_back(3.0 + 0.4 * std::exp(-0.3 * x.back()) + noise(rng));
    }
    Segment s = segmentOf(x, y);
    ModelSurvey survey;
    BaselineModelSurvey(s.px(), s.py(), s.n, 50, survey);
    for (int m = 1; m <= 5; ++m) {
        SCOPED_TRACE(m);
        ASSERT_TRUE(survey.available[m]);
        // The oracle takes lg v as ln v / 2.302585 but raises ten with the exact ln 10. The sum is
        // formed from residuals in y itself, also for the models that are fitted to lg y.
        const oracle::Model om = oracle::fit(m, x, y, 2.302585, std::log(10.0));
        EXPECT_NEAR_REL(survey.chi[m].value(), oracle::sumOfSquares(om, x, y), 1e-5);
    }
    // The segment itself is left as it was.
    for (int i = 1; i <= s.n; ++i) EXPECT_TRUE((*s.y)[i].identical(Real(y[std::size_t(i - 1)])));
}

// A model that cannot be fitted has to be marked unavailable with a reason while the others are
// still surveyed. Models 1 and 3 need positive y, models 2 and 3 need positive x, model 4 needs
// three distinct abscissae and the others two.
TEST(ModelSurvey, UnusableModelsAreMarkedWithTheirReason)
{
    struct Case {
        const char* what;
        std::vector<double> x, y;
        // Entry 0 is a filler, so that the model number serves as the index.
        std::array<bool, 6> available;      // index 1..5
        // Where a model is available, its kind in the table is only a placeholder and is not
        // compared.
        SegmentProblem::Kind kind1, kind2;  // reasons for models 1 and 2 when unavailable
    };
    const std::vector<Case> cases = {
        {"a signal value below 0",
         {1, 2, 3, 4},
         {1, -0.5, 2, 1},
         {false, false, true, false, true, true},
         SegmentProblem::NonPositiveY,
         SegmentProblem::Empty},
        {"an abscissa of 0",
         {0, 1, 2, 3},
         {1, 2, 1, 2},
         {false, true, false, false, true, true},
         SegmentProblem::Empty,
         SegmentProblem::NonPositiveX},
        {"two distinct abscissae",
         {1, 1, 2, 2},
         {1, 2, 1, 2},
         {false, true, true, true, false, true},
         SegmentProblem::Empty,
         SegmentProblem::Empty},
        {"one abscissa",
         {3, 3, 3},
         {1, 2, 3},
         {false, false, false, false, false, false},
         SegmentProblem::FewAbscissae,
         SegmentProblem::FewAbscissae},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Segment s = segmentOf(c.x, c.y);
        ModelSurvey survey;
        BaselineModelSurvey(s.px(), s.py(), s.n, 25, survey);
        for (int m = 1; m <= 5; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(survey.available[m], c.available[std::size_t(m)]);
            if (!survey.available[m]) {
                // An unavailable model must report a chi of 0, not a value left from a fit that
                // was given up.
                EXPECT_EQ(survey.chi[m].value(), 0);
            }
        }
        // The reason is compared only for models 1 and 2. Together they cover a bad ordinate, a
        // bad abscissa and too few distinct abscissae.
        if (!c.available[1]) {
            EXPECT_EQ(survey.problem[1].kind, c.kind1);
        }
        if (!c.available[2]) {
            EXPECT_EQ(survey.problem[2].kind, c.kind2);
        }
    }
    // With no points at all, Empty must be the reason for every model, ahead of any complaint
    // about abscissae or signs.
    Segment empty;
    ModelSurvey survey;
    BaselineModelSurvey(empty.px(), empty.py(), empty.n, 50, survey);
    for (int m = 1; m <= 5; ++m) {
        EXPECT_FALSE(survey.available[m]);
        EXPECT_EQ(survey.problem[m].kind, SegmentProblem::Empty);
    }
    // Model 4 needs three distinct abscissae.
    const Segment two = segmentOf({1, 1, 2, 2}, {1, 2, 1, 2});
    // The points have only the abscissae 1 and 2. The problem must also carry the number needed,
    // 3, and not just its kind.
    const auto p = segmentProblem(two.px(), two.py(), two.n, 4);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->needed, 3);
}

// Checks the baseline region by region: 0 outside the outer limits, the side model within each
// range, and a spline between the ranges. Both sides lie exactly on lines, so the expected values
// can be written as formulas.
TEST(Baseline, SideModelsBridgeAndZeroOutside)
{
    // Left side y = 2x + 1 on [1, 3], right side y = 30 - x on [7, 9];
    // signal every 0.25 from 0 to 10.
    Mess x{}, y{};
    long n = 0;
    for (int i = 0; i <= 40; ++i) {
        ++n;
        // Multiples of 0.25 are exact in binary, so the signal hits the limits 1, 3, 7 and 9
        // exactly and the inclusive comparisons are tested without rounding.
        x[n] = 0.25L * i;
        y[n] = 0;  // the baseline does not look at the signal values
    }
    const grenzen g = limits(1, 3, 7, 9);
    Segment left, right;
    std::vector<double> lx, ly, rx, ry;
    for (int i = 0; i <= 8; ++i) {
        lx.push_back(1 + 0.25 * i);
        ly.push_back(2 * lx.back() + 1);
        rx.push_back(7 + 0.25 * i);
        ry.push_back(30 - rx.back());
    }
    left = segmentOf(lx, ly);
    right = segmentOf(rx, ry);
    Mess b{};
    // Model 5 is the straight line on both sides; k is its slope and d its intercept.
    const BaselineFits fits = computeBaseline(left, right, g, 5, 5, x.first(), n, b.first());
    EXPECT_NEAR(double(fits.left.k.value()), 2, 1e-10);
    EXPECT_NEAR(double(fits.left.d.value()), 1, 1e-10);
    EXPECT_NEAR(double(fits.right.k.value()), -1, 1e-10);
    EXPECT_NEAR(double(fits.right.d.value()), 30, 1e-9);

    // The bridge oracle: a natural spline through the side points.
    std::vector<double> nx = lx, ny = ly;
    nx.insert(nx.end(), rx.begin(), rx.end());
    ny.insert(ny.end(), ry.begin(), ry.end());
    // The knots are the 9 left points followed by the 9 right ones, already in ascending order as
    // the spline needs. Only the stretch between 3 and 7 is compared with it.
    const oracle::Spline bridge = oracle::naturalSpline(nx, ny);
    for (long i = 1; i <= n; ++i) {
        const double v = double(x[i].value());
        SCOPED_TRACE(v);
        // The limits themselves count as inside: at 1 and 9 the line is expected and not 0, and at
        // 3 and 7 the side model and not the bridge.
        if (v < 1 || v > 9)
            EXPECT_EQ(b[i].value(), 0);
        else if (v <= 3)
            EXPECT_NEAR(double(b[i].value()), 2 * v + 1, 1e-9);
        else if (v >= 7)
            EXPECT_NEAR(double(b[i].value()), 30 - v, 1e-9);
        else
            EXPECT_NEAR(double(b[i].value()), bridge(v), 1e-8);
    }
}

// The ranges share the points 5 and 6. The left side is constantly 1 and the right side constantly
// 9, so the value at these points shows which model was used. There is no gap, hence no bridge.
TEST(Baseline, OverlappingRangesUseTheLeftModel)
{
    Mess x{};
    for (int i = 1; i <= 10; ++i) x[i] = i;
    const grenzen g = limits(1, 6, 5, 10);
    Segment left = segmentOf({1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1});
    Segment right = segmentOf({5, 6, 7, 8, 9, 10}, {9, 9, 9, 9, 9, 9});
    Mess b{};
    computeBaseline(left, right, g, 5, 5, x.first(), 10, b.first());
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(double(b[i].value()), 1, 1e-12) << i;
    for (int i = 7; i <= 10; ++i) EXPECT_NEAR(double(b[i].value()), 9, 1e-12) << i;
}

TEST(Baseline, CurvedModelsUseTheFiveDecimalLogarithm)
{
    // Model 1 on the left, model 3 on the right, each through noisy data;
    // the curve is e^((a + b u) ln 10) with lg v = ln v / 2.302585.
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> lx, ly, rx, ry;
    for (int i = 0; i < 30; ++i) {
        lx.push_back(1 + 0.1 * i);
        ly.push_back(std::pow(10.0, 0.3 + 0.02 * lx.back()) + noise(rng));
        rx.push_back(10 + 0.1 * i);
        ry.push_back(2 * std::pow(rx.back(), -0.2) + noise(rng));
    }
    Segment left = segmentOf(lx, ly), right = segmentOf(rx, ry);
    Mess x{};
    long n = 0;
    // Only the side points form the signal: 1 to 30 are the left ones and 31 to 60 the right ones,
    // which the last loop of this test relies on.
    for (double v : lx) x[++n] = v;
    for (double v : rx) x[++n] = v;
    Mess b{};
    // The upper limits 3.95 and 12.95 lie half a step beyond the last points 3.9 and 12.9, so
    // rounding in 1 + 0.1 i cannot push a last point out of its range.
    const BaselineFits fits = computeBaseline(left, right, limits(1, 3.95, 10, 12.95), 1, 3, x.first(), n, b.first());
    // The divisor 2.302585 and the exact ln 10 do not cancel. For a left value near 2.09 the curve
    // is shifted by about 3e-8 of its value, which the tolerance of 1e-9 on the curve below would
    // reveal if one constant were used for both.
    const oracle::Model ml = oracle::fit(1, lx, ly, 2.302585, std::log(10.0));
    const oracle::Model mr = oracle::fit(3, rx, ry, 2.302585, std::log(10.0));
    // The coefficients and the deviations go on to the result files.
    EXPECT_EQ(fits.left.model, 1);
    EXPECT_NEAR_REL(fits.left.a.value(), ml.a, 1e-7);
    EXPECT_NEAR_REL(fits.left.b.value(), ml.b, 1e-7);
    EXPECT_NEAR_REL(fits.left.res.value(), oracle::sumOfSquares(ml, lx, ly), 1e-6);
    // The deviation is the root of the plain sum of squares, not divided by the number of points.
    EXPECT_NEAR_REL(fits.left.sigma.value(), std::sqrt(oracle::sumOfSquares(ml, lx, ly)), 1e-6);
    EXPECT_EQ(fits.right.model, 3);
    EXPECT_NEAR_REL(fits.right.b.value(), mr.b, 1e-7);
    for (long i = 1; i <= n; ++i) {
        const double v = double(x[i].value());
        EXPECT_NEAR_REL(b[i].value(), i <= 30 ? ml(v) : mr(v), 1e-9);
    }
}

// The signal holds only the right side's abscissae, so every compared value comes from the
// quadratic. The left segment is still fitted and therefore has to be usable.
TEST(Baseline, QuadraticModelOnTheRight)
{
    std::vector<double> lx, ly, rx, ry;
    for (int i = 0; i < 20; ++i) {
        lx.push_back(1 + 0.1 * i);
        ly.push_back(5 + 0.1 * (i % 3));
        rx.push_back(8 + 0.1 * i);
        ry.push_back(1 + 0.5 * rx.back() - 0.02 * rx.back() * rx.back() + 0.01 * (i % 4));
    }
    Segment left = segmentOf(lx, ly), right = segmentOf(rx, ry);
    Mess x{};
    long n = 0;
    for (double v : rx) x[++n] = v;
    Mess b{};
    computeBaseline(left, right, limits(1, 2.95, 8, 9.95), 5, 4, x.first(), n, b.first());
    const oracle::Model mr = oracle::fit(4, rx, ry, 2.302585, std::log(10.0));
    for (long i = 1; i <= n; ++i) EXPECT_NEAR_REL(b[i].value(), mr(double(x[i].value())), 1e-8);
}

// An unusable segment must raise a BaselineError that tells the side, the model and the reason,
// since the message to the user is built from them.
TEST(Baseline, UnusableSegmentNamesSideAndModel)
{
    Mess x{};
    for (int i = 1; i <= 10; ++i) x[i] = i;
    Mess b{};
    Segment good = segmentOf({7, 8, 9}, {1, 2, 3});
    Segment empty;
    try {
        computeBaseline(empty, good, limits(1, 2, 7, 9), 5, 5, x.first(), 10, b.first());
        FAIL() << "an empty segment was fitted";
    } catch (const BaselineError& e) {
        // ASSERT ends the test here if no side is set, so the dereference in the next check is
        // never reached without a value.
        ASSERT_TRUE(e.side().has_value());
        EXPECT_EQ(*e.side(), Side::Left);
        EXPECT_EQ(e.problem().kind, SegmentProblem::Empty);
        EXPECT_EQ(e.message(0),
                  "The left baseline segment cannot be fitted with the model \"y = ax + b\": it holds no "
                  "points.");
    }
    Segment negative = segmentOf({7, 8, 9}, {1, -2, 3});
    try {
        // The left segment is usable with model 5, so the error has to come from the right one,
        // where model 1 would take the logarithm of -2.
        computeBaseline(good, negative, limits(1, 2, 7, 9), 5, 1, x.first(), 10, b.first());
        FAIL() << "a logarithm of a negative value was taken";
    } catch (const BaselineError& e) {
        EXPECT_EQ(*e.side(), Side::Right);
        EXPECT_EQ(e.model(), 1);
        EXPECT_EQ(e.problem().kind, SegmentProblem::NonPositiveY);
        // Message 100 is searched for fragments only: the word for the right side and the formula
        // of model 1.
        EXPECT_NE(e.message(100).find("rechte"), std::string::npos);
        EXPECT_NE(e.message(100).find("lg y = a + bx"), std::string::npos);
    }
}

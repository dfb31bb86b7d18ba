// The outlier-cleaned fit of the noise statistics and the histogram files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/core/noisestatistics.h"
#include "analysis/tests/oracles.h"
#include "files/core/histogramfile.h"
#include "tests/support/testsupport.h"

using namespace elvano::analysis;

namespace {

// A signal whose points sit at 1 to n, as the cleaning expects. Copying it copies the points,
// which the tests use to keep the state before the cleaning.
struct Data {
    Mess x{}, y{};
    Integer n = 0;
    void add(double xv, double yv)
    {
        ++n;
        x[n] = xv;
        y[n] = yv;
    }
    // Gives the abscissae as a vector counted from 0 for the oracles; ys() does the same for the
    // ordinates.
    std::vector<double> xs() const
    {
        std::vector<double> v;
        for (int i = 1; i <= n; ++i) v.push_back(double(x[i].value()));
        return v;
    }
    std::vector<double> ys() const
    {
        std::vector<double> v;
        for (int i = 1; i <= n; ++i) v.push_back(double(y[i].value()));
        return v;
    }
};

// Collects what one cleaning run gives back. For the straight line k is the slope and d the
// intercept.
struct Result {
    intervall zaehler{};
    zahlarray median{};
    Real r, k, d, sigma;
    int passes = 0;
};

// Runs the cleaning on data, whose y values are overwritten where points are replaced. A test that
// needs the original must copy it first. n and f are local copies, so data.n is unaffected by the
// call.
Result clean(Data& data, int model, int factor, int classes)
{
    Result res;
    Integer n = data.n, f = Integer(factor);
    res.passes = CleanedBaselineStatistics(data.x.first(), data.y.first(), Integer(classes), Integer(model), n, f,
                                           res.zaehler, res.median, res.r, res.k, res.d, res.sigma);
    return res;
}

// A straight baseline with normal noise and a few outliers.
Data noisyLine(unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.01);
    Data d;
    // The first abscissa is 0, so this signal suits only models that do not take lg x.
    for (int i = 0; i < 200; ++i) {
        double y = 5 + 0.01 * i * 0.1 + noise(rng);
        // The shifts amount to 20, 3.5, 10 and 3 times the noise deviation of 0.01. The two big
        // ones stand out at any factor used here, while the two moderate ones lie between the 2
        // and 4 sigma limits.
        if (i == 20) y += 0.2;
        if (i == 70) y += 0.035;
        if (i == 120) y -= 0.1;
        if (i == 150) y += 0.03;
        d.add(0.1 * i, y);
    }
    return d;
}

// Counts the points whose y differs at all, with no tolerance, so a replacement by a very close
// value is counted too. Both signals must have the same number of points.
int changedPoints(const Data& before, const Data& after)
{
    int c = 0;
    for (int i = 1; i <= before.n; ++i)
        if (!before.y[i].identical(after.y[i])) ++c;
    return c;
}

}  // namespace

// A wider limit must replace fewer points. The same signal is cleaned twice per model from
// separate copies, because the first run would otherwise leave a cleaned signal to the second.
TEST(Cleaning, FourSigmaReplacesFewerPointsThanTwoSigma)
{
    for (int model : {5, 4, 1}) {
        SCOPED_TRACE(model);
        const Data original = noisyLine(11);
        Data two = original, four = original;
        clean(two, model, 2, 50);
        clean(four, model, 4, 50);
        const int replacedTwo = changedPoints(original, two);
        const int replacedFour = changedPoints(original, four);
        EXPECT_GE(replacedFour, 1);  // the large outliers go in any case
        EXPECT_LT(replacedFour, replacedTwo);
    }
}

TEST(Cleaning, PassWithoutReplacementEndsTheCleaning)
{
    // Residuals of +-0.01 about the line: with 4 sigma nothing qualifies.
    Data d;
    // The sign alternates from point to point, so the fitted line stays close to y = 1 + 0.5 x and
    // all residuals have nearly the same size. None of them can stand out.
    for (int i = 0; i < 40; ++i) d.add(1 + 0.1 * i, 1 + 0.5 * (1 + 0.1 * i) + (i % 2 ? 0.01 : -0.01));
    const Data before = d;
    const Result r = clean(d, 5, 4, 25);
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(changedPoints(before, d), 0);
    // The histogram is that of the first fit's residuals.
    const oracle::Line l = oracle::leastSquares(before.xs(), before.ys());
    // Nothing was replaced, so the oracle's residuals from the original signal are the ones the
    // histogram must have counted.
    std::vector<double> residuals;
    for (int i = 1; i <= d.n; ++i)
        residuals.push_back(double(before.y[i].value()) - (l.slope * double(before.x[i].value()) + l.intercept));
    const std::vector<int> expected = oracle::histogram(residuals, 25);
    // Entry 0 of the oracle's histogram is unused, so both sides are indexed by the class number.
    for (int j = 1; j <= 25; ++j) EXPECT_EQ(r.zaehler[j], expected[std::size_t(j)]) << j;
    EXPECT_NEAR_REL(r.k.value(), l.slope, 1e-9);
    EXPECT_NEAR_REL(r.d.value(), l.intercept, 1e-9);
}

TEST(Cleaning, ReplacedPointKeepsResidualZeroUnderTheStraightLine)
{
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 0.1);
    Data d;
    const int outlier = 40;
    // Point 40, at x = 2, is raised by 3.0, which is 30 times the noise deviation, so it is the
    // one point expected to go.
    for (int i = 1; i <= 100; ++i) d.add(0.05 * i, 2 + 0.3 * 0.05 * i + noise(rng) + (i == outlier ? 3.0 : 0.0));
    const Data before = d;
    const Result r = clean(d, 5, 4, 50);

    // Pass 1 replaces the outlier by the first line; pass 2 fits again but
    // keeps the first pass's residuals, with 0 at the outlier.
    const oracle::Line first = oracle::leastSquares(before.xs(), before.ys());
    std::vector<double> residuals;
    for (int i = 1; i <= d.n; ++i)
        residuals.push_back(i == outlier ? 0.0
                                         : double(before.y[i].value()) -
                                               (first.slope * double(before.x[i].value()) + first.intercept));
    // The first pass replaces the outlier, and the second finds nothing more and ends the
    // cleaning.
    EXPECT_EQ(r.passes, 2);
    EXPECT_EQ(changedPoints(before, d), 1);
    // The new y is the first line's value at that abscissa, not the second line's, although the
    // second line is the one returned.
    EXPECT_NEAR(double(d.y[outlier].value()), first.slope * double(d.x[outlier].value()) + first.intercept, 1e-9);
    const std::vector<int> expected = oracle::histogram(residuals, 50);
    for (int j = 1; j <= 50; ++j) EXPECT_EQ(r.zaehler[j], expected[std::size_t(j)]) << j;
    // The class whose range holds 0 counts the replaced point.
    const double lo = *std::min_element(residuals.begin(), residuals.end());
    const double hi = *std::max_element(residuals.begin(), residuals.end());
    // Fifty classes span 49 widths, so the class is floor((v - lo) / width) + 1. With lo = -0.245
    // and hi = 0.245 the width is 0.01 and the residual 0 falls into floor(24.5) + 1 = 25.
    const int zeroClass = int(std::floor((0 - lo) / ((hi - lo) / 49))) + 1;
    int zerosThere = 0;
    for (double v : residuals)
        if (int(std::floor((v - lo) / ((hi - lo) / 49))) + 1 == zeroClass) ++zerosThere;
    EXPECT_EQ(r.zaehler[zeroClass], zerosThere);
    // The line of the last pass is fitted to the cleaned y.
    const oracle::Line second = oracle::leastSquares(d.xs(), d.ys());
    EXPECT_NEAR_REL(r.k.value(), second.slope, 1e-8);
}

// Points exactly on y = 2x + 1 leave no residuals. The cleaning must then stop after one pass with
// sigma 0, and the histogram stays empty because residuals that are all equal give a class width
// of 0.
TEST(Cleaning, ExactFitConvergesAtOnce)
{
    Data d;
    for (int i = 1; i <= 10; ++i) d.add(i, 2 * i + 1);
    const Data before = d;
    const Result r = clean(d, 5, 2, 25);
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(r.sigma.value(), 0);
    EXPECT_EQ(changedPoints(before, d), 0);
    for (int j = 1; j <= 25; ++j) EXPECT_EQ(r.zaehler[j], 0);

    // A curved model that fits to rounding still ends.
    Data q;
    // These points lie on 1 + 2x + 3x² with x = 0.1 i. Rounding can leave tiny residuals that keep
    // qualifying as outliers, so only the upper bound on the passes is checked.
    for (int i = 1; i <= 30; ++i) q.add(0.1 * i, 1 + 2 * 0.1 * i + 3 * 0.01 * i * i);
    const Result rq = clean(q, 4, 2, 50);
    EXPECT_LE(rq.passes, MaxCleaningPasses);
}

// Sigma must come out as exactly 0 although the residuals are not 0. The number of passes is left
// open apart from being at least one.
TEST(Cleaning, SinglePositiveResidualGivesSigmaZero)
{
    // The line through (1,0), (2,1), (3,0) leaves residuals -1/3, 2/3, -1/3.
    Data d;
    d.add(1, 0);
    d.add(2, 1);
    d.add(3, 0);
    const Result r = clean(d, 5, 3, 25);
    EXPECT_EQ(r.sigma.value(), 0);
    EXPECT_GE(r.passes, 1);
}

TEST(Cleaning, CurvedReplacementUsesTheProgramsOwnPowerOfTen)
{
    // lg y = a + b x with one outlier; the replaced value is
    // e^((a + b x) 2.30259) with the first pass's a and b.
    Data d;
    const int outlier = 20;
    for (int i = 1; i <= 400; ++i) {
        const double x = 0.05 * i;
        // The deviation of 1 % is relative, so it has an even size in lg y, where model 1 is
        // fitted. Tripling a value adds lg 3, about 0.477, there and makes it a clear outlier.
        double y = std::pow(10.0, 0.5 + 0.01 * x) * (1 + (i % 2 ? 0.01 : -0.01));
        if (i == outlier) y *= 3;
        d.add(x, y);
    }
    const Data before = d;
    clean(d, 1, 4, 50);
    const oracle::Model m = oracle::fit(1, before.xs(), before.ys(), 2.302585, 2.30259);
    const double x = double(d.x[outlier].value());
    EXPECT_NEAR_REL(d.y[outlier].value(), m(x), 1e-9);
    // Same coefficients but the exact ln 10. At x = 1 the exponent is about 0.51, and 2.30259
    // exceeds ln 10 by about 4.9e-6, so the two results differ by some 2.5e-6 of their value. The
    // check fails if the replacement used the exact constant.
    oracle::Model exact = m;
    exact.tenExponent = std::log(10.0);
    EXPECT_FALSE(svxtest::near_rel(d.y[outlier].value(), exact(x), 1e-7));
}

// The checks on the segment must come before any replacement: the error carries the kind and the
// model, and the ordinates stay as they were.
TEST(Cleaning, UnusableSegmentIsRefusedUntouched)
{
    struct Case {
        int model;
        std::vector<double> x, y;
        SegmentProblem::Kind kind;
    };
    // Model 4 is refused with the abscissae 1, 1, 2 because it needs three distinct ones, and
    // model 5 with 2, 2, 2 because a line needs two. The last case has no points at all.
    const std::vector<Case> cases = {
        {1, {1, 2, 3}, {1, 0, 2}, SegmentProblem::NonPositiveY},
        {2, {-1, 2, 3}, {1, 1, 2}, SegmentProblem::NonPositiveX},
        {3, {1, 2, 3}, {1, -4, 2}, SegmentProblem::NonPositiveY},
        {4, {1, 1, 2}, {1, 2, 3}, SegmentProblem::FewAbscissae},
        {5, {2, 2, 2}, {1, 2, 3}, SegmentProblem::FewAbscissae},
        {5, {}, {}, SegmentProblem::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Data d;
        for (std::size_t i = 0; i < c.x.size(); ++i) d.add(c.x[i], c.y[i]);
        const Data before = d;
        Result r;
        r.zaehler[1] = 77;
        try {
            clean(d, c.model, 3, 25);
            ADD_FAILURE() << "fitted";
        } catch (const BaselineError& e) {
            EXPECT_EQ(e.problem().kind, c.kind);
            EXPECT_EQ(e.model(), c.model);
            // The message has to show the formula of the refused model, for the side passed in by
            // the caller.
            EXPECT_NE(e.message(Side::Left, 0).find(modelFormula(c.model)), std::string::npos);
        }
        EXPECT_EQ(changedPoints(before, d), 0);
    }
}

// Each class takes 10 bytes: its number in 2, its count in 2 and its centre as a Real in 6. The
// file has no header, so 25 classes give 250 bytes.
TEST(HistogramFile, TenByteRecordsInClassOrder)
{
    intervall counts{};
    zahlarray centres{};
    for (int i = 1; i <= 25; ++i) {
        // The other counts stay at 75 or below and fit into one byte. The count of 258 set below
        // is what tests the order of the two bytes.
        counts[i] = Integer(i * 3);
        centres[i] = -1.5L + 0.125L * i;
    }
    centres[2] = 20.0L;
    counts[2] = 258;  // 0x0102
    svxtest::TempDir dir;
    const std::string path = dir.file("s.qza");
    elvano::files::writeHistogram(path, histogramRecords(counts, centres, 25));
    const std::vector<std::uint8_t> bytes = svxtest::readBytes(path);
    ASSERT_EQ(bytes.size(), 250u);
    for (int i = 1; i <= 25; ++i) {
        // Record i starts at (i - 1) * 10; class 2, for example, occupies bytes 10 to 19.
        const std::size_t o = std::size_t(i - 1) * 10;
        EXPECT_EQ(bytes[o] | (bytes[o + 1] << 8), i);
        EXPECT_EQ(bytes[o + 2] | (bytes[o + 3] << 8), counts[i]);
        Real m = Real::fromBytes(&bytes[o + 4]);
        EXPECT_TRUE(m.identical(centres[i]));
    }
    // 20.0 is stored as 85 00 00 00 00 20; 258 as 02 01.
    const std::vector<std::uint8_t> second(bytes.begin() + 10, bytes.begin() + 20);
    EXPECT_EQ(second, (std::vector<std::uint8_t>{0x02, 0x00, 0x02, 0x01, 0x85, 0x00, 0x00, 0x00, 0x00, 0x20}));
}

// The signal kind alone selects the three extensions, while directory and base name are kept. The
// second call passes the extension in capitals and still expects lower-case names.
TEST(SampleFiles, NamesFollowTheSignalKind)
{
    const SampleFiles c = sampleFiles("/data/run7.qzc", SignalKind::Concentration);
    EXPECT_EQ(c.limits, "/data/run7.qze");
    EXPECT_EQ(c.leftHistogram, "/data/run7.qza");
    EXPECT_EQ(c.rightHistogram, "/data/run7.qzb");
    const SampleFiles l = sampleFiles("/data/run7.QZC", SignalKind::LightScattering);
    EXPECT_EQ(l.limits, "/data/run7.qzl");
    EXPECT_EQ(l.leftHistogram, "/data/run7.qzg");
    EXPECT_EQ(l.rightHistogram, "/data/run7.qzi");
}

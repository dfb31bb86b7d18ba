// The calibration curve without a window: orientation, file round trips,
// scaling, the three fits on their grid, the universal calibration and the
// smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "calibration/core/calibrationcurve.h"
#include "files/core/calibrationfile.h"
#include "libs/svxmath1/svxmath1.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using namespace elvano::calibration;
using elvano::files::CalibrationPoint;

namespace {

constexpr long double Ln10 = 2.302585L;

// A curve from (X, Y) pairs given with increasing X (the window's order).
std::unique_ptr<CalibrationCurve> curveOf(const std::vector<std::pair<long double, long double>>& pts)
{
    auto c = std::make_unique<CalibrationCurve>();
    c->n = static_cast<Integer>(pts.size());
    for (Integer i = 1; i <= c->n; ++i) {
        c->X[i] = Real(pts[static_cast<std::size_t>(i - 1)].first);
        c->Y[i] = Real(pts[static_cast<std::size_t>(i - 1)].second);
    }
    return c;
}

// Least squares line through the points, computed independently (centred
// sums in long double).
std::pair<long double, long double> leastSquares(const CalibrationCurve& c)
{
    long double mx = 0, my = 0;
    for (Integer i = 1; i <= c.n; ++i) mx += c.X[i], my += c.Y[i];
    mx /= c.n;
    my /= c.n;
    long double sxy = 0, sxx = 0;
    for (Integer i = 1; i <= c.n; ++i) {
        sxy += (c.X[i] - mx) * (c.Y[i] - my);
        sxx += (c.X[i] - mx) * (c.X[i] - mx);
    }
    const long double k = sxy / sxx;
    return {k, my - k * mx};
}

// A natural cubic spline through the points, solved directly as the
// tridiagonal system of the second derivatives (Thomas algorithm).
long double naturalSpline(const CalibrationCurve& c, long double x)
{
    const int n = c.n;
    std::vector<long double> X(n), Y(n), M(n, 0), a(n), b(n), d(n), r(n);
    for (int i = 0; i < n; ++i) X[i] = c.X[i + 1], Y[i] = c.Y[i + 1];
    // Rows 1..n-2: h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (slope[i] - slope[i-1]).
    for (int i = 1; i < n - 1; ++i) {
        const long double h0 = X[i] - X[i - 1], h1 = X[i + 1] - X[i];
        a[i] = h0;
        b[i] = 2 * (h0 + h1);
        d[i] = h1;
        r[i] = 6 * ((Y[i + 1] - Y[i]) / h1 - (Y[i] - Y[i - 1]) / h0);
    }
    for (int i = 2; i < n - 1; ++i) {
        const long double m = a[i] / b[i - 1];
        b[i] -= m * d[i - 1];
        r[i] -= m * r[i - 1];
    }
    for (int i = n - 2; i >= 1; --i) M[i] = (r[i] - (i + 1 < n - 1 ? d[i] * M[i + 1] : 0)) / b[i];
    int k = 0;
    while (k < n - 2 && x > X[k + 1]) ++k;
    const long double h = X[k + 1] - X[k], A = (X[k + 1] - x) / h, B = (x - X[k]) / h;
    return A * Y[k] + B * Y[k + 1] + ((A * A * A - A) * M[k] + (B * B * B - B) * M[k + 1]) * h * h / 6;
}

TEST(CalibrationCurve, TheFileOrderIsReversedInMemoryAndWrittenBackInFileOrder)
{
    svxtest::TempDir dir;
    // A file as the calibration values dialog writes it: decreasing volume.
    const std::string path = dir.file("ps.kal");
    const std::vector<CalibrationPoint> file = {{Real(14.5L), Real(3.1L)},
                                                {Real(13.25L), Real(4.0L)},
                                                {Real(12.0L), Real(5.2L)}};
    elvano::files::writeCalibrationFile(path, file, elvano::files::CalibrationLayout::Dialog);

    const auto c = std::make_unique<CalibrationCurve>(readCalibrationCurve(path));
    ASSERT_EQ(c->n, 3);
    for (Integer i = 1; i <= 3; ++i) {
        EXPECT_TRUE(c->X[i].identical(file[static_cast<std::size_t>(3 - i)].volume)) << i;
        EXPECT_TRUE(c->Y[i].identical(file[static_cast<std::size_t>(3 - i)].lgMp)) << i;
    }

    // Written back: the same lines in the same order, the two fields side by
    // side, and the shared reader gives the same points.
    std::vector<int> progress;
    writeCalibrationCurve(path, *c, [&](int k) { progress.push_back(k); });
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    const std::string text = svxtest::readText(path);
    std::string expected;
    for (const auto& p : file) expected += svx::formatSci(p.volume) + svx::formatSci(p.lgMp) + "\r\n";
    EXPECT_EQ(text, expected);
    const auto back = elvano::files::readCalibrationFile(path);
    ASSERT_EQ(back.size(), file.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_TRUE(back[i].volume.identical(file[i].volume));
        EXPECT_TRUE(back[i].lgMp.identical(file[i].lgMp));
    }
}

TEST(CalibrationCurve, AFailedWriteKeepsTheOldFile)
{
    svxtest::TempDir dir;
    const std::string path = dir.file("old.kal");
    svxtest::writeText(path, "old content\r\n");
    const auto c = curveOf({{10, 5}, {11, 4}});
    EXPECT_THROW(writeCalibrationCurve(dir.file("no/such/dir/x.kal"), *c), elvano::files::FileError);
    EXPECT_EQ(svxtest::readText(path), "old content\r\n");
}

TEST(CalibrationCurve, ScalingTruncatesTheOriginsAndRoundsTiesToEven)
{
    struct Case {
        std::vector<std::pair<long double, long double>> pts;
        long xOrigin, xRange, yOrigin, ySpan, yTo;
    };
    const Case cases[] = {
        // Ymax - Ymin = 2.5 exactly: Round gives 2 (ties to even).
        {{{10.75L, 5.75L}, {12.5L, 4.5L}, {14.8L, 3.25L}}, 10, 4, 3, 2, 2},
        // 3.5 rounds to 4; Int(6.9) - 3 = 3.
        {{{7.2L, 6.9L}, {9.9L, 3.4L}}, 7, 2, 3, 3, 4},
        // One point: ranges of 0.
        {{{12.3L, 4.4L}}, 12, 0, 4, 0, 0},
    };
    for (const Case& k : cases) {
        const auto c = curveOf(k.pts);
        const CalibrationScaling s = scalingOf(*c);
        EXPECT_EQ(s.xOrigin, k.xOrigin);
        EXPECT_EQ(s.xRange, k.xRange);
        EXPECT_EQ(s.yOrigin, k.yOrigin);
        EXPECT_EQ(s.ySpan, k.ySpan);
        EXPECT_EQ(s.yTo, k.yTo);
    }
}

TEST(CalibrationFitGrid, RunsInStepsOfAFifthToTheFirstPointBeyondTheLastVolume)
{
    // 10.0 to 11.0: 10 + 5 * 0.2 is 11 up to about 1e-19 in extended
    // precision, far below half a unit of a Real at 11 (2^-37), so the sixth
    // grid point is exactly 11, the loop goes on and the seventh (11.2) is
    // the one beyond: seven points.
    const std::vector<Real> g = fitGrid(Real(10.0L), Real(11.0L));
    ASSERT_EQ(g.size(), 7u);
    for (std::size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i].value(), 10.0L + 0.2L * i, 1e-10L) << i;
    EXPECT_TRUE(g[5].identical(Real(11.0L)));
    EXPECT_GT(g[6].value(), 11.0L);

    // 5.05 to 5.45: the third grid point 5.05 + 0.4 rounds to a Real just
    // above the Real of 5.45, so it already lies beyond and ends the grid:
    // three points, not four.
    const Real x1(5.05L), xn(5.45L);
    ASSERT_GT(Real(x1.value() + 2 * 0.2L).value(), xn.value());
    const std::vector<Real> h = fitGrid(x1, xn);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_GT(h[2].value(), xn.value());

    EXPECT_TRUE(fitGrid(Real(11.0L), Real(10.0L)).empty());
    EXPECT_EQ(fitGrid(Real(10.0L), Real(10.0L)).size(), 2u);
    // 0 to 999.7: 4999 points up to 999.6 and one beyond, the capacity.
    EXPECT_EQ(fitGrid(Real(0.0L), Real(999.7L)).size(), 5000u);
    try {
        fitGrid(Real(0.0L), Real(999.9L));
        ADD_FAILURE() << "a grid of 5001 points was accepted";
    } catch (const FitRefused& e) {
        EXPECT_EQ(e.reason(), FitRefused::GridCapacity);
    }
}

TEST(CalibrationFit, LinearFitIsTheLeastSquaresLineOnTheGrid)
{
    const auto c = curveOf({{10.0L, 6.02L}, {10.4L, 5.51L}, {10.5L, 5.46L}, {11.0L, 4.81L}});
    const auto [k, d] = leastSquares(*c);
    const auto r = std::make_unique<FitResult>(fitCurve(*c, FitKind::Linear));
    ASSERT_EQ(r->curve.n, 7);
    for (Integer i = 1; i <= 7; ++i) {
        EXPECT_NEAR(r->curve.X[i].value(), 10.0L + 0.2L * (i - 1), 1e-10L);
        EXPECT_NEAR_REL(r->curve.Y[i].value(), k * r->curve.X[i].value() + d, 1e-9L);
    }
    // Quality: R^2 and the largest residual of the standards.
    long double my = 0, ssRes = 0, ssTot = 0, worst = 0;
    for (Integer i = 1; i <= c->n; ++i) my += c->Y[i] / c->n;
    for (Integer i = 1; i <= c->n; ++i) {
        const long double e = c->Y[i] - (k * c->X[i] + d);
        ssRes += e * e;
        ssTot += (c->Y[i] - my) * (c->Y[i] - my);
        worst = std::max(worst, std::fabs(e));
    }
    ASSERT_TRUE(r->quality.r2.has_value());
    EXPECT_NEAR(*r->quality.r2, 1 - ssRes / ssTot, 1e-9L);
    EXPECT_LT(*r->quality.r2, 1.0L);
    EXPECT_NEAR(r->quality.maxDeviation, worst, 1e-9L);
}

TEST(CalibrationFit, LinearFitOfRealPolystyreneStandards)
{
    // Seven narrow polystyrene standards in THF at 1 ml/min (apex times in
    // min are volumes in ml), listed as a file lists them: decreasing volume.
    std::ifstream in(svxtest::dataFile("gpcreader_waters_THF_PS_ELSD/peak_apex_summary.csv"));
    ASSERT_TRUE(in) << "cannot read the apex summary";
    std::vector<CalibrationPoint> file;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file,", 0) == 0) continue;
        std::stringstream s(line);
        std::string name, mp, t;
        std::getline(s, name, ',');
        std::getline(s, mp, ',');
        std::getline(s, t, ',');
        file.push_back({Real(std::stold(t)), Real(std::log(std::stold(mp)) / Ln10)});
    }
    ASSERT_EQ(file.size(), 7u);
    const auto c = std::make_unique<CalibrationCurve>(curveFromFilePoints(file));
    EXPECT_LT(c->X[1].value(), c->X[7].value());
    const auto [k, d] = leastSquares(*c);
    EXPECT_LT(k, 0);  // larger molecules elute first
    const auto r = std::make_unique<FitResult>(fitCurve(*c, FitKind::Linear));
    // 6.9814 to 9.8975 ml in steps of 0.2: fifteen points up to 9.7814 and
    // 9.9814 beyond.
    ASSERT_EQ(r->curve.n, 16);
    EXPECT_TRUE(r->curve.X[1].identical(c->X[1]));
    EXPECT_GT(r->curve.X[16].value(), c->X[7].value());
    EXPECT_LE(r->curve.X[15].value(), c->X[7].value());
    for (Integer i = 1; i <= r->curve.n; ++i)
        EXPECT_NEAR_REL(r->curve.Y[i].value(), k * r->curve.X[i].value() + d, 1e-9L);
    ASSERT_TRUE(r->quality.r2.has_value());
    EXPECT_GT(*r->quality.r2, 0.98L);
}

TEST(CalibrationFit, PolynomialFitIsTheLineThroughTheFirstTwoPoints)
{
    const auto c = curveOf({{10.0L, 6.0L}, {10.6L, 5.1L}, {11.0L, 4.9L}});  // not on a line
    const auto r = std::make_unique<FitResult>(fitCurve(*c, FitKind::Polynomial));
    ASSERT_EQ(r->curve.n, 7);
    const long double slope = (5.1L - 6.0L) / (10.6L - 10.0L);
    for (Integer i = 1; i <= r->curve.n; ++i)
        EXPECT_NEAR(r->curve.Y[i].value(), 6.0L + slope * (r->curve.X[i].value() - 10.0L), 1e-9L) << i;
    // The line gives 4.5 at 11 ml, 0.4 below the third standard.
    EXPECT_NEAR(r->quality.maxDeviation, 0.4L, 1e-9L);
    EXPECT_NEAR(r->quality.atVolume, 11.0L, 1e-9L);
}

TEST(CalibrationFit, SplineFitIsTheNaturalSplineThroughAllPoints)
{
    const auto c = curveOf({{10.0L, 6.3L}, {10.4L, 5.6L}, {11.1L, 5.2L}, {11.6L, 4.1L}, {12.0L, 3.9L}});
    const auto r = std::make_unique<FitResult>(fitCurve(*c, FitKind::Spline));
    ASSERT_EQ(r->curve.n, 12);  // 10.0 .. 12.0, then 12.2
    for (Integer i = 1; i <= r->curve.n; ++i)
        EXPECT_NEAR(r->curve.Y[i].value(), naturalSpline(*c, r->curve.X[i].value()), 1e-9L) << i;
    // Grid points on nodes keep the node's value; the spline interpolates,
    // so every standard lies on it.
    EXPECT_NEAR(r->curve.Y[3].value(), 5.6L, 1e-9L);
    EXPECT_NEAR(r->quality.maxDeviation, 0.0L, 1e-9L);
    ASSERT_TRUE(r->quality.r2.has_value());
    EXPECT_NEAR(*r->quality.r2, 1.0L, 1e-12L);
}

// The least-squares polynomial of a chosen degree on the real standards:
// the grid values against an independent solve (the normal equations of the
// powers of v - X[1] by Gaussian elimination in long double), every point's
// residual in lg M and in % of M, and the model the evaluation is told.
TEST(CalibrationFit, LeastSquaresPolynomialOfTheChosenDegree)
{
    std::ifstream in(svxtest::dataFile("gpcreader_waters_THF_PS_ELSD/peak_apex_summary.csv"));
    ASSERT_TRUE(in) << "cannot read the apex summary";
    std::vector<CalibrationPoint> file;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file,", 0) == 0) continue;
        std::stringstream s(line);
        std::string name, mp, t;
        std::getline(s, name, ',');
        std::getline(s, mp, ',');
        std::getline(s, t, ',');
        file.push_back({Real(std::stold(t)), Real(std::log(std::stold(mp)) / Ln10)});
    }
    const auto c = std::make_unique<CalibrationCurve>(curveFromFilePoints(file));
    for (int degree : {2, 3, 4}) {
        const int k = degree + 1;
        std::vector<std::vector<long double>> a(k, std::vector<long double>(k + 1, 0));
        const long double x0 = c->X[1].value();
        for (Integer i = 1; i <= c->n; ++i) {
            std::vector<long double> p(k, 1);
            for (int j = 1; j < k; ++j) p[j] = p[j - 1] * (c->X[i].value() - x0);
            for (int r = 0; r < k; ++r) {
                for (int q = 0; q < k; ++q) a[r][q] += p[r] * p[q];
                a[r][k] += p[r] * c->Y[i].value();
            }
        }
        for (int q = 0; q < k; ++q)
            for (int r = q + 1; r < k; ++r) {
                const long double f = a[r][q] / a[q][q];
                for (int cc = q; cc <= k; ++cc) a[r][cc] -= f * a[q][cc];
            }
        std::vector<long double> coef(k);
        for (int r = k - 1; r >= 0; --r) {
            long double sum = a[r][k];
            for (int q = r + 1; q < k; ++q) sum -= a[r][q] * coef[q];
            coef[r] = sum / a[r][r];
        }
        auto ref = [&](long double x) {
            long double v = 0;
            for (int j = k - 1; j >= 0; --j) v = v * (x - x0) + coef[j];
            return v;
        };
        const auto r = std::make_unique<FitResult>(fitCurve(*c, FitKind::LeastSquares, degree));
        EXPECT_EQ(r->model, "poly" + std::to_string(degree));
        ASSERT_EQ(r->curve.n, 16);
        for (Integer i = 1; i <= r->curve.n; ++i)
            EXPECT_NEAR(r->curve.Y[i].value(), ref(r->curve.X[i].value()), 1e-9L) << degree << " " << i;
        ASSERT_EQ(r->quality.residuals.size(), 7u);
        long double worst = 0;
        for (Integer i = 1; i <= 7; ++i) {
            const PointResidual& p = r->quality.residuals[std::size_t(i - 1)];
            const long double dev = c->Y[i].value() - ref(c->X[i].value());
            EXPECT_EQ(p.volume, c->X[i].value());
            EXPECT_NEAR(p.lgResidual, dev, 1e-9L);
            EXPECT_NEAR(p.percent, 100 * (std::exp(Ln10 * dev) - 1), 1e-6L);
            worst = std::max(worst, std::fabs(dev));
        }
        EXPECT_NEAR(r->quality.maxDeviation, worst, 1e-9L);
    }
    // A cubic leaves smaller residuals than the line on these standards.
    const auto line3 = std::make_unique<FitResult>(fitCurve(*c, FitKind::LeastSquares, 3));
    const auto line1 = std::make_unique<FitResult>(fitCurve(*c, FitKind::Linear));
    EXPECT_LT(line3->quality.maxDeviation, line1->quality.maxDeviation / 3);
    EXPECT_EQ(line1->model, "linear");
    EXPECT_EQ(std::make_unique<FitResult>(fitCurve(*c, FitKind::Spline))->model, "spline");
    EXPECT_EQ(std::make_unique<FitResult>(fitCurve(*c, FitKind::Polynomial))->model, "linear");
    // Seven points carry at most a polynomial of degree 6.
    try {
        fitCurve(*c, FitKind::LeastSquares, 7);
        ADD_FAILURE() << "degree 7 on seven points";
    } catch (const FitRefused& e) {
        EXPECT_EQ(e.reason(), FitRefused::TooFewPoints);
    }
}

TEST(CalibrationFit, AFitOfAFittedCurveWorksOnTheGridPoints)
{
    const auto c = curveOf({{10.0L, 6.0L}, {10.5L, 5.0L}, {11.0L, 4.5L}});
    const auto first = std::make_unique<FitResult>(fitCurve(*c, FitKind::Linear));
    const auto second = std::make_unique<FitResult>(fitCurve(first->curve, FitKind::Linear));
    // The fitted points end at 11.2, so the second grid runs to 11.4.
    ASSERT_EQ(second->curve.n, first->curve.n + 1);
    for (Integer i = 1; i <= first->curve.n; ++i)
        EXPECT_NEAR(second->curve.Y[i].value(), first->curve.Y[i].value(), 1e-9L);
}

TEST(CalibrationFit, FitsThatWouldLeaveNothingAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::pair<long double, long double>> pts;
        FitKind kind;
        FitRefused::Reason reason;
    };
    const Case cases[] = {
        {"empty", {}, FitKind::Linear, FitRefused::NoPoints},
        {"file in increasing volume order",
         {{12.0L, 3.0L}, {11.0L, 4.0L}, {10.0L, 5.0L}},
         FitKind::Linear,
         FitRefused::WrongOrder},
        {"increasing order, spline", {{12.0L, 3.0L}, {10.0L, 5.0L}}, FitKind::Spline, FitRefused::WrongOrder},
        {"one point", {{10.0L, 5.0L}}, FitKind::Polynomial, FitRefused::TooFewPoints},
        {"all volumes equal", {{10.0L, 5.0L}, {10.0L, 4.0L}}, FitKind::Linear, FitRefused::EqualVolumes},
        {"first two volumes equal",
         {{10.0L, 5.0L}, {10.0L, 4.0L}, {11.0L, 3.0L}},
         FitKind::Polynomial,
         FitRefused::EqualVolumes},
        {"equal neighbours",
         {{10.0L, 5.0L}, {10.5L, 4.0L}, {10.5L, 3.9L}, {11.0L, 3.0L}},
         FitKind::Spline,
         FitRefused::EqualVolumes},
        {"volumes change direction",
         {{10.0L, 5.0L}, {12.0L, 4.0L}, {11.0L, 3.0L}},
         FitKind::Spline,
         FitRefused::NotMonotonic},
        {"grid beyond 5000 points", {{0.0L, 9.0L}, {1200.0L, 1.0L}}, FitKind::Linear, FitRefused::GridCapacity},
    };
    for (const Case& k : cases) {
        const auto c = curveOf(k.pts);
        try {
            fitCurve(*c, k.kind);
            ADD_FAILURE() << k.what << ": accepted";
        } catch (const FitRefused& e) {
            EXPECT_EQ(e.reason(), k.reason) << k.what;
        }
    }
    // The same unsorted points are fine for the line, which needs no order.
    const auto c = curveOf({{10.0L, 5.0L}, {12.0L, 4.0L}, {11.0L, 3.0L}});
    EXPECT_EQ(fitCurve(*c, FitKind::Linear).curve.n, 7);
}

TEST(UniversalCalibration, EqualConstantsLeaveTheCurveUnchanged)
{
    const auto c = curveOf({{10.0L, 6.1L}, {11.5L, 5.3L}, {13.0L, 4.2L}});
    const std::vector<Real> y = transformedOrdinates(*c, {1.4e-4L, 0.7L, 1.4e-4L, 0.7L});
    ASSERT_EQ(y.size(), 3u);
    for (Integer i = 1; i <= 3; ++i) EXPECT_TRUE(y[static_cast<std::size_t>(i - 1)].identical(c->Y[i])) << i;
}

TEST(UniversalCalibration, GivesTheSampleMassOfEqualHydrodynamicVolume)
{
    // Polystyrene standards converted to PMMA: at equal elution volume
    // K_s M_s^(1+a_s) = K_x M_x^(1+a_x), solved for M_x directly.
    const MarkHouwink mh{1.14e-4L, 0.716L, 0.94e-4L, 0.719L};
    const auto c = curveOf({{10.0L, 6.1L}, {11.5L, 5.3L}, {13.0L, 4.2L}});
    const std::vector<Real> y = transformedOrdinates(*c, mh);
    for (Integer i = 1; i <= 3; ++i) {
        const long double ms = std::exp(c->Y[i] * Ln10);
        const long double mx =
            std::pow(mh.kStandard * std::pow(ms, 1 + mh.aStandard) / mh.kSample, 1 / (1 + mh.aSample));
        EXPECT_NEAR(y[static_cast<std::size_t>(i - 1)].value(), std::log(mx) / Ln10, 1e-9L) << i;
    }
    // A sample with a smaller K has a larger mass at the same volume.
    EXPECT_GT(y[0].value(), c->Y[1].value());
}

TEST(UniversalCalibration, ConstantsWithoutMeaningAreRefused)
{
    struct Case {
        MarkHouwink c;
        std::optional<ConstantsProblem> problem;
    };
    const Case cases[] = {
        {{1e-4L, 0.7L, 1e-4L, 0.7L}, std::nullopt},
        {{1e-4L, -0.5L, 1e-4L, 0.0L}, std::nullopt},  // a between -1 and 0 still orders the masses
        {{0.0L, 0.7L, 1e-4L, 0.7L}, ConstantsProblem::KStandard},
        {{-1e-4L, 0.7L, 1e-4L, 0.7L}, ConstantsProblem::KStandard},
        {{1e-4L, 0.7L, 0.0L, 0.7L}, ConstantsProblem::KSample},
        {{1e-4L, -1.0L, 1e-4L, 0.7L}, ConstantsProblem::AStandard},
        {{1e-4L, 0.7L, 1e-4L, -1.0L}, ConstantsProblem::ASample},
        {{1e-4L, 0.7L, 1e-4L, -2.0L}, ConstantsProblem::ASample},
    };
    const auto curve = curveOf({{10.0L, 5.0L}});
    for (const Case& k : cases) {
        EXPECT_EQ(checkConstants(k.c), k.problem);
        if (k.problem) {
            EXPECT_THROW(transformedOrdinates(*curve, k.c), std::domain_error);
        }
    }
}

TEST(CalibrationSmoothing, SmoothsInPlaceAndKeepsAStraightLine)
{
    // A straight line is what the smoothing keeps exactly (it removes the
    // line through the end points before filtering).
    std::vector<std::pair<long double, long double>> line, noisy;
    for (int i = 0; i < 40; ++i) {
        line.push_back({10 + 0.2L * i, 7 - 0.1L * i});
        noisy.push_back({10 + 0.2L * i, 7 - 0.1L * i + (i % 2 ? 0.05L : -0.05L)});
    }
    auto c = curveOf(line);
    smoothOrdinates(*c, 8);
    for (Integer i = 1; i <= c->n; ++i) EXPECT_NEAR(c->Y[i].value(), 7 - 0.1L * (i - 1), 1e-9L) << i;

    // A noisy curve gets exactly what SMOOFT makes of it, and comes close
    // to the line away from the ends.
    auto n = curveOf(noisy);
    auto direct = std::make_unique<Mess>(n->Y);
    PMess p = direct->first();
    SMOOFT(&p, n->n, Real(8));
    ASSERT_EQ(SVXMATH1_LASTERROR(), 0);
    smoothOrdinates(*n, 8);
    for (Integer i = 1; i <= n->n; ++i) EXPECT_TRUE(n->Y[i].identical((*direct)[i])) << i;
    for (Integer i = 10; i <= 30; ++i) EXPECT_NEAR(n->Y[i].value(), 7 - 0.1L * (i - 1), 0.02L) << i;

    // One point cannot be smoothed; the curve is left as it was.
    auto one = curveOf({{10.0L, 5.0L}});
    EXPECT_THROW(smoothOrdinates(*one, 5), std::runtime_error);
    EXPECT_TRUE(one->Y[1].identical(Real(5.0L)));
}

}  // namespace

// Fitting the calibration models: exact reproduction of polynomials, the
// real polystyrene standards against an independent least-squares solve, the
// spline's interpolation and end conditions, the line of the evaluation
// library, the monotonicity check and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/core/calibrationfile.h"
#include "libs/svxcalib/calib_model.h"
#include "libs/svxcalib/svxcalib.h"
#include "libs/svxsigna/svxsigna.h"
#include "libs/svxsigna/tests/signa_fixture.h"
#include "tests/support/testsupport.h"
#include "types/svxstatus.h"

namespace {

using svx::calib::Model;

long double horner(const std::vector<long double>& c, long double v)
{
    long double s = 0;
    for (std::size_t j = c.size(); j-- > 0;) s = s * v + c[j];
    return s;
}

int errorCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const svx::LibError& e) {
        return e.code();
    }
    return 0;
}

std::string errorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const svx::LibError& e) {
        return e.what();
    }
    return {};
}

// The least-squares polynomial by the normal equations in the raw powers of
// (v - v0), solved by Gaussian elimination with partial pivoting: a second,
// independent algorithm (good enough for a cubic on a few points in long
// double).  Returns the fitted values at the points.
std::vector<long double> normalEquationsFit(const std::vector<long double>& v, const std::vector<long double>& y,
                                            int degree)
{
    const std::size_t k = std::size_t(degree) + 1, m = v.size();
    const long double v0 = v[0];
    std::vector<std::vector<long double>> a(k, std::vector<long double>(k + 1, 0));
    for (std::size_t i = 0; i < m; ++i) {
        std::vector<long double> p(k);
        p[0] = 1;
        for (std::size_t j = 1; j < k; ++j) p[j] = p[j - 1] * (v[i] - v0);
        for (std::size_t r = 0; r < k; ++r) {
            for (std::size_t c = 0; c < k; ++c) a[r][c] += p[r] * p[c];
            a[r][k] += p[r] * y[i];
        }
    }
    for (std::size_t c = 0; c < k; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < k; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        std::swap(a[c], a[piv]);
        for (std::size_t r = c + 1; r < k; ++r) {
            const long double f = a[r][c] / a[c][c];
            for (std::size_t cc = c; cc <= k; ++cc) a[r][cc] -= f * a[c][cc];
        }
    }
    std::vector<long double> coef(k);
    for (std::size_t r = k; r-- > 0;) {
        long double s = a[r][k];
        for (std::size_t c = r + 1; c < k; ++c) s -= a[r][c] * coef[c];
        coef[r] = s / a[r][r];
    }
    std::vector<long double> fitted;
    for (long double x : v) fitted.push_back(horner(coef, x - v0));
    return fitted;
}

TEST(PolynomialFit, ReproducesPolynomialsOfEveryDegree)
{
    // Points on a falling polynomial of the model's degree over 10..20 ml,
    // where the raw powers v^7 reach 1e9 and the normal equations would be
    // hopeless in double precision.
    for (int degree = 2; degree <= 7; ++degree) {
        std::vector<long double> c = {7.5L, -0.2L};
        for (int j = 2; j <= degree; ++j) c.push_back((j % 2 ? -1 : 1) * 1e-3L / j);
        auto truth = [&](long double v) { return horner(c, v - 15); };
        std::vector<long double> v, y;
        for (int i = 0; i <= degree + 4; ++i) {
            v.push_back(10.0L + 10.0L * i / (degree + 4));
            y.push_back(truth(v.back()));
        }
        const Model m = Model::fit(v, y, degree);
        for (long double x : {10.0L, 12.3L, 17.9L, 20.0L}) EXPECT_NEAR(m.lgM(x), truth(x), 1e-12L) << degree;
        // The derivative against a central difference of the truth.
        const long double hstep = 1e-4L, x = 13.7L;
        EXPECT_NEAR(m.slope(x), (truth(x + hstep) - truth(x - hstep)) / (2 * hstep), 1e-7L) << degree;
        EXPECT_NEAR(static_cast<double>(m.rSquared()), 1.0, 1e-15) << degree;
        for (long double r : m.residuals()) EXPECT_NEAR(r, 0.0L, 1e-12L) << degree;
    }
}

// The seven narrow polystyrene standards of the real data set: the retention
// time of each peak apex (the volume scale does not matter to the fit) and
// the nominal molar mass.
struct Standards {
    std::vector<long double> v, lg;
};

Standards psStandards()
{
    std::ifstream in(svxtest::dataFile("gpcreader_waters_THF_PS_ELSD/peak_apex_summary.csv"));
    EXPECT_TRUE(in) << "cannot read the standards";
    Standards s;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file,", 0) == 0) continue;
        std::istringstream ls(line);
        std::string file, mass, time;
        std::getline(ls, file, ',');
        std::getline(ls, mass, ',');
        std::getline(ls, time, ',');
        s.v.push_back(std::stold(time));
        s.lg.push_back(elvano::files::lgMolarMass(std::stold(mass)));
    }
    return s;
}

TEST(PolynomialFit, CubicOfTheRealStandardsMatchesAnIndependentSolve)
{
    const Standards s = psStandards();
    ASSERT_EQ(s.v.size(), 7u);
    const Model cubic = Model::fit(s.v, s.lg, 3);
    const std::vector<long double> ref = normalEquationsFit(s.v, s.lg, 3);
    const std::vector<long double> res = cubic.residuals();
    long double ssRes = 0, ssTot = 0, mean = 0, worstCubic = 0;
    for (long double y : s.lg) mean += y / 7;
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(cubic.lgM(s.v[i]), ref[i], 1e-10L) << i;
        EXPECT_NEAR(res[i], s.lg[i] - ref[i], 1e-10L) << i;
        ssRes += (s.lg[i] - ref[i]) * (s.lg[i] - ref[i]);
        ssTot += (s.lg[i] - mean) * (s.lg[i] - mean);
        worstCubic = std::max(worstCubic, std::fabs(res[i]));
    }
    EXPECT_NEAR(cubic.rSquared(), 1 - ssRes / ssTot, 1e-12L);
    // The straight line leaves far larger residuals on these standards.
    const Model line = Model::fit(s.v, s.lg, svx::calib::ModelLinear);
    long double worstLine = 0;
    for (long double r : line.residuals()) worstLine = std::max(worstLine, std::fabs(r));
    EXPECT_GT(worstLine, 3 * worstCubic);
    EXPECT_NO_THROW(cubic.requireFalling(s.v.front(), s.v.back()));
}

TEST(SplineFit, InterpolatesWithNaturalEnds)
{
    const Standards s = psStandards();
    const Model m = Model::fit(s.v, s.lg, svx::calib::ModelSpline);
    for (long double r : m.residuals()) EXPECT_NEAR(r, 0.0L, 1e-10L);
    EXPECT_NEAR(static_cast<double>(m.rSquared()), 1.0, 1e-12);
    // Natural ends: the second derivative vanishes at the outer nodes (the
    // standards are listed from the lowest molar mass at the largest volume).
    const long double h = 1e-4L;
    for (long double end : {s.v.back(), s.v.front()}) {
        const long double inward = end < s.v.front() ? h : -h;
        const long double second = (m.slope(end + inward) - m.slope(end)) / inward;
        EXPECT_NEAR(second, 0.0L, 2e-3L) << end;
    }
    // The slope is the derivative of the value, inside an interval.
    const long double x = 8.5L;
    EXPECT_NEAR(m.slope(x), (m.lgM(x + h) - m.lgM(x - h)) / (2 * h), 1e-6L);
    // Through collinear points the natural spline is the line itself.
    const Model line = Model::fit(std::vector<long double>{14, 12, 10, 8}, std::vector<long double>{3, 4, 5, 6},
                                  svx::calib::ModelSpline);
    EXPECT_NEAR(line.lgM(11.3L), 4.35L, 1e-12L);
    EXPECT_NEAR(line.slope(9.1L), -0.5L, 1e-12L);
}

TEST(LinearModel, IsTheLineOfTheEvaluationLibraryThroughEveryLine)
{
    // Seven standards as the calibration values dialog writes them: the
    // line uses all seven, so it moves when the last one moves.
    const Standards s = psStandards();
    svxtest::TempDir dir;
    std::vector<elvano::files::CalibrationPoint> pts;
    for (std::size_t i = 0; i < 7; ++i) pts.push_back({Real(s.v[6 - i]), Real(s.lg[6 - i])});
    elvano::files::writeCalibrationFile(dir.file("ps.kal"), pts, elvano::files::CalibrationLayout::Dialog);
    Real D, K;
    UNIVERSAL_CALIBRATION(&D, &K, dir.file("ps.kal").c_str());
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
    std::vector<long double> v, y;
    for (const auto& p : pts) {
        v.push_back(p.volume.value());
        y.push_back(p.lgMp.value());
    }
    const auto [slope, intercept] = signatest::leastSquares(v, y);
    EXPECT_NEAR_REL(K.value(), -slope * signatest::kLn10Decimal, 1e-9L);
    EXPECT_NEAR_REL(D.value(), intercept * signatest::kLn10Decimal, 1e-9L);

    const Model model = Model::fit(v, y, svx::calib::ModelLinear);
    const Real modelD = model.lineD(), modelK = model.lineK();
    EXPECT_EQ(std::memcmp(&D, &modelD, sizeof(Real)), 0);
    EXPECT_EQ(std::memcmp(&K, &modelK, sizeof(Real)), 0);
    // The same line through the exports, from the file.
    SvxCalibModel* m = SVXCALIB_FIT_FILE(dir.file("ps.kal").c_str(), SVXCALIB_LINEAR);
    ASSERT_NE(m, nullptr) << SVXCALIB_LASTERRORTEXT();
    EXPECT_EQ(SVXCALIB_POINTS(m), 7);
    const double at = 9.0;
    double lg = 0;
    SVXCALIB_LG_M(m, &at, &lg, 1);
    EXPECT_DOUBLE_EQ(lg, static_cast<double>((D.value() - K.value() * at) / signatest::kLn10Decimal));
    SVXCALIB_FREE(m);

    // Without the last standard the line is a different one.
    const auto [slope6, intercept6] = signatest::leastSquares({v.begin(), v.end() - 1}, {y.begin(), y.end() - 1});
    EXPECT_GT(std::fabs(slope6 - slope), 1e-3L * std::fabs(slope));
}

TEST(Monotonicity, NamesWhereTheSlopeChangesSign)
{
    // lg M = 6 - (v - 10)^2 / 8 + ... rises up to its vertex: a parabola
    // with its vertex at 13.0 ml inside 12..18 ml, and one outside.
    auto points = [](long double vertex) {
        std::vector<long double> v, y;
        for (int i = 0; i <= 8; ++i) {
            v.push_back(10.0L + i);
            y.push_back(6.0L - (v.back() - vertex) * (v.back() - vertex) / 8);
        }
        return std::pair{v, y};
    };
    {
        const auto [v, y] = points(13.0L);
        const Model m = Model::fit(v, y, 2);
        const std::string text = errorText([&] { m.requireFalling(12, 18); });
        EXPECT_NE(text.find("changes sign at 13 ml"), std::string::npos) << text;
        EXPECT_NE(text.find("poly2"), std::string::npos) << text;
        EXPECT_NO_THROW(m.requireFalling(13.01L, 18));
    }
    {
        const auto [v, y] = points(9.0L);
        EXPECT_NO_THROW(Model::fit(v, y, 2).requireFalling(10, 18));
    }
    // A model that rises over the whole range.
    const Model rising = Model::fit(std::vector<long double>{10, 12, 14}, std::vector<long double>{3, 4, 5.5}, 2);
    EXPECT_EQ(errorCode([&] { rising.requireFalling(10, 14); }), SVX_ERR_ARGUMENT);
}

TEST(Refusals, TooFewOrEqualPointsAndUnknownModels)
{
    const std::vector<long double> four = {10, 11, 12, 13}, lg4 = {6, 5.5, 5.1, 4.8};
    const std::vector<long double> same = {10, 10, 10, 10};
    const std::vector<long double> nan = {10, 11, NAN, 13};
    struct Case {
        const char* what;
        const std::vector<long double>& v;
        int model;
        int code;
    };
    const Case cases[] = {
        {"a quartic needs five points", four, 4, SVX_ERR_ARGUMENT},
        {"one volume for a line", same, 1, SVX_ERR_ZERO_DIVISOR},
        {"one volume for a cubic", same, 3, SVX_ERR_ARGUMENT},
        {"one volume for the spline", same, 8, SVX_ERR_ARGUMENT},
        {"a value that is not a number", nan, 2, SVX_ERR_ARGUMENT},
        {"model 9", four, 9, SVX_ERR_ARGUMENT},
        {"model 0", four, 0, SVX_ERR_ARGUMENT},
    };
    for (const Case& c : cases) EXPECT_EQ(errorCode([&] { Model::fit(c.v, lg4, c.model); }), c.code) << c.what;
    // Two distinct volumes cannot carry a quadratic.
    EXPECT_EQ(errorCode([&] { Model::fit(std::vector<long double>{10, 10, 12, 12}, lg4, 2); }), SVX_ERR_NUMERIC);

    for (const char* name : {"linear", "poly2", "poly7", "spline"}) {
        const int16_t code = SVXCALIB_MODEL_CODE(name);
        EXPECT_EQ(SVXCALIB_LASTERROR(), 0);
        EXPECT_STREQ(SVXCALIB_MODEL_NAME(code), name);
    }
    for (const char* bad : {"poly1", "poly8", "Linear", "", "cubic"}) {
        EXPECT_EQ(SVXCALIB_MODEL_CODE(bad), 0) << bad;
        EXPECT_EQ(SVXCALIB_LASTERROR(), SVX_ERR_ARGUMENT) << bad;
    }
    EXPECT_EQ(SVXCALIB_FIT_FILE("/nonexistent/c.kal", 3), nullptr);
    EXPECT_EQ(SVXCALIB_LASTERROR(), SVX_ERR_FILE_OPEN);
}

}  // namespace

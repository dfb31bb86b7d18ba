#include <gtest/gtest.h>

#include "evaluation/core/evaluation.h"
#include "evaluation/core/scaling.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;

namespace {

EvaluationResult handMade(Detector d)
{
    EvaluationResult r;
    r.detector = d;
    r.calibrationFile = "/data/column A.kal";
    r.scaledLag = Real(0.0001L);
    r.flowRate = Real(1);
    r.injectedMass = Real(0.0002L);
    r.loopVolume = Real(100);
    r.snFactor = Real(1.5L);
    r.vA = Real(11.25L);
    r.vB = Real(17.5L);
    r.leftModel = 5;
    r.rightModel = 4;
    r.leftFit.model = 5;
    r.leftFit.k = Real(-0.125L);
    r.leftFit.d = Real(250.5L);
    r.rightFit.model = 4;
    r.rightFit.a = Real(1);
    r.rightFit.b = Real(2.5L);
    r.rightFit.c = Real(-0.0626L);
    r.rightFit.sigma = Real(0.5L);
    r.rightFit.res = Real(0.25L);
    r.Mn = Real(50000.4L);
    r.Mw = Real(100001);
    r.Mz = Real(149999.6L);
    r.integral = Real(12345.6L);
    r.detector7 = {Real(100), Real(1), Real(1.4L), Real(0.185L), Real(0.0002L), Real(6), Real(0.5L)};
    return r;
}

// The result summary ".qzw", line by line.
TEST(ResultFiles, ConcentrationSummary)
{
    const std::vector<std::string> lines = resultSummaryLines(handMade(Detector::Concentration));
    const std::vector<std::string> expected = {
        "/data/column A.kal",
        // Small values keep their digits: lag 1e-4 l, injected mass 2e-4 g.
        " 9.99999999999890E-0005  1.00000000000000E+0000  1.99999999999978E-0004 100.000",
        "1.500 11.250 17.500 5 4",
        "-0.125 250.500",
        "1.000 2.500 -0.063 0.500 0.250",
        "    50000    100001    150000 2.00 1.50",
    };
    EXPECT_EQ(lines, expected);
}

// The light-scattering summary ".qzr": no calibration line, the seven
// detector settings, the factor in scientific text and the integral.
TEST(ResultFiles, LightScatteringSummary)
{
    EvaluationResult r = handMade(Detector::LightScattering);
    r.leftModel = r.leftFit.model = 2;
    r.leftFit.a = Real(3);
    r.leftFit.b = Real(-1);
    r.leftFit.sigma = Real(0.125L);
    r.leftFit.res = Real(0.015625L);
    const std::vector<std::string> expected = {
        " 9.99999999999890E-0005  1.00000000000000E+0000  1.99999999999978E-0004 100.000",
        // The detector settings, A2 = 2e-4 among them, as scientific text.
        " 1.00000000000000E+0002  1.00000000000000E+0000  1.39999999999964E+0000  1.84999999999945E-0001 "
        " 1.99999999999978E-0004  6.00000000000000E+0000  5.00000000000000E-0001",
        " 1.50000000000000E+0000 11.250 17.500 2 4",
        "3.000 -1.000 0.125 0.016",
        "1.000 2.500 -0.063 0.500 0.250",
        "    50000    100001    150000     12346 2.00 1.50",
    };
    EXPECT_EQ(resultSummaryLines(r), expected);
}

}  // namespace

namespace {

// The chart ranges of the concentration eluogram: x from Trunc(vL), Ymin
// lowered to a multiple of 5 within five steps, the span from Trunc(Ymax).
TEST(EluogramScaling, Concentration)
{
    EvaluationResult r;
    r.vL = Real(10.3L);
    r.vR = Real(17.66L);
    for (long double y : {253.7L, 801.2L, 400.0L}) {
        r.v.push_back(Real(0));
        r.y.push_back(Real(y));
    }
    const EluogramScaling s = eluogramScaling(r);
    EXPECT_EQ(s.xOrigin, 10);
    EXPECT_EQ(s.xRange, 8);   // Trunc(Trunc(76.6) / 10) + 1
    EXPECT_EQ(s.yMin, 250);   // 253, 252, 251, then 250
    EXPECT_EQ(s.ySpan, 551);  // Round(801 - 250)
    EXPECT_EQ(s.yFrom, 250);
    EXPECT_EQ(s.yTo, 801);
    EXPECT_EQ(s.yIncrement, 250);  // a span above 300
    EXPECT_EQ(s.resizeYStep, 50);
    EXPECT_STREQ(s.yTitle, "e(v) / mV/g");
    // A narrow signal keeps the step of 20 and a Ymin that is already a
    // multiple of 5 stays.
    r.y = {Real(255), Real(300), Real(260)};
    const EluogramScaling n = eluogramScaling(r);
    EXPECT_EQ(n.yMin, 255);
    EXPECT_EQ(n.yIncrement, 20);
}

// The light-scattering chart: x range Trunc(vR - x origin), the y range
// from all points but the last five, y to = the y increment.
TEST(EluogramScaling, LightScattering)
{
    EvaluationResult r;
    r.detector = Detector::LightScattering;
    r.vL = Real(9.8L);
    r.vR = Real(16.4L);
    for (long double y : {0.0213L, 0.3507L, 0.1L, 0.05L, 0.04L, 0.03L, 0.02L, 5.0L, 0.001L})
        r.y.push_back(Real(y)), r.v.push_back(Real(0));
    const EluogramScaling s = eluogramScaling(r);
    EXPECT_EQ(s.xOrigin, 9);
    EXPECT_EQ(s.xRange, 7);
    EXPECT_EQ(s.resizeX, 7.5L);
    EXPECT_NEAR(s.yMin, 0.020L, 1e-15L);  // the last five points (5.0, 0.001) are not looked at
    EXPECT_NEAR(s.ySpan, 330, 1e-9L);     // Round(Trunc(350.7) - 20)
    EXPECT_EQ(s.yTo, s.yIncrement);
    EXPECT_EQ(s.yIncrement, 20);
    EXPECT_NEAR(s.resizeY, 340, 1e-9L);
    EXPECT_EQ(s.resizeYStep, 25);
    EXPECT_EQ(s.yFactor, 1000);
}

}  // namespace

// The evaluation through the sample's calibration model: the straight line
// against the evaluation library's own path bit for bit, the choice of the
// model and of the Mark-Houwink exponent from the companions, a cubic column
// through the cubic model, the result companion, and the refusal of a
// calibration that does not fall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "evaluation/core/curveevaluation.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/tests/fixture.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "libs/svxsigna/svxsigna.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using namespace elvano::evaluation;
using evaltest::makeSample;
using svxtest::TempDir;
namespace fs = std::filesystem;

namespace {

bool sameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, sizeof(Real)) == 0; }

TEST(CurveEvaluation, StraightLineIsTheEvaluationLibrarysPathBitForBit)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "line");  // standards on a straight column
    const EvaluationResult r = evaluate(evaltest::concInput(s));
    ASSERT_EQ(r.calibrationModel, "linear");

    // The evaluation library alone on the same cut trace.
    const long n = r.n();
    auto V = std::make_unique<Mess>(), Y = std::make_unique<Mess>(), B = std::make_unique<Mess>(),
         M = std::make_unique<Mess>(), W = std::make_unique<Mess>();
    for (long i = 1; i <= n; ++i) {
        (*V)[i] = r.v[std::size_t(i - 1)];
        (*Y)[i] = r.y[std::size_t(i - 1)];
        (*B)[i] = r.b[std::size_t(i - 1)];
    }
    PMess pv = V->first(), py = Y->first(), pb = B->first(), pm = M->first(), pw = W->first();
    Real mn, mw, mz;
    E_V_BERECHNEN(&pv, &py, &pb, &pm, &pw, static_cast<Integer>(n), 0, 0, 0, r.vA, r.vB, &mn, &mw, &mz, s.kal.c_str(),
                  dir.file("alone.qzx").c_str());
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
    EXPECT_TRUE(sameBits(r.Mn, mn));
    EXPECT_TRUE(sameBits(r.Mw, mw));
    EXPECT_TRUE(sameBits(r.Mz, mz));
    for (long i = 1; i <= n; ++i) ASSERT_TRUE(sameBits(r.masses[std::size_t(i - 1)], (*M)[i])) << i;
    for (long i = 2; i <= n; ++i) ASSERT_TRUE(sameBits(r.distribution[std::size_t(i - 1)], (*W)[i])) << i;
    EXPECT_FALSE(r.Mv);
}

TEST(CurveEvaluation, TheSamplesChoiceWinsOverTheCalibrations)
{
    TempDir dir;
    const std::string qzc = dir.file("run.qzc"), kal = dir.file("col.kal");
    const std::string setx = dir.file("run.setx"), kalx = dir.file("col.kalx");
    struct Case {
        const char* what;
        const char* sample;       // calibration.model of the .setx, or null
        const char* calibration;  // of the .kalx, or null
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"no companion", nullptr, nullptr, "", "linear"},
        {"the calibration's", nullptr, "poly3", "", "poly3"},
        {"the sample's", "spline", nullptr, "", "spline"},
        {"both: the sample's", "poly5", "poly3", "", "poly5"},
        {"the option over both", "poly5", "poly3", "poly2", "poly2"},
    };
    for (const Case& c : cases) {
        fs::remove(setx);
        fs::remove(kalx);
        if (c.sample) svxtest::writeText(setx, std::string("# run\r\ncalibration.model = ") + c.sample + "\r\n");
        if (c.calibration) svxtest::writeText(kalx, std::string("calibration.model=") + c.calibration + "\n");
        EXPECT_EQ(chooseCalibrationModel(qzc, kal, c.given), c.expected) << c.what;
    }
    svxtest::writeText(setx, "calibration.model = cubic\r\nmark-houwink.a = 0.72\r\n");
    try {
        chooseCalibrationModel(qzc, kal);
        ADD_FAILURE() << "an unknown model was accepted";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("run.setx"), std::string::npos) << e.what();
        EXPECT_NE(e.message(100).find("Kalibriermodell"), std::string::npos);
    }
    EXPECT_THROW(chooseCalibrationModel(qzc, kal, "poly8"), EvaluationError);
    ASSERT_TRUE(chooseMarkHouwinkA(qzc));
    EXPECT_EQ(*chooseMarkHouwinkA(qzc), 0.72L);
    EXPECT_EQ(*chooseMarkHouwinkA(qzc, 0.5L), 0.5L);
    svxtest::writeText(setx, "mark-houwink.a = high\r\n");
    EXPECT_THROW(chooseMarkHouwinkA(qzc), EvaluationError);
    fs::remove(setx);
    EXPECT_FALSE(chooseMarkHouwinkA(qzc));
}

// A log-normal sample on a cubic column: the cubic model recovers the closed
// forms (Mp = Mw / sqrt(Mw/Mn), Mv = Mp (Mw/Mn)^(a/2)); the straight line
// misses; the companion holds what the summary cannot.
TEST(CurveEvaluation, CubicColumnThroughTheCubicModel)
{
    TempDir dir;
    SimulationParameters p;
    p.calibration = {12.0L, -0.5L, 0.012L, -0.0002L};
    const evaltest::Sample s = makeSample(dir, "cubic", p);
    svxtest::writeText(dir.file("cubic.setx"), "calibration.model = poly3\r\nmark-houwink.a = 0.7\r\n");
    const EvaluationResult r = evaluate(evaltest::concInput(s));
    EXPECT_EQ(r.calibrationModel, "poly3");
    const long double d = s.truth.Mw / s.truth.Mn, mp = s.truth.Mw / std::sqrt(d);
    EXPECT_NEAR_REL(r.Mn.value(), s.truth.Mn, 0.005L) << r.Mn.value();
    EXPECT_NEAR_REL(r.Mw.value(), s.truth.Mw, 0.005L) << r.Mw.value();
    EXPECT_NEAR_REL(r.Mp.value(), mp, 0.005L) << r.Mp.value();
    ASSERT_TRUE(r.Mv);
    EXPECT_NEAR_REL(r.Mv->value(), mp * std::pow(d, 0.35L), 0.005L) << r.Mv->value();

    fs::remove(dir.file("cubic.setx"));
    EvaluationInput lineIn = evaltest::concInput(s);
    lineIn.calibrationModel = "linear";
    const EvaluationResult line = evaluate(lineIn);
    EXPECT_GT(std::fabs(line.Mn.value() / s.truth.Mn - 1), 0.01L);

    // Another feature's key in the companion stays.
    const std::string qzwx = elvano::files::companionPath(s.qzc, elvano::files::ext::ConcResultExtras);
    svxtest::writeText(qzwx, "other.key = 1\r\nresult.mv = 5\r\n");
    saveResults(r);
    const elvano::files::KeyValues kv = elvano::files::readKeyValues(qzwx);
    EXPECT_EQ(kv.at("other.key"), "1");
    EXPECT_EQ(kv.at("calibration.model"), "poly3");
    long double back = 0;
    ASSERT_TRUE(svx::parseNumber(kv.at("result.mp"), back));
    EXPECT_NEAR_REL(back, r.Mp.value(), 1e-9L);
    ASSERT_TRUE(svx::parseNumber(kv.at("result.mv"), back));
    EXPECT_NEAR_REL(back, r.Mv->value(), 1e-9L);
    // Without an exponent the old Mv goes.
    saveResults(line);
    EXPECT_EQ(elvano::files::readKeyValues(qzwx).count("result.mv"), 0u);
}

TEST(CurveEvaluation, ACalibrationThatDoesNotFallIsRefused)
{
    TempDir dir;
    const evaltest::Sample s = makeSample(dir, "bump");
    // The same standards with one raised by 1.0 in lg M, more than the step
    // to its neighbour of higher mass: the polynomial of degree 7 through all
    // eight must rise between those two.
    std::vector<elvano::files::CalibrationPoint> pts = elvano::files::readCalibrationFile(s.kal);
    ASSERT_EQ(pts.size(), 8u);
    pts[4].lgMp = pts[4].lgMp.value() + 1.0L;
    elvano::files::writeCalibrationFile(s.kal, pts, elvano::files::CalibrationLayout::Dialog);
    EvaluationInput in = evaltest::concInput(s);
    in.calibrationModel = "poly7";
    try {
        evaluate(in);
        ADD_FAILURE() << "a calibration that rises was used";
    } catch (const EvaluationError& e) {
        EXPECT_NE(std::string(e.what()).find("changes sign at"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(elvano::files::companionPath(s.qzc, elvano::files::ext::ConcResultExtras)));
}

}  // namespace

// The band-broadening correction on simulated samples whose true averages
// are known in closed form: samples spread by a known Gaussian with noise,
// corrected with that spreading; the spreading measured from simulated
// narrow standards; its storage beside the calibration; the batch columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "evaluation/core/batch.h"
#include "evaluation/core/broadening.h"
#include "evaluation/tests/fixture.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;

namespace {

long double off(long double x, long double truth) { return x / truth - 1; }

// The detector noise 1e-4 V gives a signal/noise ratio of about 900 (Mw/Mn
// 3) to 4000 (Mw/Mn 1.05) at the peak.
SimulationParameters sampleParameters(long double sigma, long double dispersity, long double noise = 1e-4L)
{
    SimulationParameters p;
    p.Mw = 100000;
    p.dispersity = dispersity;
    p.broadening = sigma;
    p.concNoise = noise;
    p.seed = 11;
    return p;
}

struct Corrected {
    EvaluationResult r;
    BroadeningCorrection c;
    TrueAverages truth;
};

Corrected evaluateAndCorrect(const svxtest::TempDir& dir, const std::string& name, const SimulationParameters& p,
                             long double sigma)
{
    const evaltest::Sample s = evaltest::makeSample(dir, name, p);
    const EvaluationInput in = evaltest::concInput(s);
    EvaluationResult r = evaluate(in);
    BroadeningCorrection c = correctBroadening(in, r, Spreading{sigma, 0, 0});
    return {std::move(r), std::move(c), s.truth};
}

struct BroadCase {
    long double sigma, dispersity;
    WeightDistribution distribution = WeightDistribution::LogNormal;
};

class BroadenedSample : public ::testing::TestWithParam<BroadCase> {};

// Corrected with the spreading it was broadened by, a sample's Mn and Mw lie
// within 1 % of the averages before broadening, where the measured ones are
// off by the broadening.  (A broad Schulz-Zimm sample is left out: its long
// low-mass tail below the threshold limits moves Mn by 3 % before any
// broadening.)
TEST_P(BroadenedSample, CorrectedAveragesRecoverTheTruth)
{
    const BroadCase& bc = GetParam();
    svxtest::TempDir dir;
    SimulationParameters p = sampleParameters(bc.sigma, bc.dispersity);
    p.distribution = bc.distribution;
    const Corrected x = evaluateAndCorrect(dir, "s", p, bc.sigma);
    const TrueAverages& t = x.truth;
    // ln M = D - K v with K = 0.5 ln 10: the broadening moves Mw by e^((K sigma)^2 / 2).
    const long double K = 0.5L * std::log(10.0L), shift = std::exp(K * K * bc.sigma * bc.sigma / 2) - 1;
    if (bc.sigma >= 0.25L) {
        EXPECT_GT(off(x.r.Mw.value(), t.Mw), 0.5L * shift);
        EXPECT_LT(off(x.r.Mn.value(), t.Mn), -0.5L * shift / (1 + shift));
    }
    EXPECT_NEAR(off(x.c.Mn.value(), t.Mn), 0, 0.01L);
    EXPECT_NEAR(off(x.c.Mw.value(), t.Mw), 0, 0.01L);
    // The analytic correction carries what the threshold limits cut off the
    // measured averages (up to 0.7 % for Mw/Mn 3).
    EXPECT_NEAR(off(x.c.hamielecMn.value(), t.Mn), 0, 0.015L);
    EXPECT_NEAR(off(x.c.hamielecMw.value(), t.Mw), 0, 0.015L);
    for (const Real& w : x.c.corrected) ASSERT_GE(w.value(), 0);
    EXPECT_GT(x.c.iterations, 0);
    EXPECT_NEAR(x.c.sigmaAtPeak, bc.sigma, 1e-12L);
    // The noise level of the trace: the simulated detector noise over the
    // injected mass the trace is normalised to (loop volume * concentration * 1e-6).
    EXPECT_NEAR(x.c.noise / (p.concNoise / (p.loopVolume * p.concentration * 1e-6L)), 1, 0.15L);
}

INSTANTIATE_TEST_SUITE_P(Table, BroadenedSample,
                         ::testing::Values(BroadCase{0.1L, 1.05L}, BroadCase{0.25L, 1.05L}, BroadCase{0.4L, 1.05L},
                                           BroadCase{0.1L, 1.5L}, BroadCase{0.25L, 1.5L}, BroadCase{0.4L, 1.5L},
                                           BroadCase{0.1L, 3}, BroadCase{0.25L, 3}, BroadCase{0.4L, 3},
                                           BroadCase{0.3L, 1.5L, WeightDistribution::SchulzZimm}),
                         [](const ::testing::TestParamInfo<BroadCase>& i) {
                             return "sigma" + std::to_string(static_cast<int>(i.param.sigma * 100)) + "_D" +
                                    std::to_string(static_cast<int>(i.param.dispersity * 100)) +
                                    (i.param.distribution == WeightDistribution::SchulzZimm ? "_sz" : "");
                         });

// On a curved column the correction follows the sample's calibration model:
// a cubic column broadened by 0.3 ml, evaluated and corrected through poly3,
// gives the unbroadened averages; through the straight line both miss.
TEST(BroadenedSample, CorrectionFollowsTheCalibrationModel)
{
    svxtest::TempDir dir;
    SimulationParameters p = sampleParameters(0.3L, 1.5L);
    p.calibration = {12.0L, -0.5L, 0.012L, -0.0002L};
    p.standards = 12;
    const evaltest::Sample s = evaltest::makeSample(dir, "cubic", p);
    EvaluationInput in = evaltest::concInput(s);
    in.calibrationModel = "poly3";
    const EvaluationResult r = evaluate(in);
    ASSERT_EQ(r.calibrationModel, "poly3");
    const BroadeningCorrection c = correctBroadening(in, r, Spreading{0.3L, 0, 0});
    EXPECT_NEAR(off(c.Mn.value(), s.truth.Mn), 0, 0.01L);
    EXPECT_NEAR(off(c.Mw.value(), s.truth.Mw), 0, 0.01L);
    in.calibrationModel = "linear";
    const EvaluationResult line = evaluate(in);
    const BroadeningCorrection cl = correctBroadening(in, line, Spreading{0.3L, 0, 0});
    EXPECT_GT(std::fabs(off(cl.Mn.value(), s.truth.Mn)) + std::fabs(off(cl.Mw.value(), s.truth.Mw)), 0.02L);
}

// An unbroadened sample: with no spreading the correction gives the
// measured averages back, and both lie within 0.2 % of the truth.
TEST(UnbroadenedSample, StaysWithinTwoPerMille)
{
    for (long double D : {1.05L, 1.5L}) {
        svxtest::TempDir dir;
        const Corrected x = evaluateAndCorrect(dir, "u", sampleParameters(0, D), 0);
        EXPECT_EQ(x.c.iterations, 0);
        for (auto [got, truth] : {std::pair{x.c.Mn.value(), x.truth.Mn}, std::pair{x.c.Mw.value(), x.truth.Mw},
                                  std::pair{x.r.Mn.value(), x.truth.Mn}, std::pair{x.r.Mw.value(), x.truth.Mw}})
            EXPECT_NEAR(off(got, truth), 0, 0.002L) << D;
    }
}

// The spreading from simulated narrow standards (Mw/Mn 1.02 stated) lies
// within 10 % of the spreading they were run with.
TEST(SpreadingFromStandards, WithinTenPercent)
{
    for (long double sigma : {0.1L, 0.25L, 0.4L}) {
        svxtest::TempDir dir;
        std::vector<std::string> runs;
        std::string kal;
        int i = 0;
        for (long double mw : {2e4L, 2e5L, 2e6L}) {
            SimulationParameters p = sampleParameters(sigma, 1.02L, 1e-6L);
            p.Mw = mw;
            p.seed = 20 + i;
            const evaltest::Sample s = evaltest::makeSample(dir, "std" + std::to_string(i++), p);
            runs.push_back(s.qzc);
            kal = s.kal;
        }
        for (bool line : {false, true}) {
            const SpreadingFromStandards f = spreadingFromStandards(runs, 1.02L, kal, line);
            ASSERT_EQ(f.standards.size(), 3u);
            for (const StandardSpreading& st : f.standards) EXPECT_NEAR(st.sigma / sigma, 1, 0.1L) << st.file;
            for (long double v : {8.0L, 14.0L, 20.0L}) EXPECT_NEAR(f.spreading.at(v) / sigma, 1, 0.1L) << v;
        }
        // Stated wider than they are, the standards seem to have less
        // spreading: by (ln 1.05 - ln 1.02) / K^2 in the variance, K = 0.5 ln 10.
        const long double K = 0.5L * std::log(10.0L);
        const SpreadingFromStandards wide = spreadingFromStandards(runs, 1.05L, kal, false);
        for (std::size_t k = 0; k < 3; ++k) {
            const long double narrow = spreadingFromStandards({runs[k]}, 1.02L, kal, false).spreading.sigma0;
            const long double less = narrow * narrow - (std::log(1.05L) - std::log(1.02L)) / (K * K);
            EXPECT_NEAR(wide.standards[k].sigma * wide.standards[k].sigma, std::max(0.0L, less), 1e-4L);
        }
    }
}

// Stored beside the calibration with the other settings of its companion,
// read back, and refused when it is not a number.
TEST(SpreadingStorage, KeptWithTheCalibration)
{
    svxtest::TempDir dir;
    const std::string kal = dir.file("col.kal");
    const std::string kalx = elvano::files::companionPath(kal, elvano::files::ext::CalibrationExtras);
    EXPECT_FALSE(readSpreading(kal));
    svxtest::writeText(kalx, "# column 3\ncalibration.model = poly3\n");
    writeSpreading(kal, Spreading{0.25L, -0.01L, 14.5L}, "standards");
    const std::optional<Spreading> s = readSpreading(kal);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sigma0, 0.25L);
    EXPECT_EQ(s->slope, -0.01L);
    EXPECT_EQ(s->v0, 14.5L);
    EXPECT_NEAR(s->at(20.5L), 0.19L, 1e-15L);
    EXPECT_EQ(elvano::files::readKeyValue(kalx, "calibration.model"), "poly3");
    EXPECT_EQ(elvano::files::readKeyValue(kalx, "spreading.source"), "standards");
    elvano::files::updateKeyValues(kalx, {{"spreading.sigma0", "wide"}});
    EXPECT_THROW(readSpreading(kal), EvaluationError);
    elvano::files::updateKeyValues(kalx, {{"spreading.sigma0", "-0.1"}});
    EXPECT_THROW(readSpreading(kal), EvaluationError);
}

// The batch: with a spreading the concentration line ends with the
// corrected averages (the light-scattering line with empty fields) and the
// ".bbx" holds them; evaluated again without one, the stale ".bbx" goes.
TEST(BroadeningBatch, ColumnsAndCompanion)
{
    svxtest::TempDir dir;
    const evaltest::Sample s = evaltest::makeSample(dir, "b", sampleParameters(0.3L, 1.5L));
    BatchOptions o;
    o.calibrationFile = s.kal;
    o.lalls = true;
    o.spreading = Spreading{0.3L, 0, 0};
    const SampleOutcome out = evaluateSample(s.qzc, o);
    ASSERT_TRUE(out.errors.empty()) << out.errors.front();
    ASSERT_EQ(out.csvLines.size(), 2u);
    auto fields = [](const std::string& line) {
        std::vector<std::string> f;
        std::size_t a = 0;
        for (std::size_t b; (b = line.find(',', a)) != std::string::npos; a = b + 1) f.push_back(line.substr(a, b - a));
        f.push_back(line.substr(a));
        return f;
    };
    const std::vector<std::string> conc = fields(out.csvLines[0]), lalls = fields(out.csvLines[1]);
    // sample,path,Mn,Mw,Mz,Mw/Mn,Mz/Mw,vA,vB,Mp,Mv, then the corrected three.
    ASSERT_EQ(conc.size(), 14u);
    ASSERT_EQ(lalls.size(), 14u);
    EXPECT_EQ(lalls[11] + lalls[12] + lalls[13], "");
    const std::string bbx = elvano::files::companionPath(s.qzc, ext::BroadeningResults);
    const elvano::files::KeyValues kv = elvano::files::readKeyValues(bbx);
    EXPECT_EQ(kv.at("mn-corr"), conc[11]);
    EXPECT_EQ(kv.at("mw-corr"), conc[12]);
    EXPECT_EQ(kv.at("mz-corr"), conc[13]);
    EXPECT_EQ(kv.at("mw"), conc[3]);
    EXPECT_NEAR(std::stold(conc[12]) / s.truth.Mw, 1, 0.01L);
    EXPECT_GT(std::stold(conc[3]) / s.truth.Mw, 1.05L);

    o.spreading.reset();
    const SampleOutcome plain = evaluateSample(s.qzc, o);
    ASSERT_TRUE(plain.errors.empty());
    EXPECT_EQ(fields(plain.csvLines[0]).size(), 11u);
    EXPECT_FALSE(std::filesystem::exists(bbx));
}

}  // namespace

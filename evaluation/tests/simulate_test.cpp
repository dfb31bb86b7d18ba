#include <gtest/gtest.h>

#include <cmath>

#include "evaluation/core/simulate.h"
#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/rawdatafile.h"
#include "files/core/settingsfile.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;

namespace {

// Moments of the simulated concentration trace on the column's own
// calibration: w per ln M is E(v) / |d ln M / dv|, so with a linear column the
// averages are the plain E-weighted sums of M^-1, M and M^2.
TrueAverages momentsOfTrace(const SimulationParameters& p, const SimulatedSample& s)
{
    long double s0 = 0, sm1 = 0, s1 = 0, s2 = 0, peak = 0;
    for (const SignalData& r : s.records) peak = std::max(peak, r.y.value() - p.concOffset);
    for (const SignalData& r : s.records) {
        const long double v = r.x.value() * p.flowRate + p.detectorLag * 1e-6L;
        const long double e = r.y.value() - p.concOffset;
        if (e < 1e-9L * peak) continue;  // the rounding of the stored signal, not the sample
        const long double M = std::pow(10.0L, columnLgM(p, v));
        s0 += e;
        sm1 += e / M;
        s1 += e * M;
        s2 += e * M * M;
    }
    return {s0 / sm1, s1 / s0, s2 / s1};
}

struct DistCase {
    const char* name;
    WeightDistribution d;
    long double Mw, D;
    long double Mn, Mz;  // textbook closed forms
};

class SimulatedDistribution : public ::testing::TestWithParam<DistCase> {};

TEST_P(SimulatedDistribution, TraceCarriesTheTrueAverages)
{
    const DistCase& c = GetParam();
    SimulationParameters p;
    p.distribution = c.d;
    p.Mw = c.Mw;
    p.dispersity = c.D;
    p.concNoise = p.lallsNoise = 0;
    p.sampling = 0.02L;
    p.runTime = 40;
    p.calibration = {13, -0.4L};
    const SimulatedSample s = simulate(p);
    EXPECT_NEAR_REL(s.averages.Mn, c.Mn, 1e-12L);
    EXPECT_NEAR_REL(s.averages.Mw, c.Mw, 1e-12L);
    EXPECT_NEAR_REL(s.averages.Mz, c.Mz, 1e-12L);
    const TrueAverages t = momentsOfTrace(p, s);
    EXPECT_NEAR_REL(t.Mn, c.Mn, 1e-4L) << t.Mn;
    EXPECT_NEAR_REL(t.Mw, c.Mw, 1e-4L) << t.Mw;
    EXPECT_NEAR_REL(t.Mz, c.Mz, 1e-4L) << t.Mz;
}

// Log-normal in weight: Mn = Mw / D, Mz = Mw D.  Schulz-Zimm with
// z = 1 / (D - 1): Mz / Mw = (z + 2) / (z + 1).
INSTANTIATE_TEST_SUITE_P(
    Closed, SimulatedDistribution,
    ::testing::Values(DistCase{"LogNormal", WeightDistribution::LogNormal, 200000, 1.5L, 200000 / 1.5L, 300000},
                      DistCase{"SchulzZimm2", WeightDistribution::SchulzZimm, 100000, 2, 50000, 150000},
                      DistCase{"SchulzZimm125", WeightDistribution::SchulzZimm, 80000, 1.25L, 64000, 80000 * 6 / 5.0L}),
    [](const auto& info) { return std::string(info.param.name); });

// A bimodal sample of 30 % Mw 300000 and 70 % Mw 20000 (log-normal, D 1.2
// and 1.5): the weight fractions f give 1/Mn = sum f/Mn_k, Mw = sum f Mw_k,
// Mz Mw = sum f Mz_k Mw_k, and the trace carries them.  Quantised values are
// whole multiples of the step.
TEST(Simulator, BimodalAndQuantisedSamples)
{
    SimulationParameters p;
    p.Mw = 300000;
    p.dispersity = 1.2L;
    p.secondWeight = 0.7L;
    p.secondMw = 20000;
    p.secondDispersity = 1.5L;
    p.concNoise = p.lallsNoise = 0;
    p.sampling = 0.02L;
    p.runTime = 40;
    p.calibration = {13, -0.4L};
    const SimulatedSample s = simulate(p);
    const long double mn = 1 / (0.3L / (300000 / 1.2L) + 0.7L / (20000 / 1.5L));
    const long double mw = 0.3L * 300000 + 0.7L * 20000;
    const long double mz = (0.3L * 300000 * 1.2L * 300000 + 0.7L * 20000 * 1.5L * 20000) / mw;
    EXPECT_NEAR_REL(s.averages.Mn, mn, 1e-12L);
    EXPECT_NEAR_REL(s.averages.Mw, mw, 1e-12L);
    EXPECT_NEAR_REL(s.averages.Mz, mz, 1e-12L);
    const TrueAverages t = momentsOfTrace(p, s);
    EXPECT_NEAR_REL(t.Mn, mn, 1e-4L) << t.Mn;
    EXPECT_NEAR_REL(t.Mw, mw, 1e-4L) << t.Mw;
    EXPECT_NEAR_REL(t.Mz, mz, 1e-4L) << t.Mz;

    SimulationParameters q;
    q.quantum = 0.00468L;
    long levels = 0;
    for (const SignalData& r : simulate(q).records)
        for (long double x : {r.y.value(), r.z.value()}) {
            const long double k = x / q.quantum;
            EXPECT_NEAR(k, std::round(k), 1e-6L) << x;
            levels = std::max(levels, std::lround(k));
        }
    EXPECT_GT(levels, 10);  // the peak spans many steps
    q.secondWeight = 1.5L;
    EXPECT_THROW(simulate(q), std::invalid_argument);
}

// The light-scattering trace follows K c / R = 1 / M' + 2 A2 c with c the
// injected mass and M' = E(v) M(v), R = att sigmaL (z - offset) / G0.
TEST(Simulator, LightScatteringRelation)
{
    for (long double A2 : {0.0L, 2e-4L}) {
        SimulationParameters p;
        p.concNoise = p.lallsNoise = 0;
        p.detectorLag = 0;
        p.A2 = A2;
        const SimulatedSample s = simulate(p);
        const long double mass = p.loopVolume * p.concentration * 1e-6L;
        const long double K = 4.097e-6L * p.dndc * p.dndc * p.refractiveIndex * p.refractiveIndex;
        int checked = 0;
        for (const SignalData& r : s.records) {
            const long double e = (r.y.value() - p.concOffset) / (p.concResponse * mass);
            if (e < 1e-3L) continue;
            const long double v = r.x.value() * p.flowRate;
            const long double M = std::pow(10.0L, columnLgM(p, v));
            const long double R = p.attenuation * p.sigmaL * (r.z.value() - p.lallsOffset) / (p.G0 * 1e-3L);
            EXPECT_NEAR_REL(K * mass / R, 1 / (e * M) + 2 * A2 * mass, 1e-6L) << v;
            ++checked;
        }
        EXPECT_GT(checked, 20);
    }
}

TEST(Simulator, SameSeedSameSample)
{
    SimulationParameters p;
    p.concNoise = 1e-3L;
    const SimulatedSample a = simulate(p), b = simulate(p);
    p.seed = 2;
    const SimulatedSample c = simulate(p);
    ASSERT_EQ(a.records.size(), b.records.size());
    bool differs = false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].y, b.records[i].y);
        differs = differs || !(a.records[i].y == c.records[i].y);
    }
    EXPECT_TRUE(differs);
}

// The written sample: the ".set" gives the run parameters back as the
// parameter dialogs read them, the standards lie on the column.
TEST(Simulator, WrittenSampleReadsBack)
{
    svxtest::TempDir dir;
    SimulationParameters p;
    p.flowRate = 0.8L;
    p.detectorLag = 150;
    p.A2 = 3e-4L;
    p.sigmaL = 2.5e-6L;
    p.calibration = {11, -0.3L, 0.002L, -0.0001L};
    const SimulatedSample s = simulate(p);
    const std::string qzc = dir.file("s.qzc");
    writeSample(s, qzc, dir.file("s.kal"));
    EXPECT_EQ(elvano::files::readRawData(qzc).size(), s.records.size());
    const elvano::files::RunSettings set = elvano::files::readRunSettings(dir.file("s.set"));
    EXPECT_NEAR_REL(set.conc.flowRate.value(), 0.8L, 1e-11L);
    EXPECT_NEAR_REL(set.conc.detectorLag.value(), 150, 1e-11L);
    EXPECT_NEAR_REL(set.conc.loopVolume.value(), p.loopVolume, 1e-11L);
    EXPECT_NEAR_REL(set.conc.concentration.value(), p.concentration, 1e-11L);
    EXPECT_NEAR_REL(set.detector.A2.value(), 3e-4L, 1e-11L);
    EXPECT_NEAR_REL(set.detector.sigmaL.value(), 2.5e-6L, 1e-11L);
    EXPECT_NEAR_REL(set.detector.G0.value(), p.G0, 1e-11L);
    EXPECT_NEAR_REL(set.detector.dndc.value(), p.dndc, 1e-11L);
    const auto points = elvano::files::readCalibrationFile(dir.file("s.kal"));
    ASSERT_EQ(points.size(), 8u);
    for (const auto& pt : points)
        EXPECT_NEAR(pt.lgMp.value() * 2.302585L / std::log(10.0L), columnLgM(p, pt.volume.value()), 1e-9L);
}

TEST(Simulator, UnusableParametersAreRefused)
{
    auto refused = [](auto change) {
        SimulationParameters p;
        change(p);
        EXPECT_THROW(simulate(p), std::invalid_argument);
    };
    refused([](SimulationParameters& p) { p.dispersity = 1; });
    refused([](SimulationParameters& p) { p.Mw = 0; });
    refused([](SimulationParameters& p) { p.calibration = {12, 0.5L}; });  // rising column
    refused([](SimulationParameters& p) { p.calibration = {12}; });
    refused([](SimulationParameters& p) { p.runTime = 500; });  // more than 3000 records
    refused([](SimulationParameters& p) { p.flowRate = 0; });
    refused([](SimulationParameters& p) { p.G0 = 0; });
}

}  // namespace

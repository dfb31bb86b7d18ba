#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "evaluation/core/standardruns.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;

namespace {

// The apex as the test finds it on the raw signal (no baseline taken off):
// the parabola through the highest point and its neighbours from the normal
// equations of a least-squares fit (exact for three points), solved by
// Cramer's rule; its vertex.
long double parabolaApex(const std::vector<long double>& t, const std::vector<long double>& y)
{
    std::size_t top = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (y[i] > y[top]) top = i;
    const std::size_t a = top - 1, b = top + 1;
    long double s[5] = {0, 0, 0, 0, 0}, r[3] = {0, 0, 0};
    const long double tc = t[top];
    for (std::size_t i = a; i <= b; ++i) {
        const long double x = t[i] - tc;
        long double p = 1;
        for (int k = 0; k < 5; ++k) {
            s[k] += p;
            if (k < 3) r[k] += p * y[i];
            p *= x;
        }
    }
    // [s0 s1 s2; s1 s2 s3; s2 s3 s4] (c0 c1 c2) = (r0 r1 r2)
    auto det = [](long double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    long double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    const long double d = det(m);
    long double m1[3][3], m2[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            m1[i][j] = j == 1 ? r[i] : m[i][j];
            m2[i][j] = j == 2 ? r[i] : m[i][j];
        }
    const long double c1 = det(m1) / d, c2 = det(m2) / d;
    return tc - c1 / (2 * c2);
}

// file -> (nominal M, apex time) from the apex summary kept with the data.
std::map<std::string, std::pair<long double, long double>> apexSummary(const std::string& rel)
{
    std::map<std::string, std::pair<long double, long double>> out;
    std::ifstream in(svxtest::dataFile(rel));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file,", 0) == 0) continue;
        std::stringstream ss(line);
        std::string file, m, t;
        std::getline(ss, file, ',');
        std::getline(ss, m, ',');
        std::getline(ss, t, ',');
        out[file] = {std::stold(m), std::stold(t)};
    }
    return out;
}

TEST(StandardRuns, MolarMassesFromSampleNames)
{
    const struct {
        const char* name;
        long double mp;  // 0: none
    } cases[] = {
        {"PSt707Da", 707},  {"PS 32.66k", 32660}, {"PSt32.66kDa", 32660},     {"PMMA200K", 200000},
        {"PMMA2200", 2200}, {"PMMA62.2K", 62200}, {"PS 1,5 MDa", 1.5e6L},     {"PEO 4000 g/mol", 4000},
        {"X90V", 0},        {"PMMA", 0},          {"run 3 of PS 9830", 9830},
    };
    for (const auto& c : cases) {
        const auto mp = molarMassFromName(c.name);
        if (c.mp == 0)
            EXPECT_FALSE(mp.has_value()) << c.name;
        else {
            ASSERT_TRUE(mp.has_value()) << c.name;
            EXPECT_NEAR(*mp, c.mp, 1e-9L * c.mp) << c.name;
        }
    }
}

// The seven polystyrene runs: apex volumes agree with a least-squares
// parabola and with the apex summary kept with the data, every Mp comes
// from the sample name, and none of these clean narrow peaks is doubtful.
TEST(StandardRuns, PolystyreneApexVolumesAgreeWithAnIndependentFit)
{
    const auto summary = apexSummary("gpcreader_waters_THF_PS_ELSD/peak_apex_summary.csv");
    ASSERT_EQ(summary.size(), 7u);
    std::vector<StandardRun> runs;
    for (const auto& [file, ref] : summary)
        runs.push_back(readStandardRun(svxtest::dataFile("gpcreader_waters_THF_PS_ELSD/" + file).string()));
    const long double flow = 0.8L, lag = 500;
    locateStandards(runs, {}, flow, lag);
    std::size_t k = 0;
    for (const auto& [file, ref] : summary) {
        const StandardRun& r = runs[k++];
        SCOPED_TRACE(file);
        ASSERT_TRUE(r.mp.has_value());
        EXPECT_EQ(*r.mp, ref.first);
        const long double lsq = parabolaApex(r.time, r.signal) * flow + lag * 1e-6L;
        // The baseline taken off tilts the parabola by far less than the
        // 0.01 ml asked for; 0.001 ml also tells the vertex from the highest
        // point (up to half a point, 0.0067 ml, apart).
        EXPECT_NEAR(r.volume, lsq, 0.001L);
        EXPECT_NEAR(r.volume, ref.second * flow + lag * 1e-6L, 0.001L);
        EXPECT_EQ(r.peak.doubts, NoDoubt) << doubtTexts(r, 0).front();
    }
    const auto points = standardCalibrationPoints(runs, true);
    ASSERT_EQ(points.size(), 7u);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_LT(points[i].volume.value(), points[i - 1].volume.value());
        EXPECT_GT(points[i].lgMp.value(), points[i - 1].lgMp.value());
    }
    EXPECT_NEAR(points.front().lgMp.value(), std::log(707.0L) / 2.302585L, 1e-9L);
}

// The RI set searched between the system peaks: the 62.2 kDa standard
// elutes after the 31 kDa one and is the one flagged.
TEST(StandardRuns, TheDefectivePmmaStandardIsFlagged)
{
    const auto summary = apexSummary("gpcreader_waters_RI_PMMA/peak_apex_summary.csv");
    std::vector<StandardRun> runs;
    for (const auto& [file, ref] : summary) {
        runs.push_back(readStandardRun(svxtest::dataFile("gpcreader_waters_RI_PMMA/" + file).string()));
        if (!runs.back().mp) runs.back().mp = ref.first;  // "PMMA" names no mass
        EXPECT_EQ(*runs.back().mp, ref.first) << file;
    }
    locateStandards(runs, {7.0L, 13.5L}, 1.0L, 0);
    for (const StandardRun& r : runs) {
        SCOPED_TRACE(r.source);
        const bool defective = r.name == "PMMA62.2K";
        EXPECT_EQ((r.peak.doubts & OutOfOrder) != 0, defective);
        if (defective) {
            EXPECT_EQ(r.outOfOrderWith, "PMMA31K");
            bool says = false;
            for (const std::string& s : doubtTexts(r, 0))
                says = says || s.find("after the lighter standard PMMA31K") != std::string::npos;
            EXPECT_TRUE(says);
        }
    }
    const auto all = standardCalibrationPoints(runs, false);
    const auto good = standardCalibrationPoints(runs, true);
    EXPECT_EQ(all.size(), 8u);
    EXPECT_LT(good.size(), all.size());
    for (const auto& p : good) EXPECT_NE(p.lgMp.value(), Real(elvano::files::lgMolarMass(62200)).value());
}

// Synthetic peaks on a flat baseline with a little alternating noise: a
// clean Gaussian, a shoulder, a second peak, a peak cut by the run's end.
TEST(StandardRuns, DoubtfulPeakShapesAreFlagged)
{
    auto gauss = [](long double t, long double c, long double s) { return std::exp(-0.5L * std::pow((t - c) / s, 2)); };
    const struct {
        const char* name;
        long double c2, a2;  // second component: centre, amplitude
        long double c1;      // main centre
        unsigned doubt;
    } cases[] = {
        {"clean", 0, 0, 9.0L, NoDoubt},
        {"shoulder", 9.3L, 0.3L, 9.0L, Shoulder},
        {"second peak", 10.5L, 0.35L, 9.0L, SecondPeak},
        {"cut at the end", 0, 0, 19.95L, PeakAtEdge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long double> t, y;
        for (int i = 0; i < 1200; ++i) {
            const long double x = (i + 1) / 60.0L;
            t.push_back(x);
            y.push_back(1 + 50 * gauss(x, c.c1, 0.1L) + 50 * c.a2 * gauss(x, c.c2, 0.1L) + (i % 2 ? 0.05L : -0.05L));
        }
        const StandardPeak p = findStandardPeak(t, y, {});
        EXPECT_EQ(p.doubts & c.doubt, c.doubt);
        if (c.doubt == NoDoubt) {
            EXPECT_EQ(p.doubts, NoDoubt);
            EXPECT_NEAR(p.apexTime, c.c1, 0.002L);
        }
    }
}

}  // namespace

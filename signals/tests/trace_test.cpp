// The trace of a signal window: loading, resampling, the chart scaling, the
// writing back onto the file's grid and the baseline regions.
#include <gtest/gtest.h>

#include <cmath>

#include "files/core/fileerror.h"
#include "files/core/rawdatafile.h"
#include "signals/core/signaltrace.h"
#include "signals/tests/helpers.h"
#include "tests/support/testsupport.h"

using namespace elvano::signals;
using sigtest::records;

namespace {

long double line(long double t) { return 0.01L + 0.002L * t; }

TEST(Trace, LastRecordIsLeftOutAndTheRestResampledAtTheGridStep)
{
    svxtest::TempDir dir;
    // A straight line (which the natural spline reproduces exactly) whose
    // last record is a spike: if that record were used, the curve would
    // bend towards it at the end.
    auto recs = records(400, 2.0L, 1.0L / 60, line, line);
    recs.back().y = Real(5.0);
    const QString path = sigtest::write(dir, "run.qzc", recs);
    const Trace t = loadTrace(path.toStdString(), SignalKind::Concentration);
    const long double first = recs[0].x.value(), secondLastUsed = recs[397].x.value();
    ASSERT_EQ(t.n, sigtest::gridCount(first, secondLastUsed));
    for (int i = 1; i <= t.n; ++i) {
        const long double ti = first + (i - 1) * 0.05L;
        ASSERT_NEAR((*t.times)[i].value(), ti, 1e-9L) << i;
        ASSERT_NEAR((*t.signal)[i].value(), line((*t.times)[i].value()), 1e-11L) << i;
    }
    // The grid never reaches into the last record's interval.
    EXPECT_LE((*t.times)[t.n].value(), recs[398].x.value() + 0.05L);
}

TEST(Trace, ColumnOfTheKind)
{
    svxtest::TempDir dir;
    const auto recs = records(
        100, 0.0L, 0.1L, [](long double) { return 0.25L; }, [](long double) { return 0.75L; });
    const QString path = sigtest::write(dir, "run.qzc", recs);
    const Trace c = loadTrace(path.toStdString(), SignalKind::Concentration);
    const Trace l = loadTrace(path.toStdString(), SignalKind::Lalls);
    ASSERT_GT(c.n, 100);
    EXPECT_NEAR((*c.signal)[50].value(), 0.25L, 1e-12L);
    EXPECT_NEAR((*l.signal)[50].value(), 0.75L, 1e-12L);
}

TEST(Trace, SmoothSignalFollowsTheCurveBetweenRecords)
{
    // A sine sampled every 1/60 min, resampled at 0.05: the cubic spline
    // stays within the interpolation error of the sampling.
    std::vector<Real> t, v;
    for (int i = 0; i < 600; ++i) {
        t.push_back(Real(i / 60.0L));
        v.push_back(Real(std::sin(i / 60.0L)));
    }
    const Trace r = resample(t.data(), v.data(), int(t.size()));
    ASSERT_GT(r.n, 150);
    for (int i = 2; i < r.n - 2; ++i) EXPECT_NEAR((*r.signal)[i].value(), std::sin((*r.times)[i].value()), 1e-8L);
}

TEST(Trace, ShortAndEmptyFiles)
{
    svxtest::TempDir dir;
    for (int r : {0, 1, 2}) {
        const QString path = sigtest::write(dir, "short.qzc", records(r, 1.0L, 0.1L, line, line));
        const Trace t = loadTrace(path.toStdString(), SignalKind::Concentration);
        EXPECT_EQ(t.n, r == 0 ? 0 : r - 1) << r;
    }
}

TEST(Trace, CapacitiesAreRefusedWithTheirCounts)
{
    svxtest::TempDir dir;
    // More records than a window loads: read in full up to 5001 records.
    const QString big = sigtest::write(dir, "big.qzc", records(5002, 0.0L, 0.001L, line, line));
    try {
        loadTrace(big.toStdString(), SignalKind::Concentration);
        FAIL() << "no error";
    } catch (const TraceError& e) {
        EXPECT_EQ(e.code(), TraceError::TooManyRecords);
        EXPECT_EQ(e.count(), 5002);
    }
    // 3500 records (more than the old 3000-record buffer) are read in full.
    const QString many = sigtest::write(dir, "many.qzc", records(3500, 0.0L, 0.005L, line, line));
    const Trace t = loadTrace(many.toStdString(), SignalKind::Concentration);
    EXPECT_EQ(t.n, sigtest::gridCount(0, 3497 * 0.005L));
    // 300 min of data would need 6000 points at 0.05 min.
    const QString longRun = sigtest::write(dir, "long.qzc", records(3001, 0.0L, 0.1L, line, line));
    try {
        loadTrace(longRun.toStdString(), SignalKind::Concentration);
        FAIL() << "no error";
    } catch (const TraceError& e) {
        EXPECT_EQ(e.code(), TraceError::TooManyPoints);
    }
}

TEST(Trace, TimesThatDoNotIncreaseAreReported)
{
    std::vector<Real> t = {Real(0), Real(1), Real(1), Real(2)}, v = {Real(0), Real(0), Real(0), Real(0)};
    try {
        resample(t.data(), v.data(), 4);
        FAIL() << "no error";
    } catch (const TraceError& e) {
        EXPECT_EQ(e.code(), TraceError::TimesNotIncreasing);
        EXPECT_EQ(e.count(), 3);
    }
}

TEST(Trace, MinimumIsLoweredToAMultipleOf5Millivolts)
{
    const struct {
        long double volts;
        long double expectedMv;
    } cases[] = {{0.0123L, 10}, {0.0150L, 15}, {-0.0123L, -15}, {0.0200L, 20}, {0.0249L, 20},
                 {0.0070L, 5},  {0.0500L, 50}, {-0.0150L, -15}, {0, 0},        {1.2345L, 1230}};
    for (const auto& c : cases)
        EXPECT_NEAR(lowerToMultipleOf5(Real(c.volts)).value() * 1000, c.expectedMv, 1e-9L) << c.volts;
}

TEST(Trace, ScaleOfTheChart)
{
    // Minimum 12.3 mV -> 10 mV; maximum 315.5 mV: span Round(315 - 10) =
    // 305, above 300 mV (wide step for the concentration signal only).
    std::vector<Real> s = {Real(0.0123), Real(0.3155), Real(0.1)};
    std::vector<Real> t = {Real(2.3), Real(3.3), Real(27.8)};
    const SignalScale conc = scaleFor(t.data(), s.data(), 3, 300);
    EXPECT_EQ(conc.timeOrigin, 2);
    EXPECT_EQ(conc.timeExtent, 25);
    EXPECT_EQ(conc.base, 10);
    EXPECT_EQ(conc.yOrigin, 10);
    EXPECT_EQ(conc.span, 305);
    EXPECT_EQ(conc.yStep.value(), 250);
    EXPECT_EQ(conc.xStep.value(), 2.5L);
    EXPECT_EQ(scaleFor(t.data(), s.data(), 3, 400).yStep.value(), 20);
    // Span exactly at the threshold keeps the fine step.
    std::vector<Real> at = {Real(0.010), Real(0.3105)};
    EXPECT_EQ(scaleFor(t.data(), at.data(), 2, 300).span, 300);
    EXPECT_EQ(scaleFor(t.data(), at.data(), 2, 300).yStep.value(), 20);
    // Negative minimum.
    std::vector<Real> neg = {Real(-0.0123), Real(0.0400)};
    const SignalScale n = scaleFor(t.data(), neg.data(), 2, 300);
    EXPECT_EQ(n.base, -15);
    EXPECT_EQ(n.yOrigin, -15);
    EXPECT_EQ(n.span, 55);
    // A constant signal: span 0, every point at the y origin.
    std::vector<Real> flat = {Real(0.050), Real(0.050)};
    const SignalScale f = scaleFor(t.data(), flat.data(), 2, 400);
    EXPECT_EQ(f.span, 0);
    EXPECT_NEAR(chartY(f, flat[0]).value(), 0, 1e-9L);
}

TEST(Trace, ChartPointsAreRelativeToOriginAndMinimum)
{
    SignalScale s;
    s.timeOrigin = 2;
    s.minimum = Real(0.010);
    EXPECT_NEAR(chartX(s, Real(7.25)).value(), 5.25L, 1e-12L);
    EXPECT_NEAR(chartY(s, Real(0.0425)).value(), 32.5L, 1e-8L);
}

// Save writes the file's own grid with the window's curve in the kind's
// column and the file's other column resampled from the file.
TEST(Trace, SaveKeepsTheOtherColumnAndTheFileGrid)
{
    svxtest::TempDir dir;
    const auto recs = records(301, 3.0L, 1.0L / 60, line, [](long double t) { return 0.2L + 0.01L * std::sin(t); });
    const QString path = sigtest::write(dir, "run.qzc", recs);
    for (SignalKind kind : {SignalKind::Concentration, SignalKind::Lalls}) {
        Trace t = loadTrace(path.toStdString(), kind);
        // The window's curve: twice the line.
        for (int i = 1; i <= t.n; ++i) (*t.signal)[i] = Real(2 * line((*t.times)[i].value()));
        const std::string target = dir.file(kind == SignalKind::Concentration ? "c.qzc" : "l.qzc");
        const long written = saveTrace(path.toStdString(), target, t.times->first(), t.signal->first(), t.n, kind);
        const auto out = elvano::files::readRawData(target);
        ASSERT_EQ(long(out.size()), written);
        // The used records' grid and one record after it (which the next
        // load leaves out).
        ASSERT_GE(out.size(), 300u);
        ASSERT_LE(out.size(), 301u);
        for (std::size_t i = 0; i < 300; ++i) {
            ASSERT_NEAR(out[i].x.value(), recs[i].x.value(), 1e-9L);
            const long double mine = 2 * line(out[i].x.value());
            const long double file = 0.2L + 0.01L * std::sin(out[i].x.value());
            const long double y = kind == SignalKind::Concentration ? mine : recs[i].y.value();
            const long double z = kind == SignalKind::Concentration ? file : mine;
            // Beyond its last grid point the window's curve is extended
            // (exactly, for a straight line).
            ASSERT_NEAR(out[i].y.value(), y, 1e-8L) << i;
            ASSERT_NEAR(out[i].z.value(), z, 1e-8L) << i;
        }
    }
}

TEST(Trace, SaveNeedsTwoRecords)
{
    svxtest::TempDir dir;
    const QString path = sigtest::write(dir, "run.qzc", records(2, 0.0L, 0.1L, line, line));
    std::vector<Real> t = {Real(0), Real(0.05)}, v = {Real(0), Real(0)};
    try {
        saveTrace(path.toStdString(), dir.file("out.qzc"), t.data(), v.data(), 2, SignalKind::Concentration);
        FAIL() << "no error";
    } catch (const TraceError& e) {
        EXPECT_EQ(e.code(), TraceError::TooFewRecords);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.qzc")));
}

TEST(Trace, PointsOnALimitBelongToTheRegion)
{
    std::vector<Real> t = {Real(1), Real(2), Real(3), Real(4), Real(5)};
    std::vector<Real> v = {Real(10), Real(20), Real(30), Real(40), Real(50)};
    const Region r = regionPoints(t.data(), v.data(), 5, Real(2), Real(4));
    ASSERT_EQ(r.times.size(), 3u);
    EXPECT_EQ(r.times.front().value(), 2);
    EXPECT_EQ(r.times.back().value(), 4);
    EXPECT_EQ(r.values[1].value(), 30);
    EXPECT_TRUE(regionPoints(t.data(), v.data(), 5, Real(2.5), Real(2.9)).times.empty());
}

}  // namespace

// Reading, conversion, normalisation and scaling of stored distributions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "evaluation/core/mmdcurves.h"
#include "evaluation/tests/mmd_fixture.h"
#include "files/core/family.h"
#include "files/core/resultset.h"
#include "libs/svxsigna/svxsigna.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;
using mmdtest::kLn;

namespace {

// Records with distinct, recognisable values in file order (decreasing
// molar mass): x = 2000 - q, y = 0.01 q.
std::vector<MMD> numbered(int c)
{
    std::vector<MMD> r;
    for (int q = 1; q <= c; ++q) r.push_back(MMD{Real(2000.0L - q), Real(0.01L * q)});
    return r;
}
long double lgOf(int q) { return Real((2000.0L - q) / kLn).value(); }
long double valueOf(int q) { return Real(Real(0.01L * q).value() * kLn).value(); }

long double erfArea(long double a, long double b, long double mu, long double sigma)
{
    const long double k = sigma * std::sqrt(2.0L);
    return sigma * std::sqrt(2.0L * 3.14159265358979323846L) / 2.0L * (std::erf((b - mu) / k) - std::erf((a - mu) / k));
}

}  // namespace

TEST(MmdConversion, RecordsGivePointsPairingEachValueWithThePrecedingRecordsMass)
{
    // Point j (increasing lg M) takes the value of record c - j and the
    // molar mass of record c - j - 1: the last and the first record drop out.
    for (int c : {4, 5, 6, 9, 100, 1000}) {
        const std::vector<MMD> rec = numbered(c);
        std::vector<Real> x(static_cast<std::size_t>(c)), y(static_cast<std::size_t>(c));
        const int n = convertMmdRecords(rec, x.data(), y.data());
        ASSERT_EQ(n, c - 3) << c;
        for (int j = 1; j <= n; ++j) {
            const int r = c - j;
            EXPECT_EQ(x[std::size_t(j - 1)].value(), lgOf(r - 1)) << c << " " << j;
            EXPECT_EQ(y[std::size_t(j - 1)].value(), valueOf(r)) << c << " " << j;
        }
        // Increasing lg M.
        for (int j = 2; j <= n; ++j) EXPECT_LT(x[std::size_t(j - 2)].value(), x[std::size_t(j - 1)].value());
    }
}

TEST(MmdConversion, TooFewRecordsForTheShiftKeepTheConvertedPoints)
{
    struct Case {
        int c, points;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}};
    for (const Case& k : cases) {
        const std::vector<MMD> rec = numbered(k.c);
        std::vector<Real> x(4), y(4);
        EXPECT_EQ(convertMmdRecords(rec, x.data(), y.data()), k.points) << k.c;
    }
    // Three records: record 2 converted, unshifted.
    std::vector<Real> x(3), y(3);
    convertMmdRecords(numbered(3), x.data(), y.data());
    EXPECT_EQ(x[0].value(), lgOf(2));
    EXPECT_EQ(y[0].value(), valueOf(2));
}

TEST(MmdReading, FilesThatCannotBeShownAreRefusedWithTheirName)
{
    svxtest::TempDir dir;
    std::vector<Real> x(MmdRecordCapacity), y(MmdRecordCapacity);
    const auto refused = [&](const std::string& path, const std::string& english, const std::string& german) {
        try {
            readMmdCurve(path, x.data(), y.data());
            ADD_FAILURE() << path << " was read";
        } catch (const MmdError& e) {
            EXPECT_NE(e.english().find(path), std::string::npos) << e.english();
            EXPECT_NE(e.english().find(english), std::string::npos) << e.english();
            EXPECT_NE(e.german().find(german), std::string::npos) << e.german();
            EXPECT_EQ(e.text(100), e.german());
        }
    };
    refused(dir.file("missing.qzm"), "cannot be opened", "kann nicht geöffnet werden");

    mmdtest::Records three = {{12, 0.1}, {11, 0.2}, {10, 0.3}};
    mmdtest::writeQzm(dir.file("three.qzm"), three);
    refused(dir.file("three.qzm"), "holds 3 records; a molar mass distribution needs at least 4",
            "enthält 3 Datensätze");

    mmdtest::Records many;
    for (int q = 0; q < 1001; ++q) many.emplace_back(20.0L - q * 0.01L, 0.1L);
    mmdtest::writeQzm(dir.file("many.qzm"), many);
    refused(dir.file("many.qzm"), "more than 1000 records", "mehr als 1000 Datensätze");
    many.pop_back();
    mmdtest::writeQzm(dir.file("full.qzm"), many);
    EXPECT_EQ(readMmdCurve(dir.file("full.qzm"), x.data(), y.data()), 997);

    std::vector<std::uint8_t> bytes = svxtest::readBytes(dir.file("three.qzm"));
    bytes.push_back(0);
    svxtest::writeBytes(dir.file("short.qzm"), bytes);
    refused(dir.file("short.qzm"), "could not be read", "konnte nicht gelesen werden");

    // A distribution whose other results come from another run.
    {
        namespace f = elvano::files;
        f::ResultSetWriter w(dir.file("mixed.qzc"), nullptr);
        for (std::string_view e : f::resultSetMembers(f::ResultSetKind::Concentration))
            svxtest::writeBytes(w.temporary(e), e == f::ext::Distribution ? svxtest::readBytes(dir.file("full.qzm"))
                                                                          : std::vector<std::uint8_t>{1, 2});
        w.addSet(f::ResultSetKind::Concentration);
        w.commit();
    }
    EXPECT_EQ(readMmdCurve(dir.file("mixed.qzm"), x.data(), y.data()), 997);
    svxtest::writeText(dir.file("mixed.qzw"), "a later summary");
    refused(dir.file("mixed.qzm"), "mixed.qzw comes from another evaluation", "mixed.qzw stammt aus einer anderen");

    // A value that the conversion to lg M takes beyond a Real.
    std::vector<std::uint8_t> huge(12 * 5, 0);
    const Real big(svx::realMax() / 2);
    std::vector<MMD> rec(5, MMD{Real(10), big});
    std::memcpy(huge.data(), rec.data(), huge.size());
    svxtest::writeBytes(dir.file("huge.qzm"), huge);
    refused(dir.file("huge.qzm"), "no molar mass distribution", "keine Molmassenverteilung");
}

TEST(MmdScalingRules, YminIsLoweredToAMultipleOfFiveThousandths)
{
    // Passes i = 1..5 try Trunc(Ymin * 1000 - (i - 1)); each pass starts
    // from the Ymin the previous one left.
    struct Case {
        long double ymin, expected;
    } cases[] = {
        {0.0144L, 0.010L},                       // 14, 13, 12, 11, 10: only the fifth divides
        {0.0156L, 0.015L},                       // 15 at once; 14..11 do not move it again
        {0.0199L, 0.015L},                       // 19, 18, 17, 16, 15
        {0.0203L, 0.020L}, {0.0031L, 0.0L},      // 3, 2, 1, 0; then -4 does not divide
        {0.0L, 0.0L},      {-0.0021L, -0.005L},  // -2, -3, -4, -5
        {1.2347L, 1.230L},                       // 1234, 1233, 1232, 1231, 1230
        {1.2387L, 1.235L},                       // 1238, 1237, 1236, 1235; then 1231 does not divide
    };
    for (const Case& k : cases)
        EXPECT_NEAR(lowerToFiveThousandths(Real(k.ymin)).value(), k.expected, 1e-11L) << double(k.ymin);
}

TEST(MmdScalingRules, DistributionScalingFromTheSecondPointOn)
{
    // lg M 3.3 .. 7.05, values with their smallest from point 2 on 0.0144.
    std::vector<Real> x, y;
    const long double ys[] = {0.0001L, 0.0144L, 0.5L, 1.7L, 0.9L, 0.03L};
    for (int i = 0; i < 6; ++i) {
        x.push_back(Real(3.3L + 0.75L * i));
        y.push_back(Real(ys[i]));
    }
    const MmdScaling s = distributionScaling(x.data(), y.data(), 6);
    EXPECT_EQ(s.xOrigin, 4);  // Trunc(X[2]) = Trunc(4.05)
    EXPECT_EQ(s.xRange, 3);   // Trunc(7.05 - 4)
    EXPECT_NEAR(s.yMin.value(), 0.010L, 1e-14L);
    EXPECT_EQ(s.yMax.value(), Real(1.7L).value());
    EXPECT_EQ(s.ySpan, 1690);  // Round(Int(1700) - 10)
    EXPECT_EQ(s.yFrom(), 10);
    EXPECT_EQ(s.yTo(), 1690);
    EXPECT_EQ(s.yIncrement(), 250.0L);  // 1690 is above 300

    const long double small[] = {0.0L, 0.02L, 0.1L, 0.2L, 0.3L, 0.05L};
    for (int i = 0; i < 6; ++i) y[std::size_t(i)] = Real(small[i]);
    EXPECT_EQ(distributionScaling(x.data(), y.data(), 6).yIncrement(), 20.0L);  // 300 - 20 is not above 300
}

TEST(MmdScalingRules, EditorScalesOverAllFilesLeavingOutTheirEnds)
{
    // Two files over lg M 2.3..6.8 and 3.1..7.2.
    EditorCurves c;
    c.k = 2;
    const auto fill = [&](int h, const std::vector<long double>& xs, const std::vector<long double>& ys) {
        c.n[std::size_t(h)] = static_cast<int>(xs.size());
        for (std::size_t m = 1; m <= xs.size(); ++m) {
            c.X[std::size_t(h)][long(m)] = Real(xs[m - 1]);
            c.Y[std::size_t(h)][long(m)] = Real(ys[m - 1]);
        }
    };
    // The bounds of lg M leave out the first point of each file, the value
    // range the first and the last: those points lie far out here and must
    // not count.
    fill(0, {0.5L, 2.3L, 4.0L, 5.5L, 6.8L}, {9.0L, 0.4L, 1.2L, 0.3L, 0.25L});
    fill(1, {1.2L, 3.1L, 5.0L, 7.2L}, {0.2L, 0.35L, 1.5L, -3.0L});
    const MmdScaling s = editorScaling(c);
    EXPECT_EQ(s.xOrigin, 2);
    EXPECT_EQ(s.xRange, 5);
    EXPECT_EQ(s.yMin.value(), Real(0.3L).value());
    EXPECT_EQ(s.yMax.value(), Real(1.5L).value());
    EXPECT_EQ(s.ySpan, 1200);  // Round(Int(1500) - 300)
}

TEST(MmdDistribution, CurveHasUnitAreaOverItsOwnRange)
{
    svxtest::TempDir dir;
    // A Gaussian over lg M (mean 5, deviation 0.3) sampled at 121 points
    // from 6.5 down to 3.5, stored per unit ln M.
    const long double mu = 5.0L, sigma = 0.3L;
    const auto w = [&](long double u) { return 2.0L * std::exp(-(u - mu) * (u - mu) / (2 * sigma * sigma)); };
    const std::vector<long double> u = mmdtest::descending(6.5L, 3.5L, 121);
    mmdtest::writeQzm(dir.file("gauss.qzm"), mmdtest::recordsOver(u, w));

    const auto d = loadDistribution(dir.file("gauss.qzm"));
    ASSERT_EQ(d->n, 118);
    // Each point's value belongs to the sample one step below its lg M.
    const long double step = 3.0L / 120;
    long double maxRel = 0;
    for (int i = 1; i <= d->n; ++i) {
        const long double stored = w(d->X[i].value() - step);
        maxRel = std::max(maxRel, std::fabs(d->Y[i].value() * d->area.value() / stored - 1));
    }
    EXPECT_LT(maxRel, 1e-9L);
    // The area divided out is that of the curve over X[1]..X[n-1].
    const long double exact = 2.0L * erfArea(d->X[1].value() - step, d->X[d->n - 1].value() - step, mu, sigma);
    EXPECT_NEAR_REL(d->area.value(), exact, 1e-3L);
    // Scaling from the normalised values.
    EXPECT_EQ(d->scaling.xOrigin, 3);
    EXPECT_EQ(d->scaling.xRange, 3);  // Trunc(6.45 - 3)
}

TEST(MmdDistribution, FilesTooShortOrWithoutAreaAreRefused)
{
    svxtest::TempDir dir;
    // Five records give two points: one fewer than the normalisation needs.
    mmdtest::writeQzm(dir.file("five.qzm"), {{14, 0.1}, {13, 0.2}, {12, 0.3}, {11, 0.2}, {10, 0.1}});
    try {
        loadDistribution(dir.file("five.qzm"));
        ADD_FAILURE();
    } catch (const MmdError& e) {
        EXPECT_NE(e.english().find("has 2 points; at least 3"), std::string::npos) << e.english();
    }
    mmdtest::writeQzm(dir.file("zero.qzm"), {{14, 0}, {13, 0}, {12, 0}, {11, 0}, {10, 0}, {9, 0}, {8, 0}});
    try {
        loadDistribution(dir.file("zero.qzm"));
        ADD_FAILURE();
    } catch (const MmdError& e) {
        EXPECT_NE(e.english().find("has no area"), std::string::npos) << e.english();
    }
    // Molar masses that do not fall in file order cannot be integrated.
    mmdtest::writeQzm(dir.file("zigzag.qzm"), {{14, 0.1}, {13, 0.2}, {12, 0.3}, {13, 0.2}, {10, 0.1}, {9, 0.1}});
    try {
        loadDistribution(dir.file("zigzag.qzm"));
        ADD_FAILURE();
    } catch (const MmdError& e) {
        EXPECT_NE(e.english().find("area of the distribution"), std::string::npos) << e.english();
    }
}

TEST(MmdDistribution, EvaluationRunFileIsReadWithItsPairing)
{
    svxtest::TempDir dir;
    const std::string qzm = dir.file("run.qzm");
    const mmdtest::EvaluationRun run = mmdtest::writeEvaluationQzm(dir.path().string(), qzm);
    const int c = run.n - 1;  // records i = 2..n
    const auto d = loadDistribution(qzm);
    ASSERT_EQ(d->n, c - 3);
    // Record q holds (|ln M[q + 1]|, W[q + 1]); point j takes the value of
    // record c - j and the molar mass of record c - j - 1.
    for (int j = 1; j <= d->n; ++j) {
        const long double lgM = Real(Real(std::fabs(std::log(run.M[std::size_t(c - j)]))).value() / kLn).value();
        const long double value = Real(Real(run.W[std::size_t(c - j + 1)]).value() * kLn).value();
        EXPECT_EQ(d->X[j].value(), lgM) << j;
        EXPECT_NEAR_REAL(d->Y[j].value() * d->area.value(), value, 4) << j;
    }
    // Unit area, checked with trapezoids over the points 1..n-1.
    long double area = 0;
    for (int i = 1; i + 1 <= d->n - 1; ++i)
        area += (d->X[i + 1].value() - d->X[i].value()) * (d->Y[i].value() + d->Y[i + 1].value()) / 2;
    EXPECT_NEAR(area, 1.0L, 2e-3L);
}

TEST(MmdDistribution, PublishedDistributionsKeepTheirAverages)
{
    svxtest::TempDir dir;
    for (const char* name : {"Munstedt_PSIII_wlogM.csv", "Munstedt_PSIV_wlogM.csv"}) {
        const mmdtest::Published p = mmdtest::readPublished(name);
        ASSERT_GT(p.M.size(), 30u) << name;
        ASSERT_GT(p.Mn, 0) << name;
        const std::string path = dir.file("published.qzm");
        mmdtest::writePublishedQzm(path, p);

        const auto d = loadDistribution(path);
        ASSERT_EQ(d->n, static_cast<int>(p.M.size())) << name;
        for (int i = 1; i <= d->n; ++i)
            EXPECT_NEAR(std::pow(10.0L, d->X[i].value()) / p.M[std::size_t(i - 1)], 1.0L, 1e-6L) << name << " " << i;
        // The stored averages (kg/mol) from the points as the window holds
        // them; the published figures come from the same digitised curve.
        const auto [mn, mw] = mmdtest::averagesOverLgM(d->X.first(), d->Y.first(), d->n);
        EXPECT_NEAR_REL(mn / 1000, p.Mn, 0.015L) << name;
        EXPECT_NEAR_REL(mw / 1000, p.Mw, 0.015L) << name;
        // Normalised to unit area, so the values are those of the file
        // divided by the spline area, which the trapezoids approach.
        long double area = 0;
        for (int i = 1; i + 1 <= d->n - 1; ++i)
            area += (d->X[i + 1].value() - d->X[i].value()) * (d->Y[i].value() + d->Y[i + 1].value()) / 2;
        EXPECT_NEAR(area, 1.0L, 0.03L) << name;
    }
}

TEST(MmdEditor, UnreadableFilesAreReportedAndTheOthersKept)
{
    svxtest::TempDir dir;
    const std::vector<long double> u = mmdtest::descending(6.0L, 3.0L, 31);
    const auto flat = [](long double) { return 0.5L; };
    mmdtest::writeQzm(dir.file("a.qzm"), mmdtest::recordsOver(u, flat));
    mmdtest::writeQzm(dir.file("c.qzm"), mmdtest::recordsOver(u, flat));
    const EditorLoad load = loadEditorCurves({dir.file("a.qzm"), dir.file("b.qzm"), dir.file("c.qzm")});
    ASSERT_TRUE(load.curves);
    EXPECT_EQ(load.curves->k, 2);
    EXPECT_EQ(load.curves->paths[1], dir.file("c.qzm"));
    EXPECT_EQ(load.curves->n[1], 28);
    EXPECT_STREQ(load.curves->legend[1].data, "a.qzm");
    EXPECT_STREQ(load.curves->legend[2].data, "c.qzm");
    ASSERT_EQ(load.failures.size(), 1u);
    EXPECT_EQ(load.failures[0].path, dir.file("b.qzm"));

    const EditorLoad none = loadEditorCurves({dir.file("b.qzm")});
    EXPECT_FALSE(none.curves);
    EXPECT_EQ(none.failures.size(), 1u);
}

TEST(MmdEditor, LegendNamesAndReadout)
{
    EXPECT_EQ(legendName("/data/runs/ps 12.qzm"), "ps 12.qzm");
    // ü is two bytes: the 128th and the 129th.
    const std::string cut = legendName("/d/" + std::string(127, 'a') + "ü.qzm");
    EXPECT_EQ(cut, std::string(127, 'a'));
    EXPECT_EQ(legendName("/d/" + std::string(126, 'a') + "ü.qzm"), std::string(126, 'a') + "ü");

    EXPECT_EQ(editorReadout(4.5L, 12.345L), "X: 4.50  Y: 12.35");
    EXPECT_EQ(editorReadout(4.5L, 1.0L), "X: 4.50  Y: 1.00");
    EXPECT_EQ(editorReadout(12.0L, 123456.789L), "X: 12.00  Y: 123456.");  // cut to 20
}

// A log-normal weight distribution: w(lg M) Gaussian in lg M with mean mu
// and standard deviation sigma.  With s = sigma ln 10 the averages are
// Mn = 10^mu e^(-s^2/2), Mw = 10^mu e^(s^2/2), Mz = 10^mu e^(3 s^2/2) and
// the peak lies at Mp = 10^mu.
TEST(DistributionAverages, LogNormalClosedForms)
{
    struct Case {
        long double mu, sigma;
        bool descending;  // stored files run from high to low lg M
    } cases[] = {{5, 0.3L, true}, {4.2L, 0.15L, false}, {6, 0.45L, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.mu));
        std::vector<Real> x, y;
        const int n = 801;
        for (int i = 0; i < n; ++i) {
            const long double t = -6 + 12.0L * i / (n - 1);
            const long double lg = c.mu + (c.descending ? -t : t) * c.sigma;
            x.push_back(Real(lg));
            y.push_back(Real(std::exp(-(lg - c.mu) * (lg - c.mu) / (2 * c.sigma * c.sigma))));
        }
        const auto a = distributionAverages(x.data(), y.data(), n);
        ASSERT_TRUE(a.has_value());
        const long double s2 = std::pow(c.sigma * std::log(10.0L), 2), M0 = std::pow(10.0L, c.mu);
        EXPECT_NEAR(double(a->Mn / (M0 * std::exp(-s2 / 2))), 1.0, 2e-3);
        EXPECT_NEAR(double(a->Mw / (M0 * std::exp(s2 / 2))), 1.0, 2e-3);
        EXPECT_NEAR(double(a->Mz / (M0 * std::exp(1.5L * s2))), 1.0, 2e-3);
        EXPECT_NEAR(double(a->Mp / M0), 1.0, 1e-3);
        // The cumulative weight rises from 0 to 1 and is a half at the peak.
        const std::vector<long double> f = cumulativeWeight(x.data(), y.data(), n);
        EXPECT_NEAR(double(f[n / 2]), 0.5, 1e-3);
        EXPECT_EQ(std::min(f.front(), f.back()), 0.0L);
        EXPECT_NEAR(double(std::max(f.front(), f.back())), 1.0, 1e-12);
    }
    // No weight, no averages.
    const std::vector<Real> x = {Real(3), Real(4)}, zero = {Real(0), Real(0)};
    EXPECT_FALSE(distributionAverages(x.data(), zero.data(), 2).has_value());
}

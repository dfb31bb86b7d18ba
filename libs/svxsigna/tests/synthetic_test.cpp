// End-to-end evaluations against averages known independently: a sample with
// a log-normal weight distribution seen through a linear calibration line
// (closed-form averages), through the concentration path and through the
// light-scattering path, and a published eluogram evaluated through the
// library and, independently, through plain sums in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "libs/svxsigna/svxsigna.h"
#include "libs/svxsigna/tests/signa_fixture.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using signatest::LogNormalSample;
using signatest::mess;
using signatest::readPairs;

namespace {

#define EXPECT_SIGNA_OK() EXPECT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT()

// The concentration path as the eluogram window runs it: time axis to
// volume, signal per injected mass, then the evaluation.  The detector
// trace is the sample's E(v) times the injected mass on a sloping baseline.
struct ConcentrationRun {
    LogNormalSample s;
    long double flow = 0.8L;         // ml/min
    long double lag = 40.0L;         // ul
    long double injected = 1.0E-4L;  // g
    std::unique_ptr<Mess> v, y, base, masses, dist;
    Real mn, mw, mz;

    void run(const std::string& kal, const std::string& qzx)
    {
        std::vector<long double> t, sig, b;
        for (long i = 1; i <= s.n; ++i) {
            const long double vol = s.volume(i);
            t.push_back((vol - lag * 1e-6L) / flow);              // the time that maps to vol
            const long double baseline = 0.003L + 0.0004L * vol;  // per gram after normalisation
            b.push_back(baseline);
            sig.push_back((s.density(vol) + baseline) * injected);
        }
        v = mess(t);
        y = mess(sig);
        base = mess(b);
        masses = mess({});
        dist = mess({});
        PMess pv = v->first(), py = y->first(), pb = base->first(), pm = masses->first(), pw = dist->first();
        ELUATION_VOLUME(&pv, flow, static_cast<Integer>(s.n), lag * 1e-6L);
        ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
        MASSEN_NORMIERUNG(&py, injected, static_cast<Integer>(s.n));
        ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
        E_V_BERECHNEN(&pv, &py, &pb, &pm, &pw, static_cast<Integer>(s.n), injected, flow, lag * 1e-6L, s.vA, s.vB, &mn,
                      &mw, &mz, kal.c_str(), qzx.c_str());
    }
};

TEST(SyntheticSample, ConcentrationPathRecoversTheLogNormalAverages)
{
    svxtest::TempDir dir;
    ConcentrationRun run;
    run.s.writeCalibrationFile(dir.file("line.kal"));
    run.run(dir.file("line.kal"), dir.file("sample.qzx"));
    EXPECT_SIGNA_OK();
    const signatest::Moments truth = run.s.truth();
    EXPECT_NEAR_REL(run.mn.value(), truth.mn, 1e-6L);
    EXPECT_NEAR_REL(run.mw.value(), truth.mw, 1e-6L);
    EXPECT_NEAR_REL(run.mz.value(), truth.mz, 1e-6L);

    // The eluogram file holds E(v): it matches the true density and has unit area.
    const auto qzx = readPairs(dir.file("sample.qzx"));
    ASSERT_EQ(qzx.size(), std::size_t(run.s.n));
    long double area = 0;
    for (std::size_t i = 0; i < qzx.size(); ++i) {
        EXPECT_NEAR(qzx[i].first, run.s.volume(long(i + 1)), 1e-9L);
        EXPECT_NEAR(qzx[i].second, run.s.density(qzx[i].first), 2e-3L * run.s.density(run.s.centre()));
        if (i > 0) area += 0.5L * (qzx[i].second + qzx[i - 1].second) * (qzx[i].first - qzx[i - 1].first);
    }
    EXPECT_NEAR_REL(area, 1.0L, 2e-3L);
    // The masses follow the calibration line.
    for (long i = 1; i <= run.s.n; i += 50) {
        EXPECT_NEAR_REL((*run.masses)[i].value(), run.s.mass(run.s.volume(i)), 1e-8L);
    }
}

TEST(SyntheticSample, LightScatteringPathRecoversTheLogNormalAverages)
{
    svxtest::TempDir dir;
    ConcentrationRun conc;
    conc.s.writeCalibrationFile(dir.file("line.kal"));
    conc.run(dir.file("line.kal"), dir.file("sample.qzx"));
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();

    signatest::Settings set;
    signatest::writeSettings(dir.file("sample.set"), set);
    // The scattering trace, on a grid of its own (half a step off the
    // concentration grid), from K c / R = 1/M + 2 A2 c with the local
    // concentration c = injected mass * E(v).
    const LogNormalSample& s = conc.s;
    const long double K = 4.097E-06L * set.dndc * set.dndc * set.refIndex * set.refIndex;
    const long double G0 = set.g0 * 0.001L;
    const long n = s.n - 1;
    std::vector<long double> lv, sc, lb;
    for (long i = 1; i <= n; ++i) {
        const long double vol = s.volume(i) + 0.5L * s.dv;
        const long double c = conc.injected * s.density(vol);
        const long double R = 1.0L / (1.0L / s.mass(vol) + 2.0L * set.a2 * c) * K * c;
        const long double base = 0.02L - 0.0005L * vol;
        lv.push_back(vol);
        lb.push_back(base);
        sc.push_back(base + R * G0 / (set.att * set.sigmaL));
    }
    auto V = mess(lv), S = mess(sc), B = mess(lb);
    Real integral;
    LALLS_BERECHNEN(V->first(), S->first(), B->first(), static_cast<Integer>(n), conc.flow, 0, conc.injected, s.vA,
                    s.vB, &integral, dir.file("sample.qzy").c_str(), 0, 0, 0, 0, 0, 0, 0);
    EXPECT_SIGNA_OK();
    const signatest::Moments truth = s.truth();
    // The values are E(v)*M(v), whose area is Mw.
    EXPECT_NEAR_REL(integral.value(), truth.mw, 1e-5L);

    Real mn, mw, mz, flow = conc.flow;
    Real vA = s.vA, vB = s.vB;
    MWD_BERECHNEN(&mn, &mw, &mz, &vA, &vB, &flow, dir.file("sample.qzy").c_str());
    EXPECT_SIGNA_OK();
    EXPECT_NEAR_REL(mn.value(), truth.mn, 1e-5L);
    EXPECT_NEAR_REL(mw.value(), truth.mw, 1e-5L);
    EXPECT_NEAR_REL(mz.value(), truth.mz, 1e-5L);

    // The fitted line is the calibration line ln M = D - K v.
    const std::string pka = svxtest::readText(dir.file("sample.pka"));
    ASSERT_EQ(pka.size(), std::size_t(49));
    long double slope = 0, intercept = 0;
    ASSERT_TRUE(svx::parseNumber(pka.substr(0, 23), slope));
    ASSERT_TRUE(svx::parseNumber(pka.substr(24, 23), intercept));
    EXPECT_NEAR_REL(slope, -s.K(), 1e-4L);
    EXPECT_NEAR(intercept, s.D(), 5e-3L);
    // The combined trace holds every concentration point.
    EXPECT_EQ(svxtest::readBytes(dir.file("sample.qzz")).size(), std::size_t(18 * s.n));
}

// The published eluogram (Gavrilov & Monteiro 2015), evaluated with a
// straight calibration line fitted to their fifth-order calibration.
TEST(PublishedEluogram, AveragesMatchAnIndependentEvaluation)
{
    std::ifstream in(svxtest::dataFile("gavrilov_monteiro_2015_benchmark.csv"));
    ASSERT_TRUE(in) << "cannot read the benchmark file";
    std::string line;
    long double c5[6] = {};
    std::vector<long double> ve, h;
    while (std::getline(in, line)) {
        if (line.rfind("# a=", 0) == 0) {
            std::istringstream ls(line.substr(2));
            std::string item;
            int k = 0;
            while (ls >> item && k < 6) c5[k++] = std::stold(item.substr(item.find('=') + 1));
            continue;
        }
        if (line.empty() || line[0] == '#' || line[0] == 'V') continue;
        const auto comma = line.find(',');
        ve.push_back(std::stold(line.substr(0, comma)));
        h.push_back(std::stold(line.substr(comma + 1)));
    }
    ASSERT_EQ(ve.size(), 325u);
    auto lgM = [&](long double v) { return ((((c5[0] * v + c5[1]) * v + c5[2]) * v + c5[3]) * v + c5[4]) * v + c5[5]; };
    // Calibration points on their curve from 14 to 19.5 ml; the evaluation
    // and the reference line both use every one of them.
    std::vector<std::pair<long double, long double>> cal;
    std::vector<long double> cx, cy;
    for (int i = 0; i <= 11; ++i) {
        const long double v = 14.0L + 0.5L * i;
        cal.emplace_back(v, lgM(v));
        cx.push_back(Real(v).value());
        cy.push_back(Real(lgM(v)).value());
    }
    svxtest::TempDir dir;
    signatest::writeCalibration(dir.file("gm.kal"), cal);
    const auto [slope, intercept] = signatest::leastSquares(cx, cy);
    const long double K = std::fabs(slope) * 2.302585L, D = std::fabs(intercept) * 2.302585L;

    const long n = static_cast<long>(ve.size());
    auto V = mess(ve), Y = mess(h), B = mess(std::vector<long double>(ve.size(), 0.0L)), M = mess({}), W = mess({});
    PMess pv = V->first(), py = Y->first(), pb = B->first(), pm = M->first(), pw = W->first();
    const long double vA = 14.5L, vB = 19.0L;
    Real mn, mw, mz;
    E_V_BERECHNEN(&pv, &py, &pb, &pm, &pw, static_cast<Integer>(n), 0, 0, 0, vA, vB, &mn, &mw, &mz,
                  dir.file("gm.kal").c_str(), dir.file("gm.qzx").c_str());
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();

    // Reference: w = h * M * dv / |dM| on the slices, plain sums inside the
    // limits from slice 2 on (the normalisation of h cancels).
    std::vector<long double> v, m, w;
    const long double dv = Real(ve[1]).value() - Real(ve[0]).value();
    for (long i = 0; i < n; ++i) {
        v.push_back(Real(ve[std::size_t(i)]).value());
        m.push_back(std::exp(D - K * v.back()));
        w.push_back(i == 0 ? 0.0L
                           : std::fabs(h[std::size_t(i)]) * m.back() * dv / std::fabs(m.back() - m[m.size() - 2]));
    }
    const signatest::Moments ref = signatest::referenceAverages(v, m, w, 1, v.size() - 1, vA, vB);
    EXPECT_NEAR_REL(mn.value(), ref.mn, 1e-8L);
    EXPECT_NEAR_REL(mw.value(), ref.mw, 1e-8L);
    EXPECT_NEAR_REL(mz.value(), ref.mz, 1e-8L);
    // A polydisperse sample: the averages are ordered.
    EXPECT_LT(mn.value(), mw.value());
    EXPECT_LT(mw.value(), mz.value());

    // The eluogram file holds h normalised to unit area between the limits.
    const auto qzx = readPairs(dir.file("gm.qzx"));
    ASSERT_EQ(qzx.size(), std::size_t(n));
    long double area = 0;
    for (std::size_t i = 1; i < qzx.size(); ++i) {
        if (qzx[i - 1].first >= vA && qzx[i].first <= vB) {
            area += 0.5L * (qzx[i].second + qzx[i - 1].second) * (qzx[i].first - qzx[i - 1].first);
        }
    }
    EXPECT_NEAR_REL(area, 1.0L, 5e-3L);
}

}  // namespace

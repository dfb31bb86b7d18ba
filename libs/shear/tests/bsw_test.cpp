// BSW through its C export: known answers of the double-reptation model, the
// two kinds of distribution file, the material file and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "files/core/mmdfile.h"
#include "libs/shear/shear.h"
#include "tests/support/testsupport.h"

// Compares the curves BSW returns with Maxwell sums worked out independently here in long double,
// and checks slopes, crossovers and error codes. A test builds a Curve, the fixture's write()
// rounds it to Real and stores it in a temporary directory, and run() calls BSW on that path and
// copies status and points into a Result. A material file takes effect by sharing the distribution
// file's stem, so it has to be written before run(). The output arrays belong to the fixture and
// are reused by successive runs within a test, which is why results are compared through Result
// copies.
extern "C" int bswFromC(const char* path, int16_t* n, unsigned* firstExponentByte);

namespace {

using Curve = std::vector<std::pair<long double, long double>>;  // (ln M, value per ln M)

// These two repeat the defaults of Material, so expectations for runs without a material file hold
// only while both places agree.
constexpr long double kTauE = 1.0e-4L;
constexpr long double kMe = 13300.0L;
constexpr long double kLn10 = 2.302585092994045684L;

// Takes M itself, not ln M. For M = 100000 the ratio to kMe is 7.519, its power 3.4 is about 953,
// and tau is about 0.0953 s.
long double tauOf(long double m, long double taue = kTauE) { return taue * std::pow(m / kMe, 3.4L); }

struct Result {
    int code = 0;
    std::string text;
    int n = 0;
    // Zero-based copies of the 1-based output arrays: lg omega, lg (G' / G_N0) and lg (G'' /
    // G_N0). Entry i here is element i + 1 there.
    std::vector<long double> f, g1, g2;
};

// Log-normal distribution of weight over ln M with the given Mw and Mw/Mn.
Curve logNormal(long double mw, long double pdi, int points = 401)
{
    // For a log-normal distribution Mw/Mn = exp(s^2), hence the logarithm. pdi has to be above 1:
    // at exactly 1 the width is 0 and the exponent below becomes 0/0.
    const long double s2 = std::log(pdi);
    const long double s = std::sqrt(s2);
    const long double mu = std::log(mw) - s2 / 2;  // Mw = exp(mu + s^2 / 2)
    Curve c;
    for (int i = 0; i < points; ++i) {
        // Equal steps from mu - 5s to mu + 5s, so points must be at least 2. At both ends the
        // height has dropped to exp(-12.5), about 4E-6 of the peak, so little weight is cut off.
        // The heights are not normalised, as the model divides by their sum.
        const long double x = mu - 5 * s + 10 * s * i / (points - 1);
        c.push_back({x, std::exp(-(x - mu) * (x - mu) / (2 * s2))});
    }
    return c;
}

// Crossover of G' and G'' by linear interpolation: (lg omega, lg G'/G_N0).
std::pair<long double, long double> crossover(const Result& r)
{
    // Only a change from G' below G'' to G' at or above it counts, and the first one wins. The
    // values are logarithms, but their difference has the same sign as that of the moduli.
    for (int i = 1; i < r.n; ++i) {
        const long double d0 = r.g1[i - 1] - r.g2[i - 1], d1 = r.g1[i] - r.g2[i];
        if (d0 < 0 && d1 >= 0) {
            // Fraction of the step at which the difference reaches 0; d0 < 0 <= d1 keeps the
            // divisor nonzero and t in (0, 1]. With d0 = -0.03 and d1 = 0.01, t is 0.75.
            const long double t = d0 / (d0 - d1);
            return {r.f[i - 1] + t * (r.f[i] - r.f[i - 1]), r.g1[i - 1] + t * (r.g1[i] - r.g1[i - 1])};
        }
    }
    // ASSERT macros need a void function, so the failure is recorded without stopping the test and
    // a dummy pair is returned.
    ADD_FAILURE() << "G' and G'' do not cross";
    return {0, 0};
}

// GoogleTest constructs a new fixture for each test, so files and arrays are not carried from one
// test to the next; within one test they are.
class Bsw : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    std::unique_ptr<Mess> F = std::make_unique<Mess>(), G1 = std::make_unique<Mess>(), G2 = std::make_unique<Mess>();

    std::string write(const std::string& name, const Curve& c)
    {
        std::vector<MMD> recs;
        for (const auto& [x, y] : c) recs.push_back(MMD{Real(x), Real(y)});
        const std::string path = dir.file(name);
        elvano::files::writeMmdFile(path, recs);
        return path;
    }
    void material(const std::string& name, const std::string& text) { svxtest::writeText(dir.file(name), text); }

    Result run(const std::string& path)
    {
        // The arrays count from 1, so BSW is handed the address of a pointer to element 1, and the
        // loop below reads the same storage back from index 1.
        PMess f = &(*F)[1], g1 = &(*G1)[1], g2 = &(*G2)[1];
        // Starts at a value that is no valid count, so a failing call that left n alone would not
        // pass for one that reported 0 points.
        int16_t n = -1;
        BSW(path.c_str(), &n, &f, &g1, &g2);
        Result r;
        // The status is fetched straight after the call, because the next BSW call replaces it.
        r.code = SHEAR_LASTERROR();
        r.text = SHEAR_LASTERRORTEXT();
        r.n = n;
        for (int i = 1; i <= n; ++i) {
            r.f.push_back((*F)[i]);
            r.g1.push_back((*G1)[i]);
            r.g2.push_back((*G2)[i]);
        }
        return r;
    }
};

TEST_F(Bsw, MonodisperseSampleIsOneMaxwellMode)
{
    // A narrow sample of 100 kg/mol: only the middle record carries weight.
    const long double lnM = std::log(100000.0L);
    // The outer records count as 0, one by its value and one because negative y is clipped. One
    // component of weight 1 remains, and pairing it with itself gives a single mode with g = 1 and
    // its own tau.
    const Result r = run(write("mono.qzm", {{lnM + 0.01L, 0}, {lnM, 1.0L}, {lnM - 0.01L, -0.001L}}));
    ASSERT_EQ(r.code, SVX_OK) << r.text;
    ASSERT_EQ(r.n, 121);
    EXPECT_EQ(r.text, "");

    // tau is about 0.0953 s, so -lg tau is 1.02, its floor 1, and the grid runs from -2 to 4.
    const long double tau = tauOf(100000.0L);
    // The grid: from the whole decade three below 1/tau, steps of 0.05.
    EXPECT_NEAR_REAL(r.f[0], std::floor(-std::log10(tau)) - 3, 4);
    for (int i = 0; i < r.n; ++i) {
        EXPECT_NEAR(r.f[i], r.f[0] + 0.05L * i, 1e-10L);
        const long double wt = std::pow(10.0L, r.f[i]) * tau;
        // A single Maxwell mode gives G' = (wt)^2 / (1 + (wt)^2) and G'' = wt / (1 + (wt)^2), both
        // as fractions of G_N0. They are equal at wt = 1, where each is 1/2.
        EXPECT_NEAR(r.g1[i], std::log10(wt * wt / (1 + wt * wt)), 1e-9L) << i;
        EXPECT_NEAR(r.g2[i], std::log10(wt / (1 + wt * wt)), 1e-9L) << i;
    }
    // G' and G'' cross at omega = 1/tau with G' = G'' = G_N0 / 2.
    const auto [lgw, lgg] = crossover(r);
    EXPECT_NEAR(lgw, -std::log10(tau), 0.01L);
    EXPECT_NEAR(lgg, std::log10(0.5L), 0.01L);
}

TEST_F(Bsw, BlendOfTwoMassesFollowsThePairModesOfDoubleReptation)
{
    // Two records: each stands for half the ln M interval, so the weight
    // fractions are 0.25 and 0.75.
    const long double m1 = 60000, m2 = 300000, w1 = 0.25L, w2 = 0.75L;
    // The heights 3 and 1 share the same interval, so normalising gives 0.75 and 0.25. The heavier
    // mass is written first, so the reader's sorting is exercised too.
    const std::string path = write("blend.qzm", {{std::log(m2), 3.0L}, {std::log(m1), 1.0L}});
    // The mixed mode relaxes with the harmonic mean of the two times: t1 = 0.0168 s and t2 = 3.99
    // s give t12 = 0.0334 s, close to twice the shorter one.
    const long double t1 = tauOf(m1), t2 = tauOf(m2), t12 = 2 * t1 * t2 / (t1 + t2);
    // The pair (1,2) and its permutation (2,1) are one mode, hence the factor 2. The weights are
    // 0.0625, 0.375 and 0.5625, which sum to 1.
    const long double g[3] = {w1 * w1, 2 * w1 * w2, w2 * w2}, t[3] = {t1, t12, t2};

    // A failing ASSERT in this lambda returns from the lambda only, so the test goes on to the
    // next call.
    auto expectModes = [&](const Result& r, const long double* gg, const long double* tt, int modes) {
        ASSERT_EQ(r.code, SVX_OK) << r.text;
        ASSERT_EQ(r.n, 121);
        long double s1 = 0, s2 = 0;
        for (int k = 0; k < modes; ++k) {
            s1 += gg[k] * tt[k];
            s2 += gg[k] * tt[k] * tt[k];
        }
        // s2 / s1 is the terminal time that places the grid. For the three modes it is about 3.97
        // s, so -lg is -0.60, its floor -1, and the first point lies at -4.
        EXPECT_NEAR_REAL(r.f[0], std::floor(-std::log10(s2 / s1)) - 3, 4);
        for (int i = 0; i < r.n; ++i) {
            const long double w = std::pow(10.0L, r.f[i]);
            long double gp = 0, gpp = 0;
            for (int k = 0; k < modes; ++k) {
                const long double wt = w * tt[k];
                gp += gg[k] * wt * wt / (1 + wt * wt);
                gpp += gg[k] * wt / (1 + wt * wt);
            }
            EXPECT_NEAR(r.g1[i], std::log10(gp), 1e-9L) << i;
            EXPECT_NEAR(r.g2[i], std::log10(gpp), 1e-9L) << i;
        }
    };
    expectModes(run(path), g, t, 3);

    // Simple linear mixing through the material file.
    material("blend.shr", "BETA = 1\r\n");
    // With BETA = 1 no pairs are formed: each component is a mode with its own weight and time.
    const long double gs[2] = {w1, w2}, ts[2] = {t1, t2};
    expectModes(run(path), gs, ts, 2);
}

TEST_F(Bsw, MaterialFileShiftsTheTimeScaleAndThePlateauModulusCancels)
{
    const long double lnM = std::log(200000.0L);
    const std::string path = write("s.pex", {{lnM, 1.0L}});
    const Result base = run(path);
    ASSERT_EQ(base.code, SVX_OK) << base.text;

    // A hundred times shorter entanglement time: the same curves two decades up.
    material("s.SHR", "; faster\nTAUE = 1.0E-6\nGN0 = 3.1E5\nME = 13300\n");
    const Result fast = run(path);
    ASSERT_EQ(fast.code, SVX_OK) << fast.text;
    ASSERT_EQ(fast.n, base.n);
    // Points can be compared index by index because a factor of 100 is exactly two decades and the
    // grid starts on whole decades: tau falls from 1.0056 s to 0.010056 s and the start moves from
    // -4 to -2. The changed GN0 leaves no trace, since the moduli are ratios to it.
    for (int i = 0; i < base.n; ++i) {
        EXPECT_NEAR(fast.f[i], base.f[i] + 2, 1e-9L);
        EXPECT_NEAR(fast.g1[i], base.g1[i], 1e-9L);
        EXPECT_NEAR(fast.g2[i], base.g2[i], 1e-9L);
    }

    // A larger entanglement mass makes the chain relax sooner by (2)^3.4.
    material("s.SHR", "ME = 26600\n");
    const Result loose = run(path);
    ASSERT_EQ(loose.code, SVX_OK) << loose.text;
    // Uses the default entanglement time, so the TAUE of the previous material text must no longer
    // apply. 2^3.4 is about 10.56, which takes tau from 1.006 s to 0.0953 s.
    const long double tau = tauOf(200000.0L) / std::pow(2.0L, 3.4L);
    EXPECT_NEAR(crossover(loose).first, -std::log10(tau), 0.01L);
}

TEST_F(Bsw, TerminalSlopesAtLowFrequencyForAnyDistribution)
{
    auto fromWlogM = [](const std::string& csv) {
        std::ifstream in(csv);
        Curve c;
        std::string line;
        while (std::getline(in, line)) {
            long double m = 0, w = 0;
            char comma = 0;
            std::istringstream s(line);
            // Lines that do not parse as number, character, number, such as a heading, are
            // skipped. The weight is per lg M; dividing by ln 10 turns it into weight per ln M.
            if (s >> m >> comma >> w) c.push_back({std::log(m), w / kLn10});
        }
        return c;
    };
    const Curve psIII = fromWlogM(svxtest::dataFile("Munstedt_PSIII_wlogM.csv").string());
    const Curve psIV = fromWlogM(svxtest::dataFile("Munstedt_PSIV_wlogM.csv").string());
    // A data file that could not be opened yields an empty curve, which these size checks catch
    // before any slope is judged.
    ASSERT_GT(psIII.size(), 30u);
    ASSERT_GT(psIV.size(), 30u);

    const std::vector<std::pair<std::string, Curve>> samples = {
        {"mono.qzm", {{std::log(150000.0L), 1}}},
        {"bimodal.qzm", {{std::log(20000.0L), 1}, {std::log(2000000.0L), 1}}},
        {"narrow.qzm", logNormal(100000, 1.05L)},
        {"broad.qzm", logNormal(250000, 2.0L)},
        {"psiii.pex", psIII},
        {"psiv.pex", psIV},
    };
    for (const auto& [name, curve] : samples) {
        const Result r = run(write(name, curve));
        ASSERT_EQ(r.code, SVX_OK) << name << ": " << r.text;
        ASSERT_EQ(r.n, 121) << name;
        // Far below the terminal frequency G' grows as omega^2 and G'' as omega, so on logarithmic
        // axes the slopes tend to 2 and 1. The first grid step is the closest available to that
        // limit.
        const long double s1 = (r.g1[1] - r.g1[0]) / (r.f[1] - r.f[0]);
        const long double s2 = (r.g2[1] - r.g2[0]) / (r.f[1] - r.f[0]);
        // A broad sample shows the crossover as well, which leaves fewer
        // decades for the terminal zone: within 0.05 of the limit there.
        EXPECT_NEAR(s1, 2.0L, 0.05L) << name;
        EXPECT_NEAR(s2, 1.0L, 0.05L) << name;
        // Points 39 and 40 lie about two decades above the start, where the slope must already
        // have dropped.
        EXPECT_GT(s1, (r.g1[40] - r.g1[39]) / (r.f[40] - r.f[39])) << name;
        EXPECT_GT(s2, (r.g2[40] - r.g2[39]) / (r.f[40] - r.f[39])) << name;
        // Towards the plateau G' levels off and rises above G''.
        EXPECT_GT(r.g1.back(), r.g2.back()) << name;
        for (int i = 1; i < r.n; ++i) EXPECT_GT(r.g1[i], r.g1[i - 1]) << name << " " << i;
    }
}

TEST_F(Bsw, BroaderDistributionAtEqualMwCrossesAtLowerModulus)
{
    // Above any possible lg (G' / G_N0), which is at most 0, so the first and narrowest sample
    // passes and sets the bar for the next.
    long double previous = 1;
    for (long double pdi : {1.02L, 1.3L, 2.0L, 3.5L, 6.0L}) {
        const Result r = run(write("ln.qzm", logNormal(200000, pdi)));
        ASSERT_EQ(r.code, SVX_OK) << r.text;
        const auto [lx, gx] = crossover(r);
        // Shown with at least a decade above it, on a grid of whole decades.
        EXPECT_LE(lx, r.f.back() - 1 + 1e-9L);
        EXPECT_EQ(r.f[0], std::round(r.f[0]));
        EXPECT_LT(gx, previous) << "Mw/Mn " << static_cast<double>(pdi);
        previous = gx;
    }
    // The narrowest is close to the monodisperse G_N0 / 2.
    const Result narrow = run(write("ln.qzm", logNormal(200000, 1.0001L)));
    // 1.0001 in place of 1, because logNormal() cannot take a width of zero.
    EXPECT_NEAR(crossover(narrow).second, std::log10(0.5L), 0.01L);
}

TEST_F(Bsw, CondensedBroadDistributionMatchesTheFullDoubleSum)
{
    // 1000 points are condensed to 200 components; compare with the double
    // sum over all 1000 at a few frequencies.
    const Curve c = logNormal(150000, 2.5L, 1000);
    const Result r = run(write("wide.qzm", c));
    ASSERT_EQ(r.code, SVX_OK) << r.text;
    std::vector<long double> w, tau;
    long double total = 0;
    const long double dx = c[1].first - c[0].first;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Repeats the weighting of the model: an inner point stands for a whole interval, an end
        // point for half of one. The Real conversion reproduces the rounding the value went
        // through when it was written to the file.
        const long double weight = Real(c[i].second) * ((i == 0 || i + 1 == c.size()) ? dx / 2 : dx);
        w.push_back(weight);
        total += weight;
        tau.push_back(tauOf(std::exp(static_cast<long double>(Real(c[i].first)))));
    }
    // Each frequency costs a million terms, so five are sampled, 1.5 decades apart and including
    // both ends of the grid.
    for (int idx : {0, 30, 60, 90, 120}) {
        const long double omega = std::pow(10.0L, r.f[idx]);
        long double gp = 0, gpp = 0;
        for (std::size_t i = 0; i < w.size(); ++i)
            for (std::size_t j = 0; j < w.size(); ++j) {
                const long double wt = omega * 2 * tau[i] * tau[j] / (tau[i] + tau[j]);
                // i and j both run over all components, so every mixed pair is met twice and needs
                // no factor 2; for i == j the time above reduces to tau[i].
                const long double g = w[i] * w[j] / (total * total);
                gp += g * wt * wt / (1 + wt * wt);
                gpp += g * wt / (1 + wt * wt);
            }
        // 0.005 in the logarithm allows about 1.2 % in the modulus, the room left for condensing.
        EXPECT_NEAR(r.g1[idx], std::log10(gp), 0.005L) << idx;
        EXPECT_NEAR(r.g2[idx], std::log10(gpp), 0.005L) << idx;
    }
}

TEST_F(Bsw, EvaluationAndExtrapolationFilesAsTheyAreWritten)
{
    // The same distribution three ways: ascending ln M; as the evaluation
    // writes ".qzm" (falling M); as the extrapolation writes ".pex" (the
    // curve by falling M, then the low-mass tail appended, one negative value
    // from smoothing).
    Curve asc = logNormal(120000, 1.6L, 81);
    // Lies 0.3 below the lowest point; its negative weight must count as 0 without the record
    // being refused.
    asc.insert(asc.begin(), {asc.front().first - 0.3L, -0.002L});
    Curve qzm(asc.rbegin(), asc.rend());
    Curve pex(asc.rbegin(), asc.rend() - 20);
    pex.insert(pex.end(), asc.rend() - 20, asc.rend());
    // Up to here pex holds the same falling order as qzm. Exchanging the last record with the
    // fifth from the end makes it truly unsorted, so c matches a only if the records are sorted
    // before their intervals are taken.
    std::swap(pex[pex.size() - 1], pex[pex.size() - 5]);

    const Result a = run(write("a.qzm", asc));
    const Result b = run(write("RUN.QZM", qzm));
    const Result c = run(write("run.Pex", pex));
    for (const Result* r : {&a, &b, &c}) {
        ASSERT_EQ(r->code, SVX_OK) << r->text;
        ASSERT_EQ(r->n, 121);
    }
    for (int i = 0; i < a.n; ++i) {
        EXPECT_EQ(Real(b.f[i]).value(), Real(a.f[i]).value());
        EXPECT_NEAR(b.g1[i], a.g1[i], 1e-10L);
        EXPECT_NEAR(c.g1[i], a.g1[i], 1e-10L);
        EXPECT_NEAR(b.g2[i], a.g2[i], 1e-10L);
        EXPECT_NEAR(c.g2[i], a.g2[i], 1e-10L);
    }
    // A plain C caller gets the same count.
    int16_t n = 0;
    // Starts at 0 so that the nonzero check below shows the C caller stored something.
    unsigned exponent = 0;
    EXPECT_EQ(bswFromC(dir.file("run.Pex").c_str(), &n, &exponent), SVX_OK);
    EXPECT_EQ(n, 121);
    EXPECT_NE(exponent, 0u);
}

TEST_F(Bsw, FilesItCannotUseGiveNoPointsAndAnError)
{
    struct Case {
        const char* what;
        // Deferred, so each file is written only when the loop reaches its case.
        std::function<std::string()> make;
        int code;
    };
    const long double x = std::log(1.0e5L);
    const std::vector<Case> cases = {
        {"missing file", [&] { return dir.file("none.qzm"); }, SVX_ERR_FILE_OPEN},
        {"empty file", [&] { return write("empty.qzm", {}); }, SVX_ERR_FILE_READ},
        {"ends inside a record",
         [&] {
             svxtest::writeBytes(dir.file("cut.qzm"), std::vector<std::uint8_t>(13, 0x81));
             return dir.file("cut.qzm");
         },
         SVX_ERR_FILE_READ},
        {"raw-data file",
         [&] {
             // The record itself is usable; the extension alone has to cause the refusal, with an
             // argument error instead of a read error.
             return write("run.qzc", {{x, 1}});
         },
         SVX_ERR_ARGUMENT},
        {"no positive value",
         [&] {
             // -1 is clipped to 0 and the other value is 0, so there is no weight to normalise by.
             return write("neg.qzm", {{x, -1}, {x + 1, 0}});
         },
         SVX_ERR_FILE_READ},
        {"lg M in place of ln M",
         [&] {
             // -2 is a plausible lg M but lies below the range [0, MaxLnM] for ln M; one such
             // record is enough to reject the file, although 5 would be accepted.
             return write("neg.pex", {{-2, 1}, {5, 1}});
         },
         SVX_ERR_FILE_READ},
        {"more than 5000 records",
         [&] {
             return write("big.qzm", Curve(5001, {x, 1}));
         },
         SVX_ERR_CAPACITY},
        {"unknown material key",
         [&] {
             material("m1.shr", "TAU = 1\r\n");
             return write("m1.qzm", {{x, 1}});
         },
         SVX_ERR_FILE_READ},
        {"BETA beyond 3",
         [&] {
             material("m2.shr", "BETA = 4\r\n");
             return write("m2.pex", {{x, 1}});
         },
         SVX_ERR_FILE_READ},
    };
    for (const Case& c : cases) {
        (*F)[1] = 7;
        (*G1)[1] = 7;
        const std::string path = c.make();
        const Result r = run(path);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.text;
        EXPECT_EQ(r.n, 0) << c.what;
        EXPECT_NE(r.text.find("BSW: "), std::string::npos) << c.what;
        // The 7 stored before the call must survive, which shows that a failing call leaves the
        // first output elements untouched.
        EXPECT_EQ((*F)[1].value(), 7) << c.what;
        EXPECT_EQ((*G1)[1].value(), 7) << c.what;
    }
    // A good call afterwards clears the status.
    EXPECT_EQ(run(write("fine.qzm", {{x, 1}})).code, SVX_OK);

    // Missing arguments.
    int16_t n = 5;
    // One pointer can serve for all three outputs, as none of the calls below may get as far as
    // writing points.
    PMess f = &(*F)[1];
    BSW(nullptr, &n, &f, &f, &f);
    EXPECT_EQ(SHEAR_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(n, 0);
    // fine.qzm exists and was just accepted, so the null output pointer is the only reason left
    // for the error.
    BSW(dir.file("fine.qzm").c_str(), &n, &f, nullptr, &f);
    EXPECT_EQ(SHEAR_LASTERROR(), SVX_ERR_ARGUMENT);
    // Without a count to write to, the failure can be seen only through the status.
    BSW(dir.file("fine.qzm").c_str(), nullptr, &f, &f, &f);
    EXPECT_EQ(SHEAR_LASTERROR(), SVX_ERR_ARGUMENT);
}

}  // namespace

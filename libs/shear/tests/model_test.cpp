// The pieces of the double-reptation model below the C export.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

#include "libs/shear/shearmodel.h"
#include "tests/support/testsupport.h"
#include "types/svxstatus.h"

using namespace svx::shear;

namespace {

// Keeps the pairs in the order given, duplicates included, so the tests can pass unsorted and
// repeated masses. Both numbers go through Real, which is why ln M is later compared with a
// tolerance made for Real.
std::vector<MMD> records(const std::vector<std::pair<long double, long double>>& xy)
{
    std::vector<MMD> out;
    for (const auto& [x, y] : xy) out.push_back(MMD{Real(x), Real(y)});
    return out;
}

// Gives SVX_OK when f returns normally. An exception that is not a LibError is not caught here and
// fails the calling test.
int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const svx::LibError& e) {
        return e.code();
    }
    return SVX_OK;
}

}  // namespace

TEST(ShearComponents, WeightsAreValueTimesLnMIntervalInAnyRecordOrder)
{
    // ln M 10, 11, 13 with values 1, 2, 4: intervals 0.5, 1.5, 1.0.
    const auto c = componentsFromRecords(records({{13, 4}, {10, 1}, {11, 2}}));
    ASSERT_EQ(c.size(), 3u);
    // An end record owns half the gap to its one neighbour, an inner record half of both gaps: (11
    // - 10) / 2, (13 - 10) / 2 and (13 - 11) / 2. The total is 0.5 + 3 + 4 = 7.5, and the weights
    // are normalized by it.
    const long double total = 1 * 0.5L + 2 * 1.5L + 4 * 1.0L;
    // The records went in as 13, 10, 11, so the indices below also check that the components come
    // out by rising ln M.
    EXPECT_NEAR_REAL(c[0].lnM, 10, 4);
    EXPECT_NEAR_REAL(c[1].lnM, 11, 4);
    EXPECT_NEAR_REAL(c[2].lnM, 13, 4);
    EXPECT_NEAR_REL(c[0].w, 0.5L / total, 1e-15L);
    EXPECT_NEAR_REL(c[1].w, 3.0L / total, 1e-15L);
    EXPECT_NEAR_REL(c[2].w, 4.0L / total, 1e-15L);
}

TEST(ShearComponents, NegativeValuesCountAsZeroAndZeroWeightsAreDropped)
{
    // The intervals must be taken over all four records before the empty ones are dropped.
    // Dropping first would leave 11 and 13 with an interval of 1 each and weights of one half
    // instead of 2/3 and 1/3.
    const auto c = componentsFromRecords(records({{10, -3}, {11, 2}, {12, 0}, {13, 2}}));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR_REAL(c[0].lnM, 11, 4);
    EXPECT_NEAR_REAL(c[1].lnM, 13, 4);
    // Intervals 1.0 and 0.5.
    EXPECT_NEAR_REL(c[0].w, 2.0L / 3.0L, 1e-15L);
    EXPECT_NEAR_REL(c[1].w, 1.0L / 3.0L, 1e-15L);
}

TEST(ShearComponents, OneMassTakesTheWholeWeight)
{
    // With a single mass every interval is 0 wide, so value times interval would give no weight at
    // all. The number of components is left open for the repeated mass; only their sum and place
    // are checked.
    for (const auto& recs : {records({{11.5, 0.7}}), records({{11.5, 0.7}, {11.5, 0.1}})}) {
        const auto c = componentsFromRecords(recs);
        const long double sum =
            std::accumulate(c.begin(), c.end(), 0.0L, [](long double s, const Component& k) { return s + k.w; });
        EXPECT_NEAR_REL(sum, 1.0L, 1e-15L);
        for (const Component& k : c) EXPECT_NEAR_REAL(k.lnM, 11.5, 4);
    }
}

TEST(ShearComponents, UnusableRecordsAreReadErrors)
{
    const std::vector<std::vector<MMD>> bad = {
        {},                             // no record
        records({{10, -1}, {11, 0}}),   // nothing positive
        records({{-0.5, 1}, {11, 1}}),  // not a logarithm of a mass
        records({{10, 1}, {70, 1}}),    // M far beyond any polymer
    };
    // The empty list must throw as well, instead of giving an empty set of components.
    for (const auto& r : bad) EXPECT_EQ(codeOf([&] { componentsFromRecords(r); }), SVX_ERR_FILE_READ);
}

TEST(ShearCondense, KeepsWeightAndMeanLnMAndTheBinCount)
{
    std::vector<Component> c;
    // The weights cycle through 1 to 7, so a bin that took the plain mean of ln M instead of the
    // weighted one would miss the first moment below. They do not sum to 1 either: condense has to
    // keep the sum, not normalize it.
    for (int i = 0; i < 1000; ++i) c.push_back({9.0L + i * 0.007L, 1.0L + (i % 7)});
    const long double w = std::accumulate(c.begin(), c.end(), 0.0L, [](long double s, auto& k) { return s + k.w; });
    const long double m =
        std::accumulate(c.begin(), c.end(), 0.0L, [](long double s, auto& k) { return s + k.w * k.lnM; });
    const auto d = condense(c, 200);
    EXPECT_EQ(d.size(), 200u);
    const long double dw = std::accumulate(d.begin(), d.end(), 0.0L, [](long double s, auto& k) { return s + k.w; });
    const long double dm =
        std::accumulate(d.begin(), d.end(), 0.0L, [](long double s, auto& k) { return s + k.w * k.lnM; });
    EXPECT_NEAR_REL(dw, w, 1e-15L);
    EXPECT_NEAR_REL(dm, m, 1e-15L);
    // Strictly rising means that no two bins fall on the same ln M and that the order of the input
    // survives.
    for (std::size_t k = 1; k < d.size(); ++k) EXPECT_LT(d[k - 1].lnM, d[k].lnM);
    // Few components stay as they are.
    EXPECT_EQ(condense(d, 200).size(), 200u);
    EXPECT_EQ(condense(std::vector<Component>(c.begin(), c.begin() + 5), 200).size(), 5u);
}

TEST(ShearModes, DoubleReptationPairsAndSimpleMixing)
{
    // The first part relies on the default beta of 2; beta is set explicitly only further down.
    Material m;
    const std::vector<Component> c = {{std::log(50000.0L), 0.3L}, {std::log(400000.0L), 0.7L}};
    const long double t1 = m.taue * std::pow(50000.0L / m.me, 3.4L);
    const long double t2 = m.taue * std::pow(400000.0L / m.me, 3.4L);
    EXPECT_NEAR_REL(relaxationTime(c[0].lnM, m), t1, 1e-15L);

    // beta = 2: the pairs (2,2), (1,2) with (2,1), and (1,1), by falling tau.
    const auto modes = relaxationModes(c, m);
    ASSERT_EQ(modes.size(), 3u);
    // The rate of a pair is the mean of its two rates, so its time is the harmonic mean of t1 and
    // t2. Here t2 / t1 = 8^3.4, about 1176, which puts t12 just below 2 t1: the faster component
    // governs the mixed pair.
    const long double t12 = 2 * t1 * t2 / (t1 + t2);
    // The squares 0.7^2 and 0.3^2 for the equal pairs, and 2 * 0.3 * 0.7 for the mixed pair, whose
    // two orders must have been merged into one mode.
    const long double g[3] = {0.49L, 0.42L, 0.09L};
    const long double t[3] = {t2, t12, t1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR_REL(modes[k].g, g[k], 1e-15L);
        EXPECT_NEAR_REL(modes[k].tau, t[k], 1e-15L);
    }
    // The terminal time of the pairs.
    const long double s1 = 0.09L * t1 + 0.42L * t12 + 0.49L * t2;
    // The terminal time is the sum of g tau^2 over the sum of g tau, so the slow modes dominate
    // it.
    const long double s2 = 0.09L * t1 * t1 + 0.42L * t12 * t12 + 0.49L * t2 * t2;
    EXPECT_NEAR_REL(terminalTime(modes), s2 / s1, 1e-14L);

    m.beta = 1;
    const auto single = relaxationModes(c, m);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_NEAR_REL(single[0].tau, t2, 1e-15L);
    EXPECT_NEAR_REL(single[0].g, 0.7L, 1e-15L);
    EXPECT_NEAR_REL(single[1].tau, t1, 1e-15L);

    m.beta = 3;
    const auto triple = relaxationModes(c, m);
    // The tuples with two of the first and one of the second component: rate
    // (2/t1 + 1/t2) / 3, weight 3 * 0.3^2 * 0.7.
    const long double t112 = 3.0L / (2 / t1 + 1 / t2);
    // Summed over all modes close to t112, because adding three rates in another order can change
    // the last bits and leave equal tuples as separate modes. The expected weight is 0.189, and
    // all weights together give (0.3 + 0.7)^3 = 1.
    long double g112 = 0, all = 0;
    for (const Mode& k : triple) {
        all += k.g;
        if (svxtest::near_rel(k.tau, t112, 1e-15L)) g112 += k.g;
    }
    EXPECT_NEAR_REL(g112, 3 * 0.3L * 0.3L * 0.7L, 1e-15L);
    EXPECT_NEAR_REL(all, 1.0L, 1e-15L);
    EXPECT_NEAR_REL(triple.front().tau, t2, 1e-15L);
    EXPECT_NEAR_REL(triple.back().tau, t1, 1e-15L);
}

TEST(ShearModes, OneMaxwellModeInClosedForm)
{
    const std::vector<Mode> one = {{1.0L, 0.25L}};
    // The frequencies lie on both sides of omega tau = 1. At lg omega = 0, omega tau is 0.25, so
    // the storage part is 1/17 and the loss part 4/17.
    for (long double lg : {-3.0L, -0.60206L, 0.0L, 2.5L}) {
        const long double wt = std::pow(10.0L, lg) * 0.25L;
        const Point p = moduliAt(one, lg);
        EXPECT_NEAR_REL(p.storage, wt * wt / (1 + wt * wt), 1e-15L);
        EXPECT_NEAR_REL(p.loss, wt / (1 + wt * wt), 1e-15L);
    }
}

TEST(ShearMaterial, LinesOfTheMaterialFile)
{
    const Material d;
    // Covers both comment signs, a blank line, a trailing carriage return, keys in mixed case and
    // a value given without the equals sign.
    const Material m = parseMaterial({"; polystyrene, other temperature", "", "  # comment", "taue = 2.5E-5\r",
                                      "GN0 230000", "Me=15000", "BETA = 1"},
                                     "x.shr");
    EXPECT_NEAR_REL(m.taue, 2.5e-5L, 1e-15L);
    EXPECT_NEAR_REL(m.gn0, 230000.0L, 1e-15L);
    EXPECT_NEAR_REL(m.me, 15000.0L, 1e-15L);
    EXPECT_EQ(m.beta, 1);
    const Material e = parseMaterial({}, "x.shr");
    // Exact comparison is right here: with no lines the defaults must come through untouched.
    EXPECT_EQ(e.gn0, d.gn0);
    EXPECT_EQ(e.me, d.me);
    EXPECT_EQ(e.taue, d.taue);
    EXPECT_EQ(e.beta, 2);

    const std::vector<std::vector<std::string>> bad = {
        {"TAU = 1E-4"},              // unknown key
        {"ME = 13000", "me 14000"},  // given twice
        {"GN0 = lots"},              // not a number
        {"GN0 ="},                   // no value
        {"TAUE = -1E-4"},            // not positive
        {"ME = 0"},                  // not positive
        {"BETA = 2.5"},              // not a whole number
        {"BETA = 4"},                // beyond what is expanded
    };
    for (const auto& lines : bad) {
        try {
            parseMaterial(lines, "x.shr");
            ADD_FAILURE() << lines.back();
        } catch (const svx::LibError& e) {
            EXPECT_EQ(e.code(), SVX_ERR_FILE_READ);
            // The message has to name the file and the line, not just carry the code.
            EXPECT_NE(std::string(e.what()).find("x.shr, line"), std::string::npos) << e.what();
        }
    }
}

TEST(ShearModes, TerminalSlopesInTheLimitEvenForAVeryBroadSample)
{
    // Log-normal weights with Mw/Mn = 6: lg G' and lg G'' rise with slopes 2
    // and 1 far below 1/tau_0, whatever the spread of the modes.
    std::vector<MMD> recs;
    // For log-normal weights ln Mw = mu + s2 / 2 and ln(Mw/Mn) = s2, so this mu gives Mw = 200000.
    // The 301 records span five standard deviations on each side, s / 30 apart.
    const long double s2 = std::log(6.0L), mu = std::log(200000.0L) - s2 / 2, s = std::sqrt(s2);
    for (int i = 0; i < 301; ++i) {
        const long double x = mu - 5 * s + 10 * s * i / 300;
        recs.push_back(MMD{Real(x), Real(std::exp(-(x - mu) * (x - mu) / (2 * s2)))});
    }
    const Material m;
    const auto modes = relaxationModes(condense(componentsFromRecords(recs), componentLimit(m.beta)), m);
    // Six decades below 1 / tau_0, omega tau is tiny even for modes much slower than tau_0, so the
    // slopes have reached their limits.
    const long double lg = -std::log10(terminalTime(modes)) - 6;
    // Over 0.1 decade the storage part should grow by 10^0.2, about 1.585, and the loss part by
    // 10^0.1, about 1.259.
    const Point a = moduliAt(modes, lg), b = moduliAt(modes, lg + 0.1L);
    EXPECT_NEAR(std::log10(b.storage / a.storage) / 0.1L, 2.0L, 1e-3L);
    EXPECT_NEAR(std::log10(b.loss / a.loss) / 0.1L, 1.0L, 1e-3L);
    // G'' / omega tends to the zero-shear viscosity sum g tau (in G_N0 s).
    long double eta = 0;
    for (const Mode& k : modes) eta += k.g * k.tau;
    EXPECT_NEAR_REL(a.loss / std::pow(10.0L, lg), eta, 1e-5L);
}

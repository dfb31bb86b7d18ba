// BSW's result against a copy of the computation as it was written before
// the sums over the modes were taken in double: the modes from the expansion
// of every beta-tuple, sorted and merged, every grid point and every point of
// the crossover scan summed in long double, the logarithms rounded to Real.
// On random distributions and materials the results agree bit for bit, and
// so do the modes and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "libs/shear/shearmodel.h"
#include "types/svxstatus.h"

using namespace svx::shear;

namespace {

namespace former {

std::vector<Mode> relaxationModes(const std::vector<Component>& components, const Material& material)
{
    std::vector<long double> rate(components.size());
    for (std::size_t i = 0; i < components.size(); ++i) {
        const long double tau = relaxationTime(components[i].lnM, material);
        if (!std::isfinite(tau) || !(tau > 0)) throw svx::RealRangeError(tau);
        rate[i] = 1.0L / (tau * material.beta);
    }
    std::vector<Mode> partial{{1.0L, 0.0L}};
    for (int f = 0; f < material.beta; ++f) {
        std::vector<Mode> next;
        next.reserve(partial.size() * components.size());
        for (const Mode& m : partial)
            for (std::size_t i = 0; i < components.size(); ++i)
                next.push_back({m.g * components[i].w, m.tau + rate[i]});
        partial = std::move(next);
    }
    std::sort(partial.begin(), partial.end(), [](const Mode& a, const Mode& b) { return a.tau < b.tau; });
    std::vector<Mode> modes;
    for (const Mode& m : partial) {
        if (!modes.empty() && modes.back().tau == m.tau)
            modes.back().g += m.g;
        else
            modes.push_back(m);
    }
    for (Mode& m : modes) m.tau = 1.0L / m.tau;
    return modes;
}

Point moduliAt(const std::vector<Mode>& modes, long double lgOmega)
{
    const long double omega = std::pow(10.0L, lgOmega);
    long double storage = 0, loss = 0;
    for (const Mode& m : modes) {
        const long double wt = omega * m.tau;
        const long double d = 1.0L + wt * wt;
        storage += m.g * wt * wt / d;
        loss += m.g * wt / d;
    }
    return {lgOmega, storage, loss};
}

long double crossover(const std::vector<Mode>& modes, long double from)
{
    long double shortest = modes.front().tau;
    for (const Mode& m : modes) shortest = std::min(shortest, m.tau);
    const long double to = -std::log10(shortest) + GridStep;
    Point prev = former::moduliAt(modes, from);
    if (prev.storage >= prev.loss) return from;
    for (int k = 1;; ++k) {
        const long double lg = from + GridStep * k;
        const Point p = former::moduliAt(modes, lg);
        if (p.storage >= p.loss) {
            const long double d0 = prev.loss - prev.storage, d1 = p.loss - p.storage;
            return prev.lgOmega + GridStep * d0 / (d0 - d1);
        }
        if (lg > to) return lg;
        prev = p;
    }
}

// complexModuli() and the rounding of BSW's export.
std::vector<ReducedPoint> reducedModuli(const std::vector<Component>& components, const Material& material)
{
    const std::vector<Mode> modes =
        former::relaxationModes(condense(components, componentLimit(material.beta)), material);
    long double s1 = 0, s2 = 0;
    for (const Mode& m : modes) {
        s1 += m.g * m.tau;
        s2 += m.g * m.tau * m.tau;
    }
    const long double tau0 = s2 / s1;
    if (!std::isfinite(tau0) || !(tau0 > 0)) throw svx::RealRangeError(tau0);
    long double first = std::floor(-std::log10(tau0)) - DecadesBelowTerminal;
    const long double lx = former::crossover(modes, first);
    if (lx > first + GridStep * (GridPoints - 1) - 1) first = std::ceil(lx) + 1 - GridStep * (GridPoints - 1);
    std::vector<Point> points;
    for (int i = 0; i < GridPoints; ++i) {
        const Point p = former::moduliAt(modes, first + GridStep * i);
        if (!(p.storage > 0) || !(p.loss > 0)) throw svx::RealRangeError(p.storage > 0 ? p.loss : p.storage);
        points.push_back(p);
    }
    std::vector<ReducedPoint> out;
    for (const Point& p : points)
        out.push_back({Real(p.lgOmega), Real(std::log10(p.storage)), Real(std::log10(p.loss))});
    return out;
}

}  // namespace former

struct Outcome {
    int code = SVX_OK;
    std::string text;
    bool operator==(const Outcome& o) const { return code == o.code && text == o.text; }
};

Outcome outcomeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const svx::LibError& e) {
        return {e.code(), e.what()};
    } catch (const svx::RealRangeError& e) {
        return {SVX_ERR_REAL_RANGE, e.what()};
    }
    return {};
}

// One to three peaks of random place, width and number of points, now and
// then with repeated molar masses (pairs of equal rates).
std::vector<MMD> randomRecords(std::mt19937_64& rng, long double broadest)
{
    std::uniform_real_distribution<long double> u(0, 1);
    std::vector<MMD> recs;
    const int peaks = 1 + int(rng() % 3);
    const int points = 3 + int(rng() % 700);
    for (int p = 0; p < peaks; ++p) {
        const long double mu = 8 + 7 * u(rng), s = 0.02L + broadest * u(rng);
        for (int i = 0; i < points; ++i) {
            const long double x = mu - 4 * s + 8 * s * i / (points - 1);
            recs.push_back(MMD{Real(x), Real(std::exp(-(x - mu) * (x - mu) / (2 * s * s)) * (1 + u(rng)))});
        }
    }
    if (rng() % 6 == 0) recs.push_back(recs[rng() % recs.size()]);
    if (rng() % 6 == 0) recs.push_back(recs[rng() % recs.size()]);
    return recs;
}

Material randomMaterial(std::mt19937_64& rng, int beta)
{
    std::uniform_real_distribution<long double> u(0, 1);
    Material m;
    m.beta = beta;
    m.me = 2000 + 20000 * u(rng);
    m.taue = std::pow(10.0L, -6 + 4 * u(rng));
    // Now and then times beyond the range of double (the long double way
    // alone) or of long double (a failure).
    if (rng() % 12 == 0) m.taue = 1e3000L;
    if (rng() % 12 == 0) m.taue = 1e4930L;
    return m;
}

bool sameModes(const std::vector<Mode>& a, const std::vector<Mode>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].g == b[i].g && a[i].tau == b[i].tau)) return false;
    return true;
}

}  // namespace

TEST(ShearFormer, ResultIsTheFormerOneBitForBit)
{
    std::mt19937_64 rng(1791);
    int shifted = 0, failed = 0;
    const int cases = 90;
    for (int c = 0; c < cases; ++c) {
        const int beta = c % 5 == 0 ? 1 : c % 5 == 1 ? 3 : 2;
        const std::vector<MMD> recs = randomRecords(rng, c % 2 ? 1.5L : 0.4L);
        const Material m = randomMaterial(rng, beta);
        const std::vector<Component> comps = componentsFromRecords(recs);
        std::vector<ReducedPoint> ours, theirs;
        const Outcome o = outcomeOf([&] { ours = reducedModuli(comps, m); });
        const Outcome f = outcomeOf([&] { theirs = former::reducedModuli(comps, m); });
        ASSERT_EQ(o, f) << c << ": " << o.text << " / " << f.text;
        failed += o.code != SVX_OK;
        ASSERT_EQ(ours.size(), theirs.size()) << c;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_TRUE(ours[i].lgOmega.identical(theirs[i].lgOmega)) << c << " point " << i;
            ASSERT_TRUE(ours[i].storage.identical(theirs[i].storage)) << c << " point " << i;
            ASSERT_TRUE(ours[i].loss.identical(theirs[i].loss)) << c << " point " << i;
        }
        if (!ours.empty()) {
            const std::vector<Mode> modes = relaxationModes(condense(comps, componentLimit(beta)), m);
            const long double first = std::floor(-std::log10(terminalTime(modes))) - DecadesBelowTerminal;
            shifted += ours.front().lgOmega.value() != Real(first).value();
        }
    }
    // Grids on both sides of the shift were met, and failures.
    EXPECT_GT(shifted, 0);
    EXPECT_LT(shifted + failed, cases);
    EXPECT_GT(failed, 0);
}

TEST(ShearFormer, ModesAreTheFormerOnesBitForBit)
{
    // Double reptation takes the pairs alone unless two pairs share a rate:
    // components of one molar mass (equal rates) and evenly spaced rates
    // (r_a + r_d = r_b + r_c) make such pairs.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<long double> u(0, 1);
    for (int c = 0; c < 60; ++c) {
        const int beta = 1 + c % 3;
        std::vector<Component> comps;
        const int n = 1 + int(rng() % (beta == 3 ? 30 : 150));
        for (int i = 0; i < n; ++i) comps.push_back({10 + 5 * u(rng), u(rng) + 0.01L});
        if (c % 4 == 1) comps.push_back(comps[rng() % comps.size()]);
        if (c % 4 == 2)
            for (int i = 0; i < 4; ++i) comps.push_back({std::log(13300.0L) + std::log(2.0L) * i / 3.4L, 0.1L});
        const Material m = randomMaterial(rng, beta);
        std::vector<Mode> ours, theirs;
        const Outcome o = outcomeOf([&] { ours = relaxationModes(comps, m); });
        const Outcome f = outcomeOf([&] { theirs = former::relaxationModes(comps, m); });
        ASSERT_EQ(o, f) << c;
        ASSERT_TRUE(sameModes(ours, theirs)) << c << ": " << ours.size() << " / " << theirs.size();
    }
}

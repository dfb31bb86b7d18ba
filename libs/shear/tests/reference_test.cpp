// The grid of complexModuli against the grid made the direct way (the
// crossover scan and every grid point each computed on their own) on random
// distributions and materials: the same points, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "libs/shear/shearmodel.h"

using namespace svx::shear;

namespace {

long double directCrossover(const std::vector<Mode>& modes, long double from)
{
    long double shortest = modes.front().tau;
    for (const Mode& m : modes) shortest = std::min(shortest, m.tau);
    // Above the rate of the fastest mode every mode has omega tau > 1 and stores more than it
    // loses, so a crossing is found by then; the bound only keeps the scan finite.
    const long double to = -std::log10(shortest) + GridStep;
    Point prev = moduliAt(modes, from);
    if (prev.storage >= prev.loss) return from;
    for (int k = 1;; ++k) {
        const long double lg = from + GridStep * k;
        const Point p = moduliAt(modes, lg);
        if (p.storage >= p.loss) {
            // Linear interpolation of loss minus storage between the two points. d0 is positive
            // and d1 is not, so the divisor cannot be 0; d0 = 0.03 and d1 = -0.01 put the crossing
            // at 3/4 of the step.
            const long double d0 = prev.loss - prev.storage, d1 = p.loss - p.storage;
            return prev.lgOmega + GridStep * d0 / (d0 - d1);
        }
        if (lg > to) return lg;
        prev = p;
    }
}

std::vector<Point> directGrid(const std::vector<Component>& components, const Material& material)
{
    const std::vector<Mode> modes = relaxationModes(condense(components, componentLimit(material.beta)), material);
    long double first = std::floor(-std::log10(terminalTime(modes))) - DecadesBelowTerminal;
    const long double lx = directCrossover(modes, first);
    // When the crossover comes within a decade of the grid's end or lies beyond it, the grid moves
    // up so that its last point is ceil(lx) + 1. With lx = 3.2 the grid ends at 5.
    if (lx > first + GridStep * (GridPoints - 1) - 1) first = std::ceil(lx) + 1 - GridStep * (GridPoints - 1);
    std::vector<Point> out;
    // Each abscissa is a product, not a running sum, whose rounding errors would pile up and break
    // the comparison bit for bit.
    for (int i = 0; i < GridPoints; ++i) out.push_back(moduliAt(modes, first + GridStep * i));
    return out;
}

// An x87 long double holds its value in 10 bytes; the rest of its storage is padding with no
// defined content and must stay out of the comparison.
bool same(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(ShearReference, GridIsTheDirectOneBitForBit)
{
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<long double> u(0, 1);
    int shifted = 0;
    for (int c = 0; c < 24; ++c) {
        // One to three peaks of random width and place: narrow ones keep the
        // crossover on the first grid, broad or bimodal ones shift the grid.
        std::vector<MMD> recs;
        const int peaks = 1 + int(rng() % 3);
        const int points = 20 + int(rng() % 400);
        for (int p = 0; p < peaks; ++p) {
            const long double mu = 8 + 7 * u(rng), s = 0.05L + 1.2L * u(rng);
            for (int i = 0; i < points; ++i) {
                const long double x = mu - 4 * s + 8 * s * i / (points - 1);
                // The random factor between 1 and 2 roughens the peaks.
                recs.push_back(MMD{Real(x), Real(std::exp(-(x - mu) * (x - mu) / (2 * s * s)) * (1 + u(rng)))});
            }
        }
        Material m;
        m.beta = 1 + int(c % 3);
        m.me = 2000 + 20000 * u(rng);
        m.taue = std::pow(10.0L, -6 + 4 * u(rng));
        const std::vector<Component> comps = componentsFromRecords(recs);
        const std::vector<Point> ours = complexModuli(comps, m), direct = directGrid(comps, m);
        ASSERT_EQ(ours.size(), direct.size());
        const std::vector<Mode> modes = relaxationModes(condense(comps, componentLimit(m.beta)), m);
        // The start of the grid before any shift, made again here only to count the cases in which
        // the grid moved.
        const long double first = std::floor(-std::log10(terminalTime(modes))) - DecadesBelowTerminal;
        shifted += direct.front().lgOmega != first;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_TRUE(same(ours[i].lgOmega, direct[i].lgOmega)) << c << " point " << i;
            ASSERT_TRUE(same(ours[i].storage, direct[i].storage)) << c << " point " << i;
            ASSERT_TRUE(same(ours[i].loss, direct[i].loss)) << c << " point " << i;
        }
        // Starts the scan off the whole decade that complexModuli would use, so firstCrossover is
        // also checked from another origin.
        const long double from = first + 0.37L;
        EXPECT_TRUE(same(firstCrossover(modes, from), directCrossover(modes, from))) << c;
    }
    // Both kinds of grid were met.
    EXPECT_GT(shifted, 0);
    // The 24 is the number of cases in the loop above and has to change with it.
    EXPECT_LT(shifted, 24);
}

}  // namespace

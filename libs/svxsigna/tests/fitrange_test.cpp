// The fit range of the light-scattering distribution on curves whose molar
// mass is a known line ln M = a + b v: narrow samples whose two maxima fall
// on one point or on neighbours, and points without a molar mass (a
// concentration or light-scattering value not above 0) inside and outside
// the range.  The fitted line must be the known one and the averages the
// plain sums over that line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "files/core/evfile.h"
#include "files/core/lallsfile.h"
#include "libs/svxsigna/svxsigna.h"
#include "tests/support/testsupport.h"

namespace {

constexpr long double kA = 25.0L, kB = -1.2L;  // ln M = a + b v
constexpr long double kCentre = 11.8L;
constexpr long kPoints = 80;

long double volume(long i) { return 10.0L + 0.05L * static_cast<long double>(i); }  // i = 0..79

struct Case {
    const char* name;
    long double width;  // of the concentration peak exp(-((v - c)/width)^2)
    std::function<void(std::vector<EV>&, std::vector<Lalls>&)> edit;
    bool widened;
    int skipped;
};

TEST(LightScatteringFitRange, NarrowPeaksAndPointsWithoutMolarMass)
{
    const std::vector<Case> cases = {
        {"maxima four points apart", 0.5L, {}, false, 0},
        // D = E M peaks at c + b width^2 / 2: on the same point as E, or on
        // its neighbour.
        {"maxima on one point", 0.12L, {}, true, 0},
        {"maxima on neighbouring points", 0.289L, {}, true, 0},
        {"a zero far outside the fit range", 0.5L, [](std::vector<EV>& ev, std::vector<Lalls>&) { ev[5].y = 0; }, false,
         0},
        {"a zero and a negative value inside the fit range", 0.8L,
         [](std::vector<EV>& ev, std::vector<Lalls>& ls) {
             ev[31].y = 0;
             ls[33].y = -ls[33].y.value();
         },
         false, 2},
        {"a zero inside the range of a narrow sample", 0.15L,
         [](std::vector<EV>& ev, std::vector<Lalls>&) { ev[37].y = 0; }, true, 1},
    };
    svxtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EV> ev;
        std::vector<Lalls> ls;
        for (long i = 0; i < kPoints; ++i) {
            const long double v = volume(i);
            const long double e = std::exp(-std::pow((v - kCentre) / c.width, 2)) + 1e-3L;
            ev.push_back(EV{Real(v), Real(e)});
            ls.push_back(Lalls{Real(v), Real(e * std::exp(kA + kB * v))});
        }
        if (c.edit) c.edit(ev, ls);
        const std::string stem = dir.file("run");
        elvano::files::writeEvFile(stem + ".qzx", std::span<const EV>(ev));
        elvano::files::writeLallsFile(stem + ".qzy", std::span<const Lalls>(ls));

        Real mn, mw, mz, unused = 0, vA = 10.5L, vB = 13.0L;
        MWD_BERECHNEN(&mn, &mw, &mz, &vA, &vB, &unused, (stem + ".qzy").c_str());
        ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
        Real from, to;
        int16_t points = 0, widened = -1, skipped = -1;
        MWD_FITRANGE(&from, &to, &points, &widened, &skipped, (stem + ".qzy").c_str());
        ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
        EXPECT_EQ(widened != 0, c.widened);
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_GE(points, c.widened ? 3 : 2);
        EXPECT_LE(from.value(), to.value());
        if (c.widened) {
            // Around both maxima: the concentration maximum lies inside.
            EXPECT_LE(from.value(), kCentre + 1e-9L);
            EXPECT_GE(to.value(), kCentre - 1e-9L);
        }

        // The fitted line is the known one.
        std::ifstream pka(stem + ".pka");
        long double slope = 0, intercept = 0;
        ASSERT_TRUE(pka >> slope >> intercept);
        // (the intercept lies far from the data: compare the line at the peak)
        EXPECT_NEAR(slope, kB, 1e-6L);
        EXPECT_NEAR(slope * kCentre + intercept, kA + kB * kCentre, 1e-8L);

        // The averages are the plain sums of w = E M dv / |dM| over the line.
        long double s0 = 0, sm1 = 0, s1 = 0, s2 = 0;
        for (long i = 1; i < kPoints; ++i) {
            const long double v = ev[static_cast<std::size_t>(i)].x.value();
            if (v < vA.value() || v > vB.value()) continue;
            const long double m = std::exp(kA + kB * v), mPrev = std::exp(kA + kB * volume(i - 1));
            const long double w = ev[static_cast<std::size_t>(i)].y.value() * m * 0.05L / std::fabs(m - mPrev);
            s0 += w, sm1 += w / m, s1 += w * m, s2 += w * m * m;
        }
        EXPECT_NEAR_REL(mn.value(), s0 / sm1, 1e-6L);
        EXPECT_NEAR_REL(mw.value(), s1 / s0, 1e-6L);
        EXPECT_NEAR_REL(mz.value(), s2 / s1, 1e-6L);
    }
}

}  // namespace

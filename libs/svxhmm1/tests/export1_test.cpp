// DESMEAR_SAMPLE of SVXHMM1, the second build, through its C entry point:
// the differences from SVXHMM that a caller can see.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "libs/svxhmm/tests/hmm_fixture.h"
#include "libs/svxhmm1/svxhmm1.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {
constexpr long double kD = 25, kK = 0.5, kSigma = 0.27L;

struct SampleRun {
    svxtest::TempDir dir;
    std::unique_ptr<Mess> v = std::make_unique<Mess>(), ev = std::make_unique<Mess>(), grev = std::make_unique<Mess>();
    PMess pv = v->first(), pev = ev->first(), pgrev = grev->first();
    Integer n = -1;
    void call(const hmmtest::Trace& t)
    {
        const std::string in = hmmtest::writeSample(dir.path().string(), "sample", t, /*withQzw=*/false);
        hmmtest::writeKal(dir.file("ps.kal"), kD, kK, {12, 15, 18, 21});
        DESMEAR_SAMPLE(in.c_str(), dir.file("ps.kal").c_str(), &pv, &pev, &pgrev, &n);
    }
};
}  // namespace

TEST(SecondBuild, NeedsNoResultSummary)
{
    SampleRun r;
    r.call(hmmtest::smearedSample(200, 14.0L, 0.05L, kD, kK, kSigma));
    ASSERT_EQ(SVXHMM1_LASTERROR(), SVX_OK) << SVXHMM1_LASTERRORTEXT();
    EXPECT_EQ(r.n, 184);
    long double D = 0, K = 0, sigma = 0;
    std::string why;
    ASSERT_TRUE(hmmtest::readPka(r.dir.file("sample.pka"), D, K, sigma, why)) << why;
    EXPECT_NEAR_REL(D, kD, 1e-9L);
    EXPECT_NEAR_REL(K, kK, 1e-9L);
    // The natural-logarithm objective vanishes at the same broadening.
    EXPECT_NEAR(double(sigma), double(kSigma), 2e-3);
}

TEST(SecondBuild, NonPositiveEluogramHasNoLogarithm)
{
    // SVXHMM takes the logarithm of the absolute value; the second build
    // compares natural logarithms and cannot take one of 0.
    SampleRun r;
    auto t = hmmtest::smearedSample(200, 14.0L, 0.05L, kD, kK, kSigma);
    t.E[50] = 0;
    r.call(t);
    EXPECT_EQ(SVXHMM1_LASTERROR(), SVX_ERR_ARGUMENT) << SVXHMM1_LASTERRORTEXT();
    EXPECT_NE(std::string(SVXHMM1_LASTERRORTEXT()).find("logarithm"), std::string::npos);
    EXPECT_FALSE(fs::exists(r.dir.file("sample.pka")));
}

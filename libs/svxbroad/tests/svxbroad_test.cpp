// The band-broadening library through its exports, against closed forms: a
// sum of Gaussians spread by a Gaussian is a sum of Gaussians with the
// variances added, and the averages of an exponential calibration over
// Gaussians have closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "libs/svxbroad/svxbroad.h"

extern "C" double broadenedMomentFromC(int16_t* code);
extern "C" int16_t failingCallFromC(int* hasText);

namespace {

const double Pi = std::acos(-1.0);

struct Component {
    double area, mean, variance;
};

double gauss(double x, double mean, double variance)
{
    return std::exp(-(x - mean) * (x - mean) / (2 * variance)) / std::sqrt(2 * Pi * variance);
}

struct Grid {
    std::vector<double> v;
    Grid(double from, double to, double step)
    {
        for (int i = 0; from + i * step <= to + 1e-9; ++i) v.push_back(from + i * step);
    }
    int n() const { return static_cast<int>(v.size()); }
};

// The components spread by a constant sigma, sampled on the grid, with noise.
std::vector<double> spread(const Grid& g, const std::vector<Component>& cs, double sigma, double noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> e(0, noise > 0 ? noise : 1);
    std::vector<double> h;
    for (double x : g.v) {
        double y = 0;
        for (const Component& c : cs) y += c.area * gauss(x, c.mean, c.variance + sigma * sigma);
        h.push_back(y + (noise > 0 ? e(rng) : 0));
    }
    return h;
}

// The points where the spread trace rises above three noise deviations: the
// evaluation takes its averages between such limits, outside them there is
// only noise.
std::vector<bool> peakWindow(const Grid& g, const std::vector<Component>& cs, double sigma, double noise)
{
    const std::vector<double> clean = spread(g, cs, sigma, 0, 0);
    std::vector<bool> in(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) in[i] = clean[i] > 3 * noise;
    return in;
}

struct Moments {
    double area, mean, variance;
};

Moments moments(const Grid& g, const std::vector<double>& w, const std::vector<bool>& in)
{
    double s0 = 0, s1 = 0, s2 = 0;
    for (int i = 0; i < g.n(); ++i)
        if (in[i]) {
            s0 += w[i];
            s1 += w[i] * g.v[i];
        }
    const double mean = s1 / s0;
    for (int i = 0; i < g.n(); ++i)
        if (in[i]) s2 += w[i] * (g.v[i] - mean) * (g.v[i] - mean);
    return {s0 * (g.v[1] - g.v[0]), mean, s2 / s0};
}

Moments moments(const Grid& g, const std::vector<double>& w)
{
    return moments(g, w, std::vector<bool>(w.size(), true));
}

// rms^2 <= noise^2 (1 + 2 sqrt(2/n)): the stopping rule was met.
bool metTheNoiseLevel(double rms, double noise, int n)
{
    return rms * rms <= noise * noise * (1 + 2 * std::sqrt(2.0 / n)) * (1 + 1e-9);
}

struct Deconvolved {
    std::vector<double> w;
    int32_t iterations = -1;
    double rms = -1;
};

Deconvolved deconvolve(const Grid& g, const std::vector<double>& h, double noise, double sigma0, double slope = 0,
                       double v0 = 0)
{
    Deconvolved d;
    d.w.assign(h.size(), -7);
    BROADENING_DECONVOLUTION(g.v.data(), h.data(), g.n(), noise, sigma0, slope, v0, d.w.data(), &d.iterations, &d.rms);
    EXPECT_EQ(SVXBROAD_LASTERROR(), 0) << SVXBROAD_LASTERRORTEXT();
    return d;
}

// Spread peaks are recovered: the variance of the corrected eluogram lies
// close to the variance before spreading, where the measured one lies a
// whole sigma^2 above it; the area is kept and no weight is negative.
TEST(Deconvolution, RecoversThePeakBeforeSpreading)
{
    struct Case {
        std::vector<Component> peak;
        double sigma, noise;
    };
    const std::vector<Case> cases = {
        {{{1, 15, 0.04}}, 0.1, 1e-4},
        {{{1, 15, 0.04}}, 0.4, 1e-4},
        {{{1, 15, 0.6}}, 0.25, 1e-4},
        {{{1, 15, 1.0}}, 0.4, 1e-4},
        {{{0.7, 14, 0.1}, {0.3, 16, 0.3}}, 0.3, 1e-4},  // skewed: two components
    };
    const Grid g(5, 25, 0.05);
    for (const Case& c : cases) {
        SCOPED_TRACE("sigma " + std::to_string(c.sigma) + ", first variance " + std::to_string(c.peak[0].variance));
        const std::vector<double> h = spread(g, c.peak, c.sigma, c.noise, 3);
        const Deconvolved d = deconvolve(g, h, c.noise, c.sigma);
        const std::vector<bool> in = peakWindow(g, c.peak, c.sigma, c.noise);
        const Moments want = moments(g, spread(g, c.peak, 0, 0, 0), in), measured = moments(g, h, in),
                      got = moments(g, d.w, in);
        for (double x : d.w) ASSERT_GE(x, 0);
        EXPECT_NEAR(measured.variance - want.variance, c.sigma * c.sigma, 0.003);
        // A tenth of the spreading's variance at most is left.
        EXPECT_NEAR(got.variance, want.variance, 0.1 * c.sigma * c.sigma);
        EXPECT_NEAR(got.mean, want.mean, 0.01);
        EXPECT_NEAR(got.area, want.area, 0.005);
        EXPECT_GT(d.iterations, 0);
        EXPECT_TRUE(metTheNoiseLevel(d.rms, c.noise, g.n())) << d.rms;
    }
}

// Without a spreading the heights come back unchanged (negative ones as 0),
// and a spreading far below the point spacing spreads nothing either.
TEST(Deconvolution, NoSpreadingIsTheIdentity)
{
    const Grid g(0, 10, 0.05);
    std::vector<double> h = spread(g, {{1, 5, 0.3}}, 0, 0.01, 5);
    for (double sigma : {0.0, 1e-4}) {
        const Deconvolved d = deconvolve(g, h, 0.01, sigma);
        for (int i = 0; i < g.n(); ++i) ASSERT_NEAR(d.w[i], std::max(h[i], 0.0), 1e-11 * (1 + std::fabs(h[i])));
        EXPECT_EQ(d.iterations, 0);
    }
}

// Heavy noise with many negative heights: every weight stays non-negative
// and finite, and the iteration stops at the noise level.
TEST(Deconvolution, HeavyNoiseGivesNoNegativeWeights)
{
    const Grid g(0, 20, 0.05);
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::vector<double> h = spread(g, {{1, 10, 0.2}}, 0.3, 0.05, seed);
        int negatives = 0;
        for (double x : h) negatives += x < 0;
        ASSERT_GT(negatives, 50);
        const Deconvolved d = deconvolve(g, h, 0.05, 0.3);
        for (double x : d.w) {
            ASSERT_TRUE(std::isfinite(x));
            ASSERT_GE(x, 0);
        }
        EXPECT_TRUE(metTheNoiseLevel(d.rms, 0.05, g.n())) << d.rms;
    }
}

// A spreading that grows along the volume: the measured trace is made by
// quadrature of Tung's integral with sigma(y), and the corrected eluogram
// is compared with the peaks before spreading.
TEST(Deconvolution, SpreadingThatChangesWithTheVolume)
{
    const Grid g(5, 25, 0.05);
    const std::vector<Component> peaks = {{0.5, 12, 0.05}, {0.5, 18, 0.05}};
    auto sigmaAt = [](double y) { return 0.15 + 0.025 * (y - 15); };  // 0.075 ml at 12, 0.225 ml at 18
    std::vector<double> h;
    for (double x : g.v) {
        double s = 0;
        for (double y = 8; y <= 22; y += 0.001) {
            double w = 0;
            for (const Component& c : peaks) w += c.area * gauss(y, c.mean, c.variance);
            s += w * gauss(x, y, sigmaAt(y) * sigmaAt(y)) * 0.001;
        }
        h.push_back(s);
    }
    const Deconvolved d = deconvolve(g, h, 1e-5, 0.15, 0.025, 15);
    // Each peak on its own half of the grid.
    for (int half = 0; half < 2; ++half) {
        const int from = half == 0 ? 0 : g.n() / 2, to = half == 0 ? g.n() / 2 : g.n();
        Grid part(0, 0, 1);
        part.v.assign(g.v.begin() + from, g.v.begin() + to);
        const std::vector<double> w(d.w.begin() + from, d.w.begin() + to), m(h.begin() + from, h.begin() + to);
        const double s = sigmaAt(peaks[half].mean);
        EXPECT_NEAR(moments(part, m).variance - 0.05, s * s, 0.002) << half;
        EXPECT_NEAR(moments(part, w).variance, 0.05, 0.1 * s * s) << half;
    }
}

// The averages of ln M = D - K v over the corrected eluogram agree with the
// averages before spreading and with the analytic correction of the
// measured averages; the analytic correction itself is checked against the
// averages of the closed-form Gaussians.
TEST(Hamielec, AgreesWithTheClosedFormAndTheDeconvolution)
{
    const double D = 12 * std::log(10.0), K = 0.5 * std::log(10.0);
    const Grid g(5, 25, 0.05);
    std::vector<bool> in;
    auto averages = [&](const std::vector<double>& w) {
        double s0 = 0, sm = 0, s1 = 0, s2 = 0;
        for (int i = 0; i < g.n(); ++i) {
            if (!in[i]) continue;
            const double M = std::exp(D - K * g.v[i]);
            s0 += w[i];
            sm += w[i] / M;
            s1 += w[i] * M;
            s2 += w[i] * M * M;
        }
        return std::array<double, 3>{s0 / sm, s1 / s0, s2 / s1};
    };
    for (double variance : {0.037, 0.5}) {
        for (double sigma : {0.1, 0.25, 0.4}) {
            SCOPED_TRACE(std::to_string(variance) + " " + std::to_string(sigma));
            const std::vector<Component> peak = {{1, 14, variance}};
            in.assign(g.v.size(), true);
            const auto truth = averages(spread(g, peak, 0, 0, 1));
            const std::vector<double> h = spread(g, peak, sigma, 2e-5, 9);
            const auto observed = averages(spread(g, peak, sigma, 0, 0));
            double mn = 0, mw = 0, mz = 0;
            HAMIELEC_CORRECTION(K, sigma, observed[0], observed[1], observed[2], &mn, &mw, &mz);
            ASSERT_EQ(SVXBROAD_LASTERROR(), 0);
            // Closed form of the Gaussian: Mw = e^(D - K m + K^2 s^2 / 2) etc.
            const double mwClosed = std::exp(D - K * 14 + K * K * variance / 2);
            EXPECT_NEAR(truth[1] / mwClosed, 1, 1e-6);
            EXPECT_NEAR(mn / truth[0], 1, 2e-3);
            EXPECT_NEAR(mw / truth[1], 1, 2e-3);
            EXPECT_NEAR(mz / truth[2], 1, 5e-3);
            EXPECT_GT(observed[1] / truth[1] - 1, 0.5 * (std::exp(K * K * sigma * sigma / 2) - 1));
            // Over the peak, as the evaluation takes them.
            in = peakWindow(g, peak, sigma, 2e-5);
            const auto within = averages(spread(g, peak, 0, 0, 0));
            const auto corrected = averages(deconvolve(g, h, 2e-5, sigma).w);
            EXPECT_NEAR(corrected[0] / within[0], 1, 0.005);
            EXPECT_NEAR(corrected[1] / within[1], 1, 0.005);
            EXPECT_NEAR(corrected[0] / mn, 1, 0.005);
            EXPECT_NEAR(corrected[1] / mw, 1, 0.005);
        }
    }
}

// The spreading of a standard is what its peak holds beyond the variance of
// its own dispersity; a peak no wider than that gives 0.
TEST(Spreading, OfOneStandard)
{
    const Grid g(10, 20, 0.02);
    struct Case {
        double dispersity, lnSlope, sigma;
    };
    for (const Case c : {Case{1.01, -1.15, 0.1}, Case{1.05, -1.15, 0.3}, Case{1.02, -2.5, 0.2}, Case{1.1, -1.15, 0},
                         Case{1.0, 1.5, 0.25}}) {
        const double own = std::log(c.dispersity) / (c.lnSlope * c.lnSlope);
        const std::vector<double> h = spread(g, {{2, 14.5, own}}, c.sigma, 0, 1);
        double center = -1, sigma = -1;
        SPREADING_OF_STANDARD(g.v.data(), h.data(), g.n(), c.dispersity, c.lnSlope, &center, &sigma);
        ASSERT_EQ(SVXBROAD_LASTERROR(), 0) << SVXBROAD_LASTERRORTEXT();
        EXPECT_NEAR(center, 14.5, 1e-6);
        EXPECT_NEAR(sigma, c.sigma, 1e-4);
    }
    // Narrower than the stated dispersity allows.
    const std::vector<double> h = spread(g, {{1, 14.5, 0.01}}, 0, 0, 1);
    double center = 0, sigma = -1;
    SPREADING_OF_STANDARD(g.v.data(), h.data(), g.n(), 1.2, -1.15, &center, &sigma);
    EXPECT_EQ(sigma, 0);
}

TEST(Spreading, FitsAConstantOrAStraightLine)
{
    const std::vector<double> v = {10, 12, 15, 19};
    std::vector<double> s;
    for (double x : v) s.push_back(0.2 + 0.01 * (x - 14));
    double s0 = 0, b = 0, v0 = 0;
    SPREADING_FIT(v.data(), s.data(), 4, 1, &s0, &b, &v0);
    ASSERT_EQ(SVXBROAD_LASTERROR(), 0);
    EXPECT_NEAR(v0, 14, 1e-9);
    EXPECT_NEAR(s0, 0.2, 1e-9);
    EXPECT_NEAR(b, 0.01, 1e-9);
    EXPECT_NEAR(SPREADING_AT(s0, b, v0, 19), 0.25, 1e-9);
    EXPECT_EQ(SPREADING_AT(s0, b, v0, -10), 0);  // never below 0
    SPREADING_FIT(v.data(), s.data(), 4, 0, &s0, &b, &v0);
    EXPECT_NEAR(s0, (s[0] + s[1] + s[2] + s[3]) / 4, 1e-9);
    EXPECT_EQ(b, 0);
}

// Bad arguments: the status names the cause and the outputs keep their
// values.
TEST(Failures, ReportedAndNothingWritten)
{
    const std::vector<double> ok = {1, 2, 3, 4}, uneven = {1, 2, 3.5, 4}, falling = {4, 3, 2, 1};
    const std::vector<double> h = {0, 1, 1, 0}, nan = {0, std::nan(""), 1, 0};
    struct Case {
        const char* what;
        const double *v, *h;
        int32_t n;
        double noise;
        int16_t code;
    };
    const std::vector<Case> cases = {
        {"one point", ok.data(), h.data(), 1, 0, SVX_ERR_ARGUMENT},
        {"above capacity", ok.data(), h.data(), 5001, 0, SVX_ERR_ARGUMENT},
        {"uneven", uneven.data(), h.data(), 4, 0, SVX_ERR_ARGUMENT},
        {"falling", falling.data(), h.data(), 4, 0, SVX_ERR_ARGUMENT},
        {"not a number", ok.data(), nan.data(), 4, 0, SVX_ERR_ARGUMENT},
        {"negative noise", ok.data(), h.data(), 4, -1, SVX_ERR_ARGUMENT},
        {"null heights", ok.data(), nullptr, 4, 0, SVX_ERR_ARGUMENT},
    };
    for (const Case& c : cases) {
        std::vector<double> w(4, 7);
        BROADENING_DECONVOLUTION(c.v, c.h, c.n, c.noise, 0.5, 0, 0, w.data(), nullptr, nullptr);
        EXPECT_EQ(SVXBROAD_LASTERROR(), c.code) << c.what;
        EXPECT_NE(std::string(SVXBROAD_LASTERRORTEXT()).find("BROADENING_DECONVOLUTION"), std::string::npos);
        EXPECT_EQ(w, std::vector<double>(4, 7)) << c.what;
    }
    double center = 5, sigma = 5;
    const std::vector<double> zero = {0, 0, 0, 0};
    SPREADING_OF_STANDARD(ok.data(), zero.data(), 4, 1.05, -1, &center, &sigma);
    EXPECT_EQ(SVXBROAD_LASTERROR(), SVX_ERR_ZERO_DIVISOR);
    SPREADING_OF_STANDARD(ok.data(), h.data(), 4, 0.9, -1, &center, &sigma);
    EXPECT_EQ(SVXBROAD_LASTERROR(), SVX_ERR_ARGUMENT);
    SPREADING_OF_STANDARD(ok.data(), h.data(), 4, 1.05, 0, &center, &sigma);
    EXPECT_EQ(SVXBROAD_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(center, 5);
    double s0 = 5, b = 5, v0 = 5;
    const std::vector<double> same = {3, 3};
    SPREADING_FIT(same.data(), same.data(), 2, 1, &s0, &b, &v0);
    EXPECT_EQ(SVXBROAD_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(s0, 5);
    // A success clears the status.
    SPREADING_FIT(same.data(), same.data(), 2, 0, &s0, &b, &v0);
    EXPECT_EQ(SVXBROAD_LASTERROR(), 0);
    EXPECT_STREQ(SVXBROAD_LASTERRORTEXT(), "");
}

TEST(CCaller, CallsThroughTheCHeader)
{
    int16_t code = -1;
    const double variance = broadenedMomentFromC(&code);
    ASSERT_EQ(code, 0);
    EXPECT_NEAR(variance, 0.09, 0.004);  // 0.13 measured
    int hasText = 0;
    EXPECT_EQ(failingCallFromC(&hasText), SVX_ERR_ARGUMENT);
    EXPECT_TRUE(hasText);
}

}  // namespace

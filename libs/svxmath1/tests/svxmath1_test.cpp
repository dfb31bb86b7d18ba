// FFT library: the transforms against a naive DFT in long double, the
// round trips, and the smoothing against the same filter applied through a
// naive DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "libs/svxmath1/svxmath1.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/testsupport.h"

namespace {

using svxtest::kRealEps;

// Full long double precision, so the reference sums do not inherit the rounding of a shorter
// constant.
const long double kPi = std::acos(-1.0L);

// A caller's array with 1-based access. It starts filled with -77, so an element still holding
// that value shows that nothing was written there.
struct Array {
    std::unique_ptr<Mess> m = std::make_unique<Mess>();
    PMess p = m->first();
    Array()
    {
        for (int i = 1; i <= MessCapacity; ++i) (*m)[i] = Real(-77);
    }
    long double operator[](int i) const { return (*m)[i].value(); }
    // Rounds to Real on the way in. Tests read the element back through operator[] so that their
    // reference starts from the same rounded input as the library.
    void set(int i, long double v) { (*m)[i] = Real(v); }
};

// Twiddle table e^(2 pi i t / N) for t = 0..N-1.
struct Twiddles {
    std::vector<long double> c, s;
    explicit Twiddles(int n) : c(n), s(n)
    {
        // Each entry is computed from its own angle instead of by recurrence, so errors do not
        // build up along the table.
        for (int t = 0; t < n; ++t) {
            c[t] = std::cos(2 * kPi * t / n);
            s[t] = std::sin(2 * kPi * t / n);
        }
    }
};

// H_k = sum_j h_j e^(sign 2 pi i jk / N), j, k = 0..N-1.
void naiveDft(const std::vector<long double>& re, const std::vector<long double>& im, int sign,
              std::vector<long double>& outRe, std::vector<long double>& outIm)
{
    const int n = int(re.size());
    const Twiddles w(n);
    // Clears the outputs before the inputs are read, so the output vectors must not be the input
    // vectors.
    outRe.assign(n, 0);
    outIm.assign(n, 0);
    for (int k = 0; k < n; ++k) {
        long double sr = 0, si = 0;
        for (int j = 0; j < n; ++j) {
            // The factor repeats after n steps, so the product is reduced to a table index: with n
            // = 8, j = 3 and k = 5 give 15, which is entry 7. The product is formed as long to
            // keep it from overflowing int.
            const int t = int((long(j) * k) % n);
            // The direction changes only the sign of the sine, which turns each factor into its
            // conjugate.
            const long double c = w.c[t], s = sign * w.s[t];
            sr += re[j] * c - im[j] * s;
            si += re[j] * s + im[j] * c;
        }
        outRe[k] = sr;
        outIm[k] = si;
    }
}

// Reports the state left by the latest library call only, so it belongs directly after the call it
// is meant to check.
void expectOk() { EXPECT_EQ(SVXMATH1_LASTERROR(), 0) << SVXMATH1_LASTERRORTEXT(); }

// ------------------------------------------------------------------ FOUR1

TEST(Four1, MatchesTheNaiveTransformInBothDirections)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1, 1);
    // Runs from the trivial size 1 to 2048, the largest count accepted.
    for (int count : {1, 2, 4, 8, 64, 512, 2048}) {
        for (int direction : {1, -1}) {
            SCOPED_TRACE("count " + std::to_string(count) + " direction " + std::to_string(direction));
            Array a;
            std::vector<long double> re(count), im(count);
            for (int k = 0; k < count; ++k) {
                a.set(2 * k + 1, u(rng));
                a.set(2 * k + 2, u(rng));
                re[k] = a[2 * k + 1];
                im[k] = a[2 * k + 2];
            }
            FOUR1(&a.p, Integer(count), Integer(direction));
            expectOk();
            std::vector<long double> hr, hi;
            naiveDft(re, im, direction, hr, hi);
            // Error of a radix-2 transform: a few roundings per pass, each
            // relative to the size of the values, which grow to ~sqrt(N).
            const long double tol = 6 * (std::log2(count) + 1) * kRealEps * std::sqrt(2.0L * count);
            for (int k = 0; k < count; ++k) {
                ASSERT_NEAR(a[2 * k + 1], hr[k], tol) << "re " << k;
                ASSERT_NEAR(a[2 * k + 2], hi[k], tol) << "im " << k;
            }
            // At count 2048 this looks at element 4097, still inside the 5000-element array.
            EXPECT_EQ(a[2 * count + 1], -77.0L) << "nothing written beyond 2*count";
        }
    }
}

TEST(Four1, CountOneLeavesTheValueAndRoundTripScalesByCount)
{
    Array a;
    a.set(1, 0.3L);
    a.set(2, -1.7L);
    FOUR1(&a.p, 1, 1);
    expectOk();
    // Exact equality holds because a single value goes through no butterfly. The expected side is
    // rounded to Real as well, since 0.3 has no exact binary form.
    EXPECT_EQ(a[1], Real(0.3L).value());
    EXPECT_EQ(a[2], Real(-1.7L).value());

    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-5, 5);
    const int count = 1024;
    std::vector<long double> orig(2 * count + 1);
    for (int i = 1; i <= 2 * count; ++i) {
        a.set(i, u(rng));
        orig[i] = a[i];
    }
    FOUR1(&a.p, count, 1);
    FOUR1(&a.p, count, -1);
    // Inputs reach 5 and the round trip multiplies them by count, so the error bound scales with 5
    // * count.
    const long double tol = 4 * (std::log2(count) + 1) * kRealEps * 5 * count;
    for (int i = 1; i <= 2 * count; ++i) ASSERT_NEAR(a[i], count * orig[i], tol) << i;
}

// ----------------------------------------------------------------- REALFT

TEST(RealFt, ForwardLayoutMatchesTheNaiveRealTransform)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : {1, 2, 4, 16, 256, 2048}) {
        SCOPED_TRACE("n " + std::to_string(n));
        Array a;
        // n counts complex values, so the input is 2n real ones; for the reference they become
        // complex values with zero imaginary parts.
        std::vector<long double> re(2 * n), im(2 * n, 0);
        for (int j = 0; j < 2 * n; ++j) {
            a.set(j + 1, u(rng) + 0.5L * std::sin(j * 0.01L));
            re[j] = a[j + 1];
        }
        REALFT(&a.p, Integer(n), 1);
        expectOk();
        std::vector<long double> fr, fi;
        naiveDft(re, im, 1, fr, fi);
        const long double tol = 6 * (std::log2(2.0L * n) + 2) * kRealEps * std::sqrt(4.0L * n);
        // The first two elements hold the real parts of frequencies 0 and n. Real input makes both
        // imaginary parts vanish, which is what lets them share one complex slot; the loop below
        // therefore covers only 1 to n - 1.
        EXPECT_NEAR(a[1], fr[0], tol) << "zero frequency";
        EXPECT_NEAR(a[2], fr[n], tol) << "highest frequency";
        for (int k = 1; k <= n - 1; ++k) {
            ASSERT_NEAR(a[2 * k + 1], fr[k], tol) << "re " << k;
            ASSERT_NEAR(a[2 * k + 2], fi[k], tol) << "im " << k;
        }
    }
}

TEST(RealFt, InverseReturnsInputTimesN)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0, 100);
    for (int n : {1, 2, 8, 1024, 2048}) {
        Array a;
        std::vector<long double> orig(2 * n + 1);
        for (int i = 1; i <= 2 * n; ++i) {
            a.set(i, u(rng));
            orig[i] = a[i];
        }
        REALFT(&a.p, Integer(n), 1);
        REALFT(&a.p, Integer(n), -1);
        expectOk();
        // Values up to 100 come back multiplied by n, hence the factor 100 * n in the bound.
        const long double tol = 8 * (std::log2(2.0L * n) + 2) * kRealEps * 100 * n;
        for (int i = 1; i <= 2 * n; ++i) ASSERT_NEAR(a[i], n * orig[i], tol) << n << " / " << i;
    }
}

// ----------------------------------------------------------------- SMOOFT

// The smoothing as a filter through a naive DFT: detrend, pad to m, weight
// frequency k by g_k, transform back, add the line.
std::vector<long double> referenceSmooth(const std::vector<long double>& y, long double window)
{
    const int n = int(y.size());
    // lround takes halves away from zero, so a window of 0.25 adds one point. The window must
    // arrive already rounded to Real, or m and the weights could differ from the library's.
    const long L = n + std::lround(2 * window);
    int m = 2;
    while (m < L) m *= 2;
    const int h = m / 2;
    const long double first = y[0], last = y[n - 1];
    std::vector<long double> z(m, 0);
    // Gives first at j = 1 and last at j = n, so the detrended curve starts and ends at zero and
    // joins the zero padding without a jump. Needs at least two points.
    auto line = [&](int j) { return (first * (n - j) + last * (j - 1)) / (n - 1); };  // j = 1..n
    for (int j = 1; j <= n; ++j) z[j - 1] = y[j - 1] - line(j);
    const Twiddles w(m);
    // Real data give conjugate values at k and m - k, so frequencies 0 to m/2 describe the whole
    // spectrum.
    std::vector<long double> fr(h + 1), fi(h + 1), g(h + 1);
    for (int k = 0; k <= h; ++k) {
        long double sr = 0, si = 0;
        // Stops at n because the padded elements beyond it are zero and add nothing.
        for (int j = 0; j < n; ++j) {
            const int t = int((long(j) * k) % m);
            sr += z[j] * w.c[t];
            si += z[j] * w.s[t];
        }
        fr[k] = sr;
        fi[k] = si;
        const long double c = (window / m) * (window / m);
        // The clamp matters once k exceeds m / window, where the parabola turns negative and would
        // flip the sign of a frequency. For window 20 and m = 4096 that begins at k = 205.
        g[k] = k == 0 ? 1 : k == h ? std::max(0.0L, 1 - 0.25L * window * window) : std::max(0.0L, 1 - c * k * k);
    }
    std::vector<long double> out(n);
    for (int j = 0; j < n; ++j) {
        // Frequencies 0 and h occur once in the full spectrum. At h the factor alternates between
        // 1 and -1 with the zero-based j.
        long double s = fr[0] * g[0] + fr[h] * g[h] * ((j % 2) ? -1 : 1);
        for (int k = 1; k < h; ++k) {
            const int t = int((long(j) * k) % m);
            // Counted twice for the conjugate partner at m - k. The forward sum used e^(+i...), so
            // going back uses the opposite sign, and the real part becomes fr * cos + fi * sin.
            s += 2 * g[k] * (fr[k] * w.c[t] + fi[k] * w.s[t]);
        }
        // The division by m normalizes the round trip; j + 1 converts to the 1-based position that
        // line expects.
        out[j] = s / m + line(j + 1);
    }
    return out;
}

// Returns the second column of the comma-separated file. A file that cannot be opened gives an
// empty vector, which the caller's size check turns into a test failure.
std::vector<long double> benchmarkRun()
{
    std::ifstream f(svxtest::dataFile("gavrilov_monteiro_2015_benchmark.csv"));
    std::vector<long double> h;
    std::string line;
    while (std::getline(f, line)) {
        // Skips blank lines, lines starting with # and lines starting with V; a row whose two
        // numbers do not parse is dropped further down.
        if (line.empty() || line[0] == '#' || line[0] == 'V') continue;
        std::istringstream s(line);
        long double a = 0, b = 0;
        char comma = 0;
        if (s >> a >> comma >> b) h.push_back(b);
    }
    return h;
}

// A slowly rising baseline with one Gaussian peak and noise. The peak scales with n: for 1000
// points it is centred at index 600 with a standard deviation of 120 points. A fixed seed repeats
// the noise sequence.
std::vector<long double> chromatogram(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0, 1);
    std::vector<long double> y;
    for (int i = 0; i < n; ++i) {
        const long double t = 0.01L * i;
        const long double u = (t - 0.006L * n) / (0.0012L * n);
        y.push_back(0.04L + 0.001L * t + 3.5L * std::exp(-u * u / 2) + 0.01L * g(rng));
    }
    return y;
}

struct SmoothCase {
    std::string name;
    std::vector<long double> y;
    long double window;
};

TEST(Smooft, MatchesTheFilterThroughANaiveTransform)
{
    const auto ri = benchmarkRun();
    ASSERT_GT(ri.size(), 300u) << "benchmark file holds too few slices";
    // The two cases with a half in 2 * window tell rounding modes apart: rounding halves to even
    // would turn 0.5 into 0 and 2.5 into 2, and m would stay 64.
    const SmoothCase cases[] = {
        {"RI run, window 1", ri, 1},
        {"RI run, window 5", ri, 5},
        {"RI run, window 20", ri, 20},
        {"64 points, window 0.25: Round(0.5) = 1 gives m = 128, not 64", chromatogram(64, 4), 0.25L},
        {"chromatogram 3000, window 20", chromatogram(3000, 1), 20},
        {"62 points, window 1.25: Round(2.5) = 3 gives m = 128, not 64", chromatogram(62, 2), 1.25L},
        {"chromatogram 200, window 100", chromatogram(200, 3), 100},
        {"two points", {1.5L, -0.5L}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Array a;
        std::vector<long double> y;
        for (std::size_t i = 0; i < c.y.size(); ++i) {
            a.set(int(i + 1), c.y[i]);
            y.push_back(a[int(i + 1)]);
        }
        SMOOFT(&a.p, Integer(y.size()), Real(c.window));
        expectOk();
        const auto ref = referenceSmooth(y, Real(c.window).value());
        // The largest magnitude in the curve sets the size of the allowed rounding error.
        long double scale = 0;
        for (auto v : y) scale = std::max(scale, std::fabs(v));
        const long double tol = 64 * std::log2(8.0L * y.size()) * kRealEps * scale;
        for (std::size_t i = 0; i < y.size(); ++i) ASSERT_NEAR(a[int(i + 1)], ref[i], tol) << "point " << i + 1;
    }
}

TEST(Smooft, WindowZeroReproducesTheCurve)
{
    const auto y0 = chromatogram(1000, 8);
    Array a;
    for (int i = 0; i < 1000; ++i) a.set(i + 1, y0[i]);
    std::vector<long double> y;
    for (int i = 1; i <= 1000; ++i) y.push_back(a[i]);
    SMOOFT(&a.p, 1000, Real(0));
    expectOk();
    // Window 0 makes every weight 1, so only rounding remains. The 10 is log2 of m = 1024 and the
    // 4 roughly bounds the curve's values.
    for (int i = 1; i <= 1000; ++i) ASSERT_NEAR(a[i], y[i - 1], 64 * 10 * kRealEps * 4) << i;
}

TEST(Smooft, WideWindowsClearTheHighFrequencies)
{
    // With window w every frequency j >= m / w is removed: the result is a
    // line plus a few slow waves.  A pure high-frequency ripple on a line
    // is then removed completely.
    const int n = 512;
    Array a;
    for (int j = 1; j <= n; ++j) a.set(j, 2 + 0.01L * j + ((j % 2) ? 0.5L : -0.5L));
    // 512 + 2*4 = 520 -> m = 1024; ripple at frequency 512 of 1024 (the
    // highest), window 4 >= 2 removes it; the line is reproduced except for
    // the few slow frequencies of the detrended ripple's edges.
    SMOOFT(&a.p, n, Real(4));
    expectOk();
    // The end points carry the ripple too, +0.5 at point 1 and -0.5 at 512, so the removed line is
    // tilted against the true one. The slow frequencies make up for that except near the ends,
    // hence the 40 points skipped on each side.
    for (int j = 40; j <= n - 40; ++j) ASSERT_NEAR(a[j], 2 + 0.01L * j, 0.02L) << j;
}

TEST(Smooft, LongCurvesUseAWorkBufferAndLeaveTheRestAlone)
{
    // 4500 + 40 points need m = 8192 elements: more than the caller's 5000.
    const auto y0 = chromatogram(4500, 5);
    Array a;
    for (int i = 0; i < 4500; ++i) a.set(i + 1, y0[i]);
    std::vector<long double> y;
    for (int i = 1; i <= 4500; ++i) y.push_back(a[i]);
    SMOOFT(&a.p, 4500, Real(20));
    expectOk();
    for (int i = 4501; i <= MessCapacity; ++i) ASSERT_EQ(a[i], -77.0L) << i;
    // Spot checks against the reference (the full one is O(m n)).
    const auto ref = referenceSmooth(y, 20);
    for (int i = 1; i <= 4500; i += 149) EXPECT_NEAR(a[i], ref[i - 1], 64 * 13 * kRealEps * 4) << i;
    // The step of 149 ends at point 4471, so the last point is checked on its own.
    EXPECT_NEAR(a[4500], ref[4499], 64 * 13 * kRealEps * 4);

    // In the caller's array (m <= 4096) the padding is written as the
    // transform leaves it, and nothing beyond m.
    Array b;
    // A straight line detrends to almost nothing, so the padding ends up near zero, which is still
    // distinct from the marker.
    for (int i = 1; i <= 100; ++i) b.set(i, i);
    SMOOFT(&b.p, 100, Real(3));  // L = 106, m = 128
    EXPECT_NE(b[101], -77.0L);
    EXPECT_EQ(b[129], -77.0L);
}

// --------------------------------------------------------------- failures

TEST(Failures, RefusedCallsLeaveTheDataAlone)
{
    struct Case {
        std::string what;
        std::function<void(PMess*)> call;
        int code;
    };
    // 4096 is a power of two, so it fails on capacity, while 3 and 6 fail as arguments. Window
    // 5693 gives 5000 + 11386 = 16386, just over the limit.
    const Case cases[] = {
        {"FOUR1 count 3", [](PMess* p) { FOUR1(p, 3, 1); }, SVX_ERR_ARGUMENT},
        {"FOUR1 count 0", [](PMess* p) { FOUR1(p, 0, 1); }, SVX_ERR_ARGUMENT},
        {"FOUR1 count -4", [](PMess* p) { FOUR1(p, -4, 1); }, SVX_ERR_ARGUMENT},
        {"FOUR1 count 4096", [](PMess* p) { FOUR1(p, 4096, 1); }, SVX_ERR_CAPACITY},
        {"FOUR1 direction 0", [](PMess* p) { FOUR1(p, 4, 0); }, SVX_ERR_ARGUMENT},
        {"FOUR1 direction 2", [](PMess* p) { FOUR1(p, 4, 2); }, SVX_ERR_ARGUMENT},
        {"REALFT n 6", [](PMess* p) { REALFT(p, 6, 1); }, SVX_ERR_ARGUMENT},
        {"REALFT n 4096", [](PMess* p) { REALFT(p, 4096, -1); }, SVX_ERR_CAPACITY},
        {"REALFT direction -2", [](PMess* p) { REALFT(p, 4, -2); }, SVX_ERR_ARGUMENT},
        {"SMOOFT n 1", [](PMess* p) { SMOOFT(p, 1, Real(2)); }, SVX_ERR_ARGUMENT},
        {"SMOOFT n 0", [](PMess* p) { SMOOFT(p, 0, Real(2)); }, SVX_ERR_ARGUMENT},
        {"SMOOFT n 5001", [](PMess* p) { SMOOFT(p, 5001, Real(2)); }, SVX_ERR_CAPACITY},
        {"SMOOFT negative window", [](PMess* p) { SMOOFT(p, 10, Real(-1)); }, SVX_ERR_ARGUMENT},
        {"SMOOFT huge window", [](PMess* p) { SMOOFT(p, 10, Real(1E20L)); }, SVX_ERR_CAPACITY},
        {"SMOOFT window beyond 16384", [](PMess* p) { SMOOFT(p, 5000, Real(5693)); }, SVX_ERR_CAPACITY},
    };
    for (const auto& c : cases) {
        Array a;
        // Multiples of 0.5 are exact in Real, so the data can be compared for equality after the
        // refused call.
        for (int i = 1; i <= 20; ++i) a.set(i, i * 0.5L);
        c.call(&a.p);
        EXPECT_EQ(SVXMATH1_LASTERROR(), c.code) << c.what;
        EXPECT_STRNE(SVXMATH1_LASTERRORTEXT(), "") << c.what;
        for (int i = 1; i <= 20; ++i) ASSERT_EQ(a[i], i * 0.5L) << c.what;
    }
    SMOOFT(nullptr, 10, Real(1));
    EXPECT_EQ(SVXMATH1_LASTERROR(), SVX_ERR_ARGUMENT);
    // The largest accepted job: n + 2 * window = 16384.
    Array a;
    for (int i = 1; i <= 5000; ++i) a.set(i, std::sin(i * 0.01L));
    SMOOFT(&a.p, 5000, Real(5692));
    expectOk();
}

TEST(Smooft, TransformsInTheCallersArrayAllocateNothing)
{
    // Created before the counting scope opens, because the array itself is allocated on the heap.
    Array a;
    for (int i = 1; i <= 3000; ++i) a.set(i, std::sin(0.01L * i));
    {
        // Only library calls stand between here and the reading of the count; test helpers that
        // build strings could add allocations of their own.
        svxtest::AllocationScope scope;
        SMOOFT(&a.p, 3000, Real(20));  // m = 4096 fits the caller's array
        FOUR1(&a.p, 2048, 1);
        REALFT(&a.p, 2048, -1);
        EXPECT_EQ(scope.count(), 0);
    }
    expectOk();
    svxtest::AllocationScope scope;
    SMOOFT(&a.p, 4500, Real(20));  // m = 8192: its own work buffer
    // Also shows that the counter does notice allocations made inside the library, which gives the
    // zero above its meaning.
    EXPECT_GT(scope.count(), 0);
}

}  // namespace

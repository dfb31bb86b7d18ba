// FOUR1, REALFT and SMOOFT against the transforms written the direct way,
// packing every stored element into the Real array at once, on random data:
// the library's results must be the same bit for bit, in every element of
// the caller's array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "libs/svxmath1/svxmath1.h"

namespace {

// ------------------------------------------------ the direct transforms

inline long double R(long double v) { return Real(v).value(); }

// Only 12 significant digits: a more exact value would shift the rotation factors and could change
// bits in the comparison.
constexpr long double kTwoPi = 6.28318530718L;

// A 1-based view of Reals owned by the caller. Each set rounds to Real at once, so no extra
// precision passes from one step to the next.
struct Data {
    Real* p;
    long double operator()(int i) const { return p[i - 1].value(); }
    void set(int i, long double v) const { p[i - 1] = Real(v); }
    void swap(int i, int j) const { std::swap(p[i - 1], p[j - 1]); }
};

// Turns (wr, wi) by one angle step, with wpr = cos(theta) - 1 and wpi = sin(theta). wtemp keeps
// the old wr, which the second formula still needs.
inline void advance(double& wr, double& wi, double wpr, double wpi)
{
    const double wtemp = wr;
    wr = double(static_cast<long double>(wr) * wpr - static_cast<long double>(wi) * wpi + wr);
    wi = double(static_cast<long double>(wi) * wpr + static_cast<long double>(wtemp) * wpi + wi);
}

// Needs count to be a power of two and does not check it. With count 1 no butterfly pass runs and
// the data stay as they are.
void four1(Real* p, int count, int direction)
{
    const Data d{p};
    const int n = 2 * count;
    // j runs through the bit-reversed partners of i: for count 4, i = 1, 3, 5, 7 meets j = 1, 5,
    // 3, 7, so only elements 3, 4 and 5, 6 trade places. Swapping only when j > i keeps the second
    // meeting from undoing the first.
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            d.swap(j, i);
            d.swap(j + 1, i + 1);
        }
        int m = n / 2;
        // Adds one to a counter whose highest bit comes first: each set bit is cleared and the
        // carry moves to the next lower one.
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    int mmax = 2;
    while (n > mmax) {
        const int istep = 2 * mmax;
        const double theta = double(kTwoPi / (direction * mmax));
        // -2 sin^2(theta/2) equals cos(theta) - 1 without the cancellation that a direct
        // subtraction suffers at small angles.
        const long double s = std::sin(0.5L * theta);
        const double wpr = double(-2.0L * s * s);
        const double wpi = double(std::sin(static_cast<long double>(theta)));
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const long double kr = d(k), ki = d(k + 1), ir = d(i), ii = d(i + 1);
                // The rotated value is rounded to Real before it enters the sums; leaving that
                // rounding out would give other last bits.
                const long double tempr = R(wr * kr - wi * ki);
                const long double tempi = R(wr * ki + wi * kr);
                d.set(k, ir - tempr);
                d.set(k + 1, ii - tempi);
                d.set(i, ir + tempr);
                d.set(i + 1, ii + tempi);
            }
            advance(wr, wi, wpr, wpi);
        }
        mmax = istep;
    }
}

// Forward, the complex transform runs first and its result is then split into real-data
// frequencies; inverse, the recombination comes first and four1 last.
void realft(Real* p, int n, int direction)
{
    const Data d{p};
    double theta = double(kTwoPi / (2.0L * n));
    const long double c1 = 0.5L;
    long double c2;
    if (direction == 1) {
        c2 = -0.5L;
        four1(p, n, 1);
    } else {
        c2 = 0.5L;
        theta = -theta;
    }
    const long double s = std::sin(0.5L * theta);
    const double wpr = double(-2.0L * s * s);
    const double wpi = double(std::sin(static_cast<long double>(theta)));
    // The loop starts at frequency 1, so the factor starts one step on from 1 + 0i.
    double wr = double(1.0L + wpr);
    double wi = wpi;
    const int n2p3 = 2 * n + 3;
    // Pairs frequency i - 1 with n - i + 1. For n = 8, i = 2 takes elements 3, 4 and 15, 16, and i
    // = 4 takes 7, 8 and 11, 12; the middle pair 9, 10 is left alone.
    for (int i = 2; i <= n / 2; ++i) {
        const int i1 = i + i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
        const long double a1 = d(i1), a2 = d(i2), a3 = d(i3), a4 = d(i4);
        const long double h1r = R(c1 * (a1 + a3));
        const long double h1i = R(c1 * (a2 - a4));
        const long double h2r = R(-c2 * (a2 + a4));
        const long double h2i = R(c2 * (a1 - a3));
        d.set(i1, h1r + wr * h2r - wi * h2i);
        d.set(i2, h1i + wr * h2i + wi * h2r);
        d.set(i3, h1r - wr * h2r + wi * h2i);
        d.set(i4, -h1i + wr * h2i + wi * h2r);
        advance(wr, wi, wpr, wpi);
    }
    // Saved because element 1 is overwritten before element 2 is formed. For the input 1, 2, 3, 4
    // the sums are 4 and 6, giving 10 and -2.
    const long double h1r = d(1);
    if (direction == 1) {
        d.set(1, h1r + d(2));
        d.set(2, h1r - d(2));
    } else {
        d.set(1, c1 * (h1r + d(2)));
        d.set(2, c1 * (h1r - d(2)));
        four1(p, n, -1);
    }
}

// p needs room for m elements, m not below n, and n at least 2 for the division by n - 1. The
// factor 1/h that undoes the round trip's gain is folded into the weights.
void smoothIn(Real* p, int n, int m, long double window)
{
    const Data y{p};
    const long double c = R((window / m) * (window / m));
    // Both end values are read before the loop below overwrites them; the last line needs them
    // again.
    const long double first = y(1), last = y(n);
    const long double r = R(1.0L / (n - 1));
    for (int j = 1; j <= n; ++j) y.set(j, y(j) - r * (first * (n - j) + last * (j - 1)));
    for (int j = n + 1; j <= m; ++j) y.set(j, 0.0L);
    const int h = m / 2;
    realft(p, h, 1);
    y.set(1, y(1) / h);
    long double f = 1.0L;
    for (int j = 1; j <= h - 1; ++j) {
        const int k = 2 * j + 1;
        // The weight falls as j grows, so once it reaches zero the remaining frequencies are
        // simply cleared.
        if (f != 0.0L) {
            f = R(std::max(0.0L, (1.0L - c * (static_cast<long double>(j) * j)) / h));
            y.set(k, f * y(k));
            y.set(k + 1, f * y(k + 1));
        } else {
            y.set(k, 0.0L);
            y.set(k + 1, 0.0L);
        }
    }
    // The highest frequency is j = m/2, where (window * j / m)^2 becomes window^2 / 4; it sits in
    // element 2, outside the loop.
    f = R(std::max(0.0L, (1.0L - 0.25L * window * window) / h));
    y.set(2, f * y(2));
    realft(p, h, -1);
    for (int j = 1; j <= n; ++j) y.set(j, r * (first * (n - j) + last * (j - 1)) + y(j));
}

void smooft(Real* y, int n, long double w)
{
    const long L = n + std::lround(2.0L * w);
    int m = 2;
    while (m < L) m *= 2;
    // m is a power of two, so 4096 is the largest that fits. Beyond it only y[1..n] is copied back
    // and the rest of the array keeps its marker.
    if (m <= MessCapacity) {
        smoothIn(y, n, m, w);
    } else {
        std::vector<Real> work(static_cast<std::size_t>(m));
        std::copy(y, y + n, work.begin());
        smoothIn(work.data(), n, m, w);
        std::copy(work.begin(), work.begin() + n, y);
    }
}

// ------------------------------------------------------------ the cases

struct Pair {
    std::unique_ptr<Mess> ours = std::make_unique<Mess>(), ref = std::make_unique<Mess>();
    PMess p = ours->first();

    // Fills both arrays alike: count values of random sign and a spread of
    // magnitudes, the rest of the array a marker.
    void fill(std::mt19937_64& rng, int count, long double scale)
    {
        std::uniform_real_distribution<long double> u(-1, 1);
        std::uniform_int_distribution<int> e(-20, 20);
        for (int i = 1; i <= MessCapacity; ++i) {
            long double v = -77.0L;
            if (i <= count) v = scale * u(rng) * (rng() % 8 == 0 ? std::ldexp(1.0L, e(rng)) : 1.0L);
            (*ours)[i] = Real(v);
            (*ref)[i] = (*ours)[i];
        }
    }
    void expectSame(const std::string& what) const
    {
        // Runs over the full capacity, so a stray write into the marker region fails as well.
        for (int i = 1; i <= MessCapacity; ++i)
            ASSERT_TRUE((*ours)[i].identical((*ref)[i]))
                << what << ": element " << i << " is " << (*ours)[i].value() << ", directly " << (*ref)[i].value();
    }
};

TEST(Reference, Four1AndRealftGiveTheDirectResultsBitForBit)
{
    std::mt19937_64 rng(2718);
    for (int count = 1; count <= 2048; count *= 2) {
        for (int direction : {1, -1}) {
            for (int trial = 0; trial < (count <= 256 ? 6 : 2); ++trial) {
                // Scales from 2^-30 to 2^29, with spread factors up to 2^20, stay far inside the
                // range of Real even after the transform's growth.
                const long double scale = std::ldexp(1.0L, int(rng() % 60) - 30);
                Pair a;
                a.fill(rng, 2 * count, scale);
                FOUR1(&a.p, Integer(count), Integer(direction));
                ASSERT_EQ(SVXMATH1_LASTERROR(), 0) << SVXMATH1_LASTERRORTEXT();
                four1(a.ref->first(), count, direction);
                a.expectSame("FOUR1 " + std::to_string(count) + " " + std::to_string(direction));

                Pair b;
                b.fill(rng, 2 * count, scale);
                REALFT(&b.p, Integer(count), Integer(direction));
                ASSERT_EQ(SVXMATH1_LASTERROR(), 0) << SVXMATH1_LASTERRORTEXT();
                realft(b.ref->first(), count, direction);
                b.expectSame("REALFT " + std::to_string(count) + " " + std::to_string(direction));
            }
        }
    }
}

TEST(Reference, SmooftGivesTheDirectResultsBitForBit)
{
    std::mt19937_64 rng(314);
    // Short and long curves, windows from none to ones that clear most
    // frequencies, and jobs too long for the caller's array (m = 8192, 16384).
    struct Job {
        int n;
        long double window;
    };
    // 4000 with window 48 gives exactly 4096, while 4090 with 3.5 gives 4097 and so m = 8192.
    std::vector<Job> jobs = {{2, 0},     {3, 1},       {5, 0.5L}, {100, 2},    {1000, 20},   {3000, 20}, {4096, 0},
                             {4000, 48}, {4090, 3.5L}, {5000, 0}, {5000, 100}, {3000, 3000}, {2, 7000}};
    std::uniform_int_distribution<int> n(2, 5000);
    std::uniform_real_distribution<long double> w(0, 60);
    // Quarter steps make 2 * window hit halves, which exercises the rounding in the choice of m.
    for (int i = 0; i < 30; ++i) jobs.push_back({n(rng), std::round(w(rng) * 4) / 4});
    for (const Job& job : jobs) {
        Pair a;
        a.fill(rng, job.n, std::ldexp(1.0L, int(rng() % 40) - 20));
        SMOOFT(&a.p, Integer(job.n), Real(job.window));
        ASSERT_EQ(SVXMATH1_LASTERROR(), 0) << SVXMATH1_LASTERRORTEXT();
        // The window goes through Real here too, so both sides filter with the same value.
        smooft(a.ref->first(), job.n, Real(job.window).value());
        a.expectSame("SMOOFT n " + std::to_string(job.n) + " window " + std::to_string(double(job.window)));
    }
}

}  // namespace

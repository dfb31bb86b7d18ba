// FOUR1, REALFT and SMOOFT against a copy of their long double
// implementation (every operation in long double, every stored element
// rounded to Real at once) on many random inputs: the library's fast paths
// in double registers must give the same Real in every element of the
// caller's array, and the same failure with the same text where a value
// leaves the range of Real.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "libs/svxmath1/svxmath1.h"

namespace {

// ----------------------------------- the long double implementation (copy)

namespace ld {

inline long double R(long double v) { return svx::roundToRealDouble(v); }

// 2 pi as the transforms have always used it.
constexpr long double kTwoPi = 6.28318530718L;

// The transforms work on a copy of the caller's data (1-based: d[1..]) held
// as doubles, which hold every Real exactly: every element they store is
// rounded to Real, so the copy holds exactly the Reals the caller's array
// would hold, and it is packed back once at the end.  Arithmetic runs in
// long double: elements are read through Work, which widens them.
struct Work {
    double* p;
    long double operator[](int i) const { return p[i]; }
    void put(int i, long double v) const { p[i] = static_cast<double>(v); }
    void put(int i, double v) const { p[i] = v; }
    double raw(int i) const { return p[i]; }  // exact: v is a Real
    void swap(int i, int j) const { std::swap(p[i], p[j]); }
};

// Trigonometric recurrence step of the rotation factor, in double.
inline void advance(double& wr, double& wi, double wpr, double wpi)
{
    const double wtemp = wr;
    wr = double(static_cast<long double>(wr) * wpr - static_cast<long double>(wi) * wpi + wr);
    wi = double(static_cast<long double>(wi) * wpr + static_cast<long double>(wtemp) * wpi + wi);
}

void four1(double* data, int count, int direction)
{
    const Work d{data};
    const int n = 2 * count;
    // Bit-reversed order: complex value pairs move together.
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            d.swap(j, i);
            d.swap(j + 1, i + 1);
        }
        int m = n / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // Butterflies with spans of 2, 4, 8, ... complex values.
    int mmax = 2;
    while (n > mmax) {
        const int istep = 2 * mmax;
        const double theta = double(kTwoPi / (direction * mmax));
        const long double s = std::sin(0.5L * theta);
        const double wpr = double(-2.0L * s * s);
        const double wpi = double(std::sin(static_cast<long double>(theta)));
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            const long double wrl = wr, wil = wi;
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const long double kr = d[k], ki = d[k + 1];
                const double ir = d.raw(i), ii = d.raw(i + 1);
                const double tempr = svx::roundToRealDouble(wrl * kr - wil * ki);
                const double tempi = svx::roundToRealDouble(wrl * ki + wil * kr);
                // Sums of two Reals: R(ir - tempr) and so on.
                d.put(k, svx::roundRealSum(ir, -tempr));
                d.put(k + 1, svx::roundRealSum(ii, -tempi));
                d.put(i, svx::roundRealSum(ir, tempr));
                d.put(i + 1, svx::roundRealSum(ii, tempi));
            }
            advance(wr, wi, wpr, wpi);
        }
        mmax = istep;
    }
}

void realft(double* data, int n, int direction)
{
    const Work d{data};
    double theta = double(kTwoPi / (2.0L * n));
    const long double c1 = 0.5L;
    long double c2;
    if (direction == 1) {
        c2 = -0.5L;
        four1(data, n, 1);
    } else {
        c2 = 0.5L;
        theta = -theta;
    }
    const long double s = std::sin(0.5L * theta);
    const double wpr = double(-2.0L * s * s);
    const double wpi = double(std::sin(static_cast<long double>(theta)));
    double wr = double(1.0L + wpr);
    double wi = wpi;
    const int n2p3 = 2 * n + 3;
    const double hc1 = double(c1), hc2 = double(c2);
    // Frequency k = i - 1 and its partner n - k; the middle one (k = n/2)
    // maps onto itself and is already right.
    for (int i = 2; i <= n / 2; ++i) {
        const int i1 = i + i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
        const double a1 = d.raw(i1), a2 = d.raw(i2), a3 = d.raw(i3), a4 = d.raw(i4);
        // R(c * (x + y)) for c = +-0.5 is R(c*x + c*y): halving is exact.
        const long double h1r = svx::roundRealSum(hc1 * a1, hc1 * a3);
        const long double h1i = svx::roundRealSum(hc1 * a2, -hc1 * a4);
        const long double h2r = svx::roundRealSum(-hc2 * a2, -hc2 * a4);
        const long double h2i = svx::roundRealSum(hc2 * a1, -hc2 * a3);
        const long double wrl = wr, wil = wi;
        d.put(i1, R(h1r + wrl * h2r - wil * h2i));
        d.put(i2, R(h1i + wrl * h2i + wil * h2r));
        d.put(i3, R(h1r - wrl * h2r + wil * h2i));
        d.put(i4, R(-h1i + wrl * h2i + wil * h2r));
        advance(wr, wi, wpr, wpi);
    }
    const double h1r = d.raw(1), d2 = d.raw(2);
    if (direction == 1) {
        d.put(1, svx::roundRealSum(h1r, d2));
        d.put(2, svx::roundRealSum(h1r, -d2));
    } else {
        d.put(1, svx::roundRealSum(hc1 * h1r, hc1 * d2));
        d.put(2, svx::roundRealSum(hc1 * h1r, -hc1 * d2));
        four1(data, n, -1);
    }
}

// y[1..n] holds the curve; y has room for m elements.
void smoothIn(double* data, int n, int m, long double window)
{
    const Work y{data};
    const long double c = R((window / m) * (window / m));
    const long double first = y[1], last = y[n];
    const long double r = R(1.0L / (n - 1));
    for (int j = 1; j <= n; ++j) y.put(j, R(y[j] - r * (first * (n - j) + last * (j - 1))));
    for (int j = n + 1; j <= m; ++j) y.put(j, 0.0);
    const int h = m / 2;
    realft(data, h, 1);
    y.put(1, R(y[1] / h));
    long double f = 1.0L;
    for (int j = 1; j <= h - 1; ++j) {
        const int k = 2 * j + 1;
        if (f != 0.0L) {
            f = R(std::max(0.0L, (1.0L - c * (static_cast<long double>(j) * j)) / h));
            y.put(k, R(f * y[k]));
            y.put(k + 1, R(f * y[k + 1]));
        } else {
            y.put(k, 0.0);
            y.put(k + 1, 0.0);
        }
    }
    f = R(std::max(0.0L, (1.0L - 0.25L * window * window) / h));
    y.put(2, R(f * y[2]));
    realft(data, h, -1);
    for (int j = 1; j <= n; ++j) y.put(j, R(r * (first * (n - j) + last * (j - 1)) + y[j]));
}

// Widens count Reals into d[1..count].
void widen(const Real* p, int count, double* d)
{
    for (int i = 1; i <= count; ++i) d[i] = p[i - 1].asDouble();
}

// Packs d[1..count] (Reals already) into the caller's array.
void pack(const double* d, int count, Real* p)
{
    for (int i = 1; i <= count; ++i) p[i - 1] = Real(d[i]);
}

// SMOOFT's job on the caller's array y (5000 elements): m elements written
// back when m fits the array, else only y[1..n].
void smooft(Real* y, int n, long double w)
{
    const long L = n + std::lround(2.0L * w);
    int m = 2;
    while (m < L) m *= 2;
    std::vector<double> d(static_cast<std::size_t>(std::max(m, n)) + 1);
    widen(y, n, d.data());
    smoothIn(d.data(), n, m, w);
    pack(d.data(), m <= 4096 ? m : n, y);
}

}  // namespace ld

// ------------------------------------------------------------ the cases

// The caller's array and the reference's, filled alike.
struct Pair {
    std::unique_ptr<Mess> ours = std::make_unique<Mess>(), ref = std::make_unique<Mess>();
    PMess p = ours->first();

    void set(int i, long double v)
    {
        (*ours)[i] = Real(v);
        (*ref)[i] = (*ours)[i];
    }
    void expectSame(const std::string& what) const
    {
        for (int i = 1; i <= MessCapacity; ++i)
            ASSERT_TRUE((*ours)[i].identical((*ref)[i])) << what << ": element " << i << " is " << (*ours)[i].value()
                                                         << ", the long double way " << (*ref)[i].value();
    }
};

// Kinds of data: each drives other rounding cases.  Random 40-bit values
// rarely meet a rounding midpoint; small integers and values of few
// significant bits make exact results and exact ties common; spread
// magnitudes make cancellation and sums beyond 53 bits; mostly-zero data
// make the zero results of padded curves; values near the ends of the range
// overflow on the way or flush to zero; the largest Reals next to values
// about 2^-40 of them make sums that round up to 2^127, just beyond the range.
enum class Kind { Random, SmallIntegers, FewBits, Spread, Sparse, Huge, Tiny, EdgeOfRange, Count };

const char* kindName(Kind k)
{
    static const char* const names[] = {"random", "small integers", "few bits", "spread",
                                        "sparse", "huge",           "tiny",     "edge of range"};
    return names[int(k)];
}

long double value(std::mt19937_64& rng, Kind kind)
{
    std::uniform_real_distribution<long double> u(-1, 1);
    std::uniform_int_distribution<int> small(-16, 16);
    switch (kind) {
    case Kind::Random: return u(rng);
    case Kind::SmallIntegers: return small(rng);
    case Kind::FewBits: return std::ldexp(static_cast<long double>(small(rng)), int(rng() % 9) - 4);
    case Kind::Spread: return u(rng) * std::ldexp(1.0L, int(rng() % 81) - 40);
    case Kind::Sparse: return rng() % 16 == 0 ? u(rng) : 0.0L;
    case Kind::Huge: return u(rng) * std::ldexp(1.0L, 126 - int(rng() % 8));
    case Kind::Tiny: return u(rng) * std::ldexp(1.0L, -118 - int(rng() % 10));
    case Kind::EdgeOfRange: {
        const long double sign = rng() % 2 ? 1 : -1;
        if (rng() % 2) return sign * (svx::realMax() - std::ldexp(static_cast<long double>(rng() % 4), 87));
        return sign * std::ldexp(1.0L + u(rng), 84 + int(rng() % 5));
    }
    case Kind::Count: break;
    }
    return 0;
}

// Runs ours on the caller's array and ref on the reference's (ref works on
// doubles and packs them back only when it completes), and compares the
// arrays and the error state.
template <class Ours, class Ref>
void compare(Pair& a, const char* function, Ours ours, Ref ref, const std::string& what)
{
    ours();
    const int code = SVXMATH1_LASTERROR();
    const std::string text = SVXMATH1_LASTERRORTEXT();
    try {
        ref();
        ASSERT_EQ(code, 0) << what << ": " << text;
    } catch (const svx::RealRangeError& e) {
        ASSERT_EQ(code, SVX_ERR_REAL_RANGE) << what;
        ASSERT_EQ(text, std::string(function) + ": " + e.what()) << what;
    }
    a.expectSame(what);
}

TEST(LongDoubleReference, Four1AndRealftGiveTheSameRealsAndFailures)
{
    std::mt19937_64 rng(20261224);
    int failures = 0;
    for (int count = 1; count <= 2048; count *= 2) {
        for (int direction : {1, -1}) {
            for (int k = 0; k < int(Kind::Count); ++k) {
                const Kind kind = Kind(k);
                for (int trial = 0; trial < (count <= 64 ? 8 : count <= 512 ? 3 : 1); ++trial) {
                    const std::string what = std::to_string(count) + " direction " + std::to_string(direction) + " " +
                                             kindName(kind) + " trial " + std::to_string(trial);
                    for (int function = 0; function < 2; ++function) {
                        Pair a;
                        for (int i = 1; i <= MessCapacity; ++i) a.set(i, i <= 2 * count ? value(rng, kind) : -77.0L);
                        if (function == 0) {
                            compare(
                                a, "FOUR1", [&] { FOUR1(&a.p, Integer(count), Integer(direction)); },
                                [&] {
                                    std::vector<double> d(2 * count + 1);
                                    ld::widen(a.ref->first(), 2 * count, d.data());
                                    ld::four1(d.data(), count, direction);
                                    ld::pack(d.data(), 2 * count, a.ref->first());
                                },
                                "FOUR1 " + what);
                        } else {
                            compare(
                                a, "REALFT", [&] { REALFT(&a.p, Integer(count), Integer(direction)); },
                                [&] {
                                    std::vector<double> d(2 * count + 1);
                                    ld::widen(a.ref->first(), 2 * count, d.data());
                                    ld::realft(d.data(), count, direction);
                                    ld::pack(d.data(), 2 * count, a.ref->first());
                                },
                                "REALFT " + what);
                        }
                        failures += SVXMATH1_LASTERROR() != 0;
                    }
                }
            }
        }
    }
    // The huge values overflow in some transforms: the failures were compared.
    EXPECT_GT(failures, 0);
}

TEST(LongDoubleReference, SmooftGivesTheSameRealsAndFailures)
{
    std::mt19937_64 rng(1224);
    struct Job {
        int n;
        long double window;
        Kind kind;
    };
    // Edge sizes (two points, m = 4096 exactly, the first m beyond the
    // caller's array, the largest n), windows from none to ones that clear
    // every frequency, then random jobs of every kind.
    std::vector<Job> jobs = {{2, 0, Kind::Random},       {2, 7000, Kind::Random},   {3, 1, Kind::SmallIntegers},
                             {4096, 0, Kind::Random},    {4076, 10, Kind::Random},  {4077, 10, Kind::FewBits},
                             {3000, 20, Kind::Random},   {3000, 20, Kind::Sparse},  {5000, 0, Kind::Spread},
                             {5000, 5692, Kind::Random}, {1000, 0.25L, Kind::Huge}, {1000, 20, Kind::Tiny}};
    std::uniform_int_distribution<int> n(2, 5000);
    std::uniform_real_distribution<long double> w(0, 60);
    for (int i = 0; i < 80; ++i) jobs.push_back({n(rng), std::round(w(rng) * 4) / 4, Kind(i % int(Kind::Count))});
    for (const Job& job : jobs) {
        Pair a;
        for (int i = 1; i <= MessCapacity; ++i) a.set(i, i <= job.n ? value(rng, job.kind) : -77.0L);
        const Real window(job.window);
        compare(
            a, "SMOOFT", [&] { SMOOFT(&a.p, Integer(job.n), window); },
            [&] { ld::smooft(a.ref->first(), job.n, window.value()); },
            "SMOOFT n " + std::to_string(job.n) + " window " + std::to_string(double(job.window)) + " " +
                kindName(job.kind));
    }
}

}  // namespace

// SPLINE and SPLINEVALUE against the implementation they replaced, kept
// here as it was (the long double expressions rounded at every store, the
// differences and quotients in double where they were exact or not halfway):
// on random point sets that reach the cases where the double arithmetic must
// give way (values at or near a halfway point between two Reals, cancelling
// terms, exponents far apart, zeros, values at the ends of the range of
// Real), every second derivative, every value, every failure code and every
// failure text must be the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "libs/svxmath3/svxmath3.h"
#include "types/svxargs.h"
#include "types/svxstatus.h"

namespace {

namespace previous {

using svx::LibError;

// Rounds to the precision of a Real (throws svx::RealRangeError when the
// value has no Real representation).
inline long double R(long double v) { return svx::roundToRealDouble(v); }

// The natural-end marker test: an end derivative above this selects the
// natural end.  The bound is held as a Real so that a caller's 9.9E29, which
// rounds to the same Real, still counts as a clamped derivative.
const long double kNaturalBound = svx::roundToReal(0.99E30L);

// The argument checks of the library (types/svxargs.h) serve the copy too.
using svx::requireCount;

// The ordering of Reals as integers: the exponent byte above the 39-bit
// fraction, negated for a negative value; every zero pattern is 0.  Two Reals
// compare as their keys, so a search needs no conversion.
inline std::int64_t orderKey(const Real& r) noexcept
{
    std::uint32_t lo;
    std::uint16_t hi;
    std::memcpy(&lo, r.b, 4);
    std::memcpy(&hi, r.b + 4, 2);
    const std::uint64_t e = lo & 0xFFu;
    const std::uint64_t f = (lo >> 8) | (std::uint64_t{hi & 0x7FFFu} << 24);
    const auto mag = e != 0 ? static_cast<std::int64_t>((e << 39) | f) : std::int64_t{0};
    return (hi & 0x8000u) ? -mag : mag;
}

// p - q for doubles in *s; true when that difference is exact (Knuth's
// two-sum of p and -q has no error term).
inline bool exactDifference(double p, double q, double* s)
{
    *s = p - q;
    const double bb = *s - p;
    return (p - (*s - bb)) + (-q - bb) == 0;
}

// R((p - q) / h) for Reals p, q and h held as doubles: by way of double
// arithmetic when the difference is exact in double, else in long double.
inline long double ratio(double p, double q, double h)
{
    double s;
    if (exactDifference(p, q, &s)) return svx::roundRealQuotient(s, h);
    return R((static_cast<long double>(p) - q) / h);
}

// R((p - q) / (r - t)) for Reals held as doubles, likewise.
inline long double ratio(double p, double q, double r, double t)
{
    double s, d;
    if (exactDifference(p, q, &s) && exactDifference(r, t, &d)) return svx::roundRealQuotient(s, d);
    return R((static_cast<long double>(p) - q) / (static_cast<long double>(r) - t));
}

void spline(PMess xp, PMess yp, int n, long double yp1, long double ypn, PMess y2p)
{
    requireCount("point count", n, 2);
    // The points are widened once into doubles, which hold every Real
    // exactly; y2 and u hold values rounded to Real (exact as doubles too), and y2
    // is packed into the caller's array only when the whole solution stands,
    // so a failed call leaves it as it was.  Arithmetic runs in long double:
    // every element is read into a long double first.
    std::vector<double> work(4 * (static_cast<std::size_t>(n) + 1));
    double* const xs = work.data();
    double* const ys = xs + n + 1;
    double* const u = ys + n + 1;
    double* const y2 = u + n + 1;
    for (int i = 1; i <= n; ++i) {
        xs[i] = xp[i - 1].asDouble();
        ys[i] = yp[i - 1].asDouble();
    }
    const auto x = [xs](int i) -> long double { return xs[i]; };
    const auto y = [ys](int i) -> long double { return ys[i]; };
    // The abscissae are checked before anything is written.  Equal
    // neighbours would divide by zero; a change of direction makes the
    // system meaningless.  A strictly decreasing set is accepted: its second
    // derivatives are those of the same points in increasing order (only
    // SPLINEVALUE needs increasing abscissae).
    const bool rising = x(2) > x(1);
    for (int i = 1; i < n; ++i) {
        const long double lo = x(i), hi = x(i + 1);
        if (hi == lo)
            throw LibError(SVX_ERR_ZERO_DIVISOR,
                           "abscissae " + std::to_string(i) + " and " + std::to_string(i + 1) + " are equal");
        if ((hi > lo) != rising)
            throw LibError(SVX_ERR_ARGUMENT, "abscissae change direction at index " + std::to_string(i + 1));
    }

    if (!(yp1 <= kNaturalBound)) {
        y2[1] = 0.0;
        u[1] = 0.0;
    } else {
        const long double h = x(2) - x(1);
        y2[1] = -0.5;
        u[1] = static_cast<double>(R((3.0L / h) * ((y(2) - y(1)) / h - yp1)));
    }
    long double y2prev = y2[1];
    long double uprev = u[1];
    for (int i = 2; i <= n - 1; ++i) {
        const long double xm = x(i - 1), xi = x(i), xn = x(i + 1);
        const long double ym = y(i - 1), yi = y(i), yn = y(i + 1);
        const long double sig = ratio(xs[i], xs[i - 1], xs[i + 1], xs[i - 1]);  // R((xi - xm) / (xn - xm))
        const long double p = R(sig * y2prev + 2.0L);
        y2prev = ratio(static_cast<double>(sig), 1.0, static_cast<double>(p));  // R((sig - 1) / p)
        y2[i] = static_cast<double>(y2prev);
        const long double ui = R((yn - yi) / (xn - xi) - (yi - ym) / (xi - xm));
        uprev = R((6.0L * ui / (xn - xm) - sig * uprev) / p);
        u[i] = static_cast<double>(uprev);
    }
    long double qn = 0.0L, un = 0.0L;
    if (!(ypn <= kNaturalBound)) {
        qn = 0.0L;
        un = 0.0L;
    } else {
        const long double h = x(n) - x(n - 1);
        qn = 0.5L;
        un = R((3.0L / h) * (ypn - (y(n) - y(n - 1)) / h));
    }
    const long double un1 = u[n - 1], y2n1 = y2[n - 1];
    long double next = R((un - qn * un1) / (qn * y2n1 + 1.0L));
    y2[n] = static_cast<double>(next);
    for (int k = n - 1; k >= 1; --k) {
        const long double y2k = y2[k], uk = u[k];
        next = R(y2k * next + uk);
        y2[k] = static_cast<double>(next);
    }
    // Every value is a Real already: packing cannot fail.
    for (int i = 1; i <= n; ++i) y2p[i - 1] = Real(y2[i]);
}

long double splineValue(PMess xa, PMess ya, PMess y2a, int n, const Real& xr)
{
    requireCount("point count", n, 2);
    // Bisection on the stored abscissae by their integer keys.
    const std::int64_t key = orderKey(xr);
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (orderKey(xa[k - 1]) > key)
            khi = k;
        else
            klo = k;
    }
    const double xd = xr.asDouble(), lod = xa[klo - 1].asDouble(), hid = xa[khi - 1].asDouble();
    // h = R(xhi - xlo), a = R((xhi - x) / h), b = R((x - xlo) / h), in
    // double arithmetic where it gives the same Reals.
    const double hd = svx::roundRealSum(hid, -lod);
    const long double h = hd;
    if (h == 0.0L)
        throw LibError(SVX_ERR_ZERO_DIVISOR,
                       "abscissae " + std::to_string(klo) + " and " + std::to_string(khi) + " are equal");
    const long double a = ratio(hid, xd, hd);
    const long double b = ratio(xd, lod, hd);
    return a * ya[klo - 1].value() + b * ya[khi - 1].value() +
           ((a * a * a - a) * y2a[klo - 1].value() + (b * b * b - b) * y2a[khi - 1].value()) * (h * h) / 6.0L;
}

// The exports as they wrapped the two routines.
void SPLINE(PMess* x, PMess* y, int16_t n, Real yp1, Real ypn, PMess* y2, svx::CallStatus& st)
{
    svx::guarded(st, "SPLINE", [&] { spline(*x, *y, n, yp1.value(), ypn.value(), *y2); });
}

Real SPLINEVALUE(PMess* xa, PMess* ya, PMess* y2a, int16_t n, Real x, svx::CallStatus& st)
{
    Real result;
    svx::guarded(st, "SPLINEVALUE", [&] { result = Real(splineValue(*xa, *ya, *y2a, n, x)); });
    return result;
}

}  // namespace previous

// ------------------------------------------------------------ the cases

struct Arrays {
    std::unique_ptr<Mess> x = std::make_unique<Mess>(), y = std::make_unique<Mess>();
    std::unique_ptr<Mess> ours = std::make_unique<Mess>(), before = std::make_unique<Mess>();
    PMess px = x->first(), py = y->first(), pOurs = ours->first(), pBefore = before->first();
};

// The kinds of point sets.
enum Kind {
    kSmooth,      // a peak on an uneven grid, with noise
    kNoise,       // pure noise
    kDyadic,      // small integers over powers of two: exact arithmetic, many halfway cases
    kLinear,      // a straight line with a few ulps of noise: cancelling terms
    kHuge,        // ordinates near the top of the range of Real
    kTiny,        // ordinates near the bottom of the range, with zeros
    kAcrossZero,  // abscissae through zero, with exponents far apart
    kKinds
};

// A Real next to v (offset steps of its last bit).
Real nudged(long double v, int steps)
{
    const Real r(v);
    if (r.value() == 0 || steps == 0) return r;
    return Real(r.value() * (1 + std::ldexp(static_cast<long double>(steps), -39)));
}

void make(Arrays& p, std::mt19937_64& rng, int n, Kind kind, bool falling)
{
    std::uniform_real_distribution<long double> u(0, 1);
    const long double scale = kind == kAcrossZero ? 1 : std::ldexp(1.0L, int(rng() % 40) - 20);
    long double t = kind == kAcrossZero ? -0.5L * n * 0.01L : (u(rng) - 0.5L) * 10 * scale;
    for (int i = 1; i <= MessCapacity; ++i) {
        (*p.ours)[i] = Real(-99);
        (*p.before)[i] = Real(-99);
        if (i > n) continue;
        long double step;
        switch (kind) {
        case kDyadic: step = std::ldexp(1.0L + static_cast<long double>(rng() % 4), int(rng() % 3) - 1); break;
        case kAcrossZero: step = 0.01L * (1 + int(rng() % 3)); break;
        default: step = (rng() % 50 == 0 ? 1e-6L : 0.01L + u(rng)) * scale;
        }
        t += falling ? -step : step;
        long double xv = t;
        if (kind == kAcrossZero && rng() % 4 == 0) xv = t + std::ldexp(u(rng), -30);  // tiny near zero
        (*p.x)[i] = Real(xv);
        long double v = 0;
        switch (kind) {
        case kSmooth: v = 100 * std::exp(-t * t / (scale * scale * 400)) + u(rng); break;
        case kNoise: v = (u(rng) - 0.5L) * 1e6L; break;
        case kDyadic: v = std::ldexp(static_cast<long double>(int(rng() % 33) - 16), -int(rng() % 4)); break;
        case kLinear: v = nudged(3 * t + 1, int(rng() % 5) - 2).value(); break;
        case kHuge: v = (rng() % 2 ? 1 : -1) * std::ldexp(1.0L + u(rng), 120 + int(rng() % 6)); break;
        case kTiny: v = rng() % 3 == 0 ? 0 : (u(rng) - 0.5L) * std::ldexp(1.0L, -120 + int(rng() % 8)); break;
        case kAcrossZero: v = std::sin(t * 7) * 10 + (rng() % 5 == 0 ? 0 : u(rng)); break;
        default: break;
        }
        (*p.y)[i] = Real(v);
    }
}

TEST(Previous, SplineValuesAndFailuresAreTheSameBitForBit)
{
    std::mt19937_64 rng(20261225);
    std::uniform_real_distribution<long double> u(0, 1);
    svx::CallStatus st;
    int cases = 0, failures = 0, valueFailures = 0;
    for (int c = 0; c < 700; ++c) {
        const auto kind = static_cast<Kind>(c % kKinds);
        // Mostly short sets, some long ones up to the capacity.
        const int n = c % 10 == 0 ? 2 + int(rng() % 4999) : 2 + int(rng() % (c % 3 == 0 ? 8 : 120));
        const bool falling = c % 11 == 10;
        Arrays p;
        make(p, rng, n, kind, falling);
        // Natural ends, given derivatives (also huge ones), and the marker either side of 0.99E30.
        const long double ends[] = {1E30L, (u(rng) - 0.5L) * 100, 0.99E30L, 1.0E30L, -5.0L, 3e25L, 0.0L};
        const Real yp1(ends[rng() % 7]), ypn(ends[rng() % 7]);
        SPLINE(&p.px, &p.py, Integer(n), yp1, ypn, &p.pOurs);
        previous::SPLINE(&p.px, &p.py, Integer(n), yp1, ypn, &p.pBefore, st);
        const std::string what = "case " + std::to_string(c) + ", n " + std::to_string(n);
        ASSERT_EQ(SVXMATH3_LASTERROR(), st.code) << what << ": " << SVXMATH3_LASTERRORTEXT();
        ASSERT_EQ(std::string(SVXMATH3_LASTERRORTEXT()), st.text) << what;
        for (int i = 1; i <= MessCapacity; ++i)
            ASSERT_TRUE((*p.ours)[i].identical((*p.before)[i]))
                << what << ": y2[" << i << "] is " << (*p.ours)[i].value() << ", before " << (*p.before)[i].value();
        ++cases;
        if (st.code != 0) {
            ++failures;
            continue;
        }
        // Queries inside, on the nodes, next to the nodes, far beyond both
        // ends, and zero written both ways.
        const long double lo = (*p.x)[1].value(), hi = (*p.x)[n].value(), span = hi - lo;
        for (int q = 0; q < 300; ++q) {
            Real x;
            switch (q % 6) {
            case 0: x = (*p.x)[1 + int(rng() % n)]; break;
            case 1: x = nudged((*p.x)[1 + int(rng() % n)].value(), int(rng() % 7) - 3); break;
            case 2: x = Real(lo + (u(rng) * 3 - 1) * span); break;
            case 3: x = Real(lo + u(rng) * span * std::ldexp(1.0L, int(rng() % 80) - 20)); break;
            case 4: x = Real(q % 12 == 4 ? 0.0L : -0.0L); break;
            default: x = Real(lo + u(rng) * span);
            }
            const Real ours = SPLINEVALUE(&p.px, &p.py, &p.pOurs, Integer(n), x);
            const int code = SVXMATH3_LASTERROR();
            const std::string text = SVXMATH3_LASTERRORTEXT();
            const Real before = previous::SPLINEVALUE(&p.px, &p.py, &p.pBefore, Integer(n), x, st);
            ASSERT_EQ(code, st.code) << what << " at " << x.value() << ": " << text;
            ASSERT_EQ(text, st.text) << what;
            ASSERT_TRUE(ours.identical(before))
                << what << " at " << x.value() << ": " << ours.value() << ", before " << before.value();
            valueFailures += code != 0;
        }
    }
    // The sets must reach the failures too (values beyond the range of Real).
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, cases / 2);
    EXPECT_GT(valueFailures, 0);
}

// Hand-made sets at the edges: halfway points of Reals as exact results,
// equal and reversed abscissae, the shortest sets, abscissae of both signs
// and zero patterns with stray bits.
TEST(Previous, EdgeSetsAreTheSameBitForBit)
{
    svx::CallStatus st;
    struct Set {
        std::vector<long double> x, y;
        long double yp1, ypn;
    };
    const long double half = std::ldexp(1.0L, -40);  // half the last bit of 1
    const std::vector<Set> sets = {
        {{0, 1}, {1, 1 + half}, 1E30L, 1E30L},
        {{0, 1}, {0, 0}, 0, 0},
        {{1, 2, 3}, {1, 1 + 3 * half, 1}, 1E30L, 1E30L},
        {{-2, -1, 0, 1, 2}, {4, 1, 0, 1, 4}, 1E30L, 1E30L},
        {{-2, -1, 0, 1, 2}, {4, 1, 0, 1, 4}, -4, 4},
        {{0, 1, 1, 2}, {0, 1, 2, 3}, 1E30L, 1E30L},
        {{0, 1, 0.5L, 2}, {0, 1, 2, 3}, 1E30L, 1E30L},
        {{3, 2, 1, 0}, {0, 1, 8, 27}, 1E30L, 1E30L},
        {{0, 1e-30L, 1, 1e30L}, {1, -1, 1, -1}, 1E30L, 1E30L},
        {{0, 1, 2, 3}, {1e38L, -1e38L, 1e38L, -1e38L}, 1E30L, 1E30L},
        {{0, 1, 2}, {1e-38L, 0, 1e-38L}, 1E30L, 1E30L},
    };
    for (std::size_t s = 0; s < sets.size(); ++s) {
        Arrays p;
        const int n = int(sets[s].x.size());
        for (int i = 1; i <= n; ++i) {
            (*p.x)[i] = Real(sets[s].x[i - 1]);
            (*p.y)[i] = Real(sets[s].y[i - 1]);
        }
        SPLINE(&p.px, &p.py, Integer(n), Real(sets[s].yp1), Real(sets[s].ypn), &p.pOurs);
        previous::SPLINE(&p.px, &p.py, Integer(n), Real(sets[s].yp1), Real(sets[s].ypn), &p.pBefore, st);
        ASSERT_EQ(SVXMATH3_LASTERROR(), st.code) << "set " << s;
        ASSERT_EQ(std::string(SVXMATH3_LASTERRORTEXT()), st.text) << "set " << s;
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE((*p.ours)[i].identical((*p.before)[i])) << "set " << s << " y2[" << i << "]";
        if (st.code != 0) continue;
        std::vector<Real> queries = {Real(0.0L), Real(-0.0L), Real(0.25L), Real(-7), Real(1e20L), Real(half)};
        const std::uint8_t junkZero[6] = {0, 0x55, 0x12, 0, 0, 0x80};
        queries.push_back(Real::fromBytes(junkZero));
        for (long double v : sets[s].x) {
            queries.emplace_back(v);
            queries.push_back(nudged(v, 1));
            queries.push_back(nudged(v, -1));
            queries.emplace_back(v + 0.5L);
        }
        for (const Real& q : queries) {
            const Real ours = SPLINEVALUE(&p.px, &p.py, &p.pOurs, Integer(n), q);
            const int code = SVXMATH3_LASTERROR();
            const Real before = previous::SPLINEVALUE(&p.px, &p.py, &p.pBefore, Integer(n), q, st);
            EXPECT_EQ(code, st.code) << "set " << s << " at " << q.value();
            EXPECT_TRUE(ours.identical(before))
                << "set " << s << " at " << q.value() << ": " << ours.value() << ", before " << before.value();
        }
    }
    // Too few points, too many: the same failures.
    Arrays p;
    for (int n : {-1, 0, 1, 5001}) {
        SPLINE(&p.px, &p.py, Integer(n), Real(1E30L), Real(1E30L), &p.pOurs);
        previous::SPLINE(&p.px, &p.py, Integer(n), Real(1E30L), Real(1E30L), &p.pBefore, st);
        EXPECT_EQ(SVXMATH3_LASTERROR(), st.code) << n;
        EXPECT_EQ(std::string(SVXMATH3_LASTERRORTEXT()), st.text) << n;
        SPLINEVALUE(&p.px, &p.py, &p.pOurs, Integer(n), Real(1));
        const int code = SVXMATH3_LASTERROR();
        const std::string text = SVXMATH3_LASTERRORTEXT();
        previous::SPLINEVALUE(&p.px, &p.py, &p.pBefore, Integer(n), Real(1), st);
        EXPECT_EQ(code, st.code) << n;
        EXPECT_EQ(text, st.text) << n;
    }
}

// SPLINEVALUE on arrays SPLINE never produced: abscissae out of order (the
// bisection must visit the same nodes), repeated ones, zero patterns with
// stray bits, and second derivatives of any size.
TEST(Previous, ValuesOnArbitraryArraysAreTheSameBitForBit)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<long double> u(0, 1);
    svx::CallStatus st;
    Arrays p;
    std::unique_ptr<Mess> y2 = std::make_unique<Mess>();
    PMess py2 = y2->first();
    for (int c = 0; c < 200; ++c) {
        const int n = 2 + int(rng() % 60);
        for (int i = 1; i <= n; ++i) {
            (*p.x)[i] = Real((u(rng) - 0.3L) * 100);
            if (rng() % 8 == 0) (*p.x)[i] = (*p.x)[1 + int(rng() % i)];
            if (rng() % 16 == 0) {
                const std::uint8_t junk[6] = {0, std::uint8_t(rng()), 0x12, 0, 0, std::uint8_t(rng() % 2 ? 0x80 : 0)};
                (*p.x)[i] = Real::fromBytes(junk);
            }
            (*p.y)[i] = Real((u(rng) - 0.5L) * std::ldexp(1.0L, int(rng() % 60) - 30));
            (*y2)[i] = Real((u(rng) - 0.5L) * std::ldexp(1.0L, int(rng() % 60) - 30));
        }
        for (int q = 0; q < 100; ++q) {
            const Real x = q % 3 == 0 ? (*p.x)[1 + int(rng() % n)] : Real((u(rng) - 0.4L) * 120);
            const Real ours = SPLINEVALUE(&p.px, &p.py, &py2, Integer(n), x);
            const int code = SVXMATH3_LASTERROR();
            const std::string text = SVXMATH3_LASTERRORTEXT();
            const Real before = previous::SPLINEVALUE(&p.px, &p.py, &py2, Integer(n), x, st);
            ASSERT_EQ(code, st.code) << "case " << c << " at " << x.value();
            ASSERT_EQ(text, st.text) << "case " << c;
            ASSERT_TRUE(ours.identical(before))
                << "case " << c << " at " << x.value() << ": " << ours.value() << ", before " << before.value();
        }
    }
}

}  // namespace

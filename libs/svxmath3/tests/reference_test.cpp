// SPLINE and SPLINEVALUE against the spline written the direct way, packing
// every stored value into the Real array at once, on random point sets: the
// library's second derivatives and values must be the same bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "libs/svxmath3/svxmath3.h"

namespace {

// ------------------------------------------------ the direct spline

inline long double R(long double v) { return Real(v).value(); }

// The bound is rounded to Real because the end derivatives compared with it arrive as Reals: a
// caller's 0.99E30 then equals the bound and counts as clamped, while 1E30 lies above it and is
// natural.
const long double kNaturalBound = R(0.99E30L);

// A non-owning 1-based view of a Real array. Since set() rounds to Real, whatever is read back
// later is the rounded value, which is what the bit-for-bit comparison depends on.
struct Vec {
    Real* p;
    long double operator()(long i) const { return p[i - 1].value(); }
    void set(long i, long double v) const { p[i - 1] = Real(v); }
};

// False where the library must refuse the points.
bool spline(PMess xp, PMess yp, int n, long double yp1, long double ypn, PMess y2p)
{
    const Vec x{xp}, y{yp}, y2{y2p};
    const bool rising = x(2) > x(1);
    // Runs before the first write to y2, so refused points leave the -99 fill in place. An equal
    // first pair is caught at i = 1, whatever rising came out as.
    for (int i = 1; i < n; ++i)
        if (x(i + 1) == x(i) || (x(i + 1) > x(i)) != rising) return false;
    std::vector<long double> u(static_cast<std::size_t>(n) + 1);
    // From here until the back substitution, y2(i) and u[i] are not second derivatives but the
    // coefficients of y2[i] = y2(i) * y2[i+1] + u[i]. A natural end makes both 0, which forces
    // y2[1] to 0.
    if (!(yp1 <= kNaturalBound)) {
        y2.set(1, 0.0L);
        u[1] = 0.0L;
    } else {
        const long double h = x(2) - x(1);
        y2.set(1, -0.5L);
        u[1] = R((3.0L / h) * ((y(2) - y(1)) / h - yp1));
    }
    long double y2prev = y2(1);
    // Forward elimination of the tridiagonal system. With x = 1, 2, 3, y = 0, 1, 4 and natural
    // ends: sig = 0.5, p = 2, y2(2) = -0.25, ui = 3 - 1 = 2 and u[2] = (6 * 2 / 2) / 2 = 3. Each
    // R() is a rounding point of the result; merging two expressions or dropping one can change
    // the last bit.
    for (int i = 2; i <= n - 1; ++i) {
        const long double xm = x(i - 1), xi = x(i), xn = x(i + 1);
        const long double ym = y(i - 1), yi = y(i), yn = y(i + 1);
        // Lies between 0 and 1 for falling abscissae too, as both differences change sign
        // together. That keeps p at 1 or more, so the divisions by p are never by zero.
        const long double sig = R((xi - xm) / (xn - xm));
        const long double p = R(sig * y2prev + 2.0L);
        y2prev = R((sig - 1.0L) / p);
        y2.set(i, y2prev);
        const long double ui = R((yn - yi) / (xn - xi) - (yi - ym) / (xi - xm));
        u[i] = R((6.0L * ui / (xn - xm) - sig * u[i - 1]) / p);
    }
    // Left at 0 for a natural end, these make the last second derivative 0 / 1 = 0.
    long double qn = 0.0L, un = 0.0L;
    if (ypn <= kNaturalBound) {
        const long double h = x(n) - x(n - 1);
        qn = 0.5L;
        un = R((3.0L / h) * (ypn - (y(n) - y(n - 1)) / h));
    }
    long double next = R((un - qn * u[n - 1]) / (qn * y2(n - 1) + 1.0L));
    y2.set(n, next);
    // Back substitution has to run downwards: each step reads the coefficient in y2(k) and then
    // overwrites it with the final value. In the example above, y2[3] = 0 gives y2[2] = -0.25 * 0
    // + 3 = 3.
    for (int k = n - 1; k >= 1; --k) {
        next = R(y2(k) * next + u[k]);
        y2.set(k, next);
    }
    return true;
}

long double splineValue(PMess xap, PMess yap, PMess y2ap, int n, long double x)
{
    const Vec xa{xap}, ya{yap}, y2a{y2ap};
    int klo = 1, khi = n;
    // Nodes 1 and n are never compared, so an x outside the range ends in the first or last
    // interval. An equal node moves klo, which puts x in the interval to its right.
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (xa(k) > x)
            khi = k;
        else
            klo = k;
    }
    const long double h = R(xa(khi) - xa(klo));
    const long double a = R((xa(khi) - x) / h);
    const long double b = R((x - xa(klo)) / h);
    // a and b are the weights of the two nodes; at the left node a = 1 and b = 0, so the cubic
    // terms vanish and ya(klo) remains. The sum is returned unrounded so that the caller can test
    // whether it fits a Real.
    return a * ya(klo) + b * ya(khi) + ((a * a * a - a) * y2a(klo) + (b * b * b - b) * y2a(khi)) * (h * h) / 6.0L;
}

// ------------------------------------------------------------ the cases

struct Points {
    // The arrays must be declared before the pointers below, which are initialised from them. The
    // pointers are members because the library takes the address of a PMess variable.
    std::unique_ptr<Mess> x = std::make_unique<Mess>(), y = std::make_unique<Mess>();
    std::unique_ptr<Mess> ours = std::make_unique<Mess>(), ref = std::make_unique<Mess>();
    PMess px = x->first(), py = y->first(), py2 = ours->first();
};

// Abscissae with uneven steps (some tiny, some of other magnitudes, rising
// or falling, negative and positive), ordinates of a smooth curve with
// noise or of pure noise.
void make(Points& p, std::mt19937_64& rng, int n, bool falling)
{
    std::uniform_real_distribution<long double> u(0, 1);
    const long double scale = std::ldexp(1.0L, int(rng() % 40) - 20);
    long double t = (u(rng) - 0.5L) * 10 * scale;
    const bool noise = rng() % 3 == 0;
    // Goes on to the full capacity so that both result arrays hold the same marker beyond n, where
    // a stray write would show up.
    for (int i = 1; i <= MessCapacity; ++i) {
        (*p.ours)[i] = Real(-99);
        (*p.ref)[i] = Real(-99);
        if (i > n) continue;
        // Even the tiny step is far above the last bit of t at these sizes, so neighbours stay
        // distinct after rounding to Real.
        const long double step = (rng() % 50 == 0 ? 1e-6L : 0.01L + u(rng)) * scale;
        t += falling ? -step : step;
        (*p.x)[i] = Real(t);
        const long double v = noise ? (u(rng) - 0.5L) * 1e6L : 100 * std::exp(-t * t / (scale * scale * 400)) + u(rng);
        (*p.y)[i] = Real(v);
    }
}

TEST(Reference, SplineAndItsValuesAreTheDirectOnesBitForBit)
{
    std::mt19937_64 rng(1618);
    std::vector<int> sizes = {2, 3, 4, 5, 17, 100, 1000, 3000, 5000};
    for (int i = 0; i < 25; ++i) sizes.push_back(2 + int(rng() % 4999));
    std::uniform_real_distribution<long double> u(0, 1);
    for (std::size_t c = 0; c < sizes.size(); ++c) {
        const int n = sizes[c];
        Points p;
        // Every fifth set falls; these coincide with ends[4], so their first end is always clamped
        // at -5.
        make(p, rng, n, c % 5 == 4);
        // Natural ends, clamped ends, and the marker just either side of 0.99E30.
        const long double ends[] = {1E30L, (u(rng) - 0.5L) * 100, 0.99E30L, 1.0E30L, -5.0L};
        const long double yp1 = ends[c % 5], ypn = ends[(c / 2) % 5];
        SPLINE(&p.px, &p.py, Integer(n), Real(yp1), Real(ypn), &p.py2);
        // Gets the derivatives after rounding to Real, exactly as the library receives them.
        const bool ok = spline(p.x->first(), p.y->first(), n, Real(yp1).value(), Real(ypn).value(), p.ref->first());
        const std::string what = "n " + std::to_string(n);
        ASSERT_EQ(SVXMATH3_LASTERROR() == 0, ok) << what << ": " << SVXMATH3_LASTERRORTEXT();
        for (int i = 1; i <= MessCapacity; ++i)
            ASSERT_TRUE((*p.ours)[i].identical((*p.ref)[i]))
                << what << ": y2[" << i << "] is " << (*p.ours)[i].value() << ", directly " << (*p.ref)[i].value();
        if (!ok || c % 5 == 4) continue;  // values need rising abscissae
        // Queries inside, on the nodes, and beyond both ends.
        const long double lo = (*p.x)[1].value(), hi = (*p.x)[n].value(), span = hi - lo;
        for (int q = 0; q < 2000; ++q) {
            // Reaches a tenth of the span beyond either end.
            long double at = lo + (u(rng) * 1.2L - 0.1L) * span;
            if (q % 4 == 0) at = (*p.x)[1 + int(rng() % n)].value();
            const Real x(at);
            const Real ours = SPLINEVALUE(&p.px, &p.py, &p.py2, Integer(n), x);
            Real ref;
            // Far outside, a wild end cubic may leave the range of Real.
            const bool fits =
                Real::tryFrom(splineValue(p.x->first(), p.y->first(), p.ref->first(), n, x.value()), &ref);
            // An out-of-range value must be reported as such, and ref must then match the 0 that a
            // failed call returns.
            ASSERT_EQ(SVXMATH3_LASTERROR(), fits ? 0 : SVX_ERR_REAL_RANGE) << SVXMATH3_LASTERRORTEXT();
            ASSERT_TRUE(ours.identical(ref))
                << what << " at " << at << ": " << ours.value() << ", directly " << ref.value();
        }
    }
}

TEST(Reference, BisectionOrdersNegativeZeroAndMixedSigns)
{
    // Abscissae across zero, queried at zero written both ways and at each node.
    Points p;
    const long double xs[] = {-3, -1, -0.25L, 0, 0.5L, 2, 7};
    const int n = 7;
    for (int i = 1; i <= n; ++i) {
        (*p.x)[i] = Real(xs[i - 1]);
        (*p.y)[i] = Real(xs[i - 1] * xs[i - 1] - 1);
    }
    SPLINE(&p.px, &p.py, n, Real(1E30L), Real(1E30L), &p.py2);
    ASSERT_TRUE(spline(p.x->first(), p.y->first(), n, 1E30L, 1E30L, p.ref->first()));
    // The signs matter to the search: -1e-30 belongs to the interval from -0.25 to 0, while every
    // form of zero belongs to the one from 0 to 0.5.
    std::vector<Real> queries = {Real(0.0L), Real(-0.0L), Real(-1e-30L), Real(1e-30L), Real(-10), Real(10)};
    const std::uint8_t junkZero[6] = {0, 0x55, 0x12, 0, 0, 0x80};  // exponent 0: the value 0
    queries.push_back(Real::fromBytes(junkZero));
    for (long double v : xs) queries.emplace_back(v);
    for (const Real& q : queries) {
        const Real ours = SPLINEVALUE(&p.px, &p.py, &p.py2, n, q);
        const Real ref(splineValue(p.x->first(), p.y->first(), p.ref->first(), n, q.value()));
        EXPECT_TRUE(ours.identical(ref)) << q.value();
    }
}

}  // namespace

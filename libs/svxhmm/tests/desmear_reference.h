// The spline, the objective and the correction factors of the desmearing
// library as they were written before the objective and the correction
// worked on doubles converted once: every value through the caller's 6-byte
// Reals, the spline found by bisection and both logarithms and the
// exponential of every term taken in long double.  The tests hold the
// library to these, bit for bit.
#pragma once

#include <cmath>
#include <memory>

#include "libs/svxhmm/desmear.h"
#include "types/svxstatus.h"

namespace hmmref {

using svx::MessView;
using svx::hmm::Sample;

// A forward sweep leaves elimination factors in y2 and the reduced right side in U, then a
// backward pass turns y2 into the second derivatives. Each value stored in a Real is rounded, so
// merging or regrouping steps changes the last bits the tests compare.
inline void spline(const MessView& x, const MessView& y, int n, long double yp1, long double ypn, const MessView& y2)
{
    if (n < 2) throw svx::LibError(SVX_ERR_ARGUMENT, "a spline needs at least 2 points, not " + std::to_string(n));
    svx::checkCount("spline", n);
    for (int i = 1; i < n; ++i)
        if (!(x[i + 1].value() > x[i].value()))
            throw svx::LibError(SVX_ERR_ZERO_DIVISOR,
                                "spline abscissae do not increase at point " + std::to_string(i + 1));
    auto u = std::make_unique<Mess>();
    Mess& U = *u;
    // The negated comparison sends kNaturalEnd (1e30), and also a NaN, to the natural end with
    // second derivative 0.
    if (!(yp1 <= 0.99e30L)) {
        y2[1] = 0;
        U[1] = 0;
    } else {
        y2[1] = -0.5L;
        const long double h = x[2].value() - x[1].value();
        U[1] = (3.0L / h) * ((y[2].value() - y[1].value()) / h - yp1);
    }
    // With equal spacing and a natural start, i = 2 gives sig = 0.5, p = 2 and y2[2] = (0.5 - 1) /
    // 2 = -0.25.
    for (int i = 2; i <= n - 1; ++i) {
        const Real sig = (x[i].value() - x[i - 1].value()) / (x[i + 1].value() - x[i - 1].value());
        const Real p = sig.value() * y2[i - 1].value() + 2.0L;
        y2[i] = (sig.value() - 1.0L) / p.value();
        U[i] = (y[i + 1].value() - y[i].value()) / (x[i + 1].value() - x[i].value()) -
               (y[i].value() - y[i - 1].value()) / (x[i].value() - x[i - 1].value());
        // Reads back the slope difference already rounded to Real; folding both assignments into
        // one would lose that rounding.
        U[i] =
            (6.0L * U[i].value() / (x[i + 1].value() - x[i - 1].value()) - sig.value() * U[i - 1].value()) / p.value();
    }
    Real qn, un;
    if (!(ypn <= 0.99e30L)) {
        qn = 0;
        un = 0;
    } else {
        qn = 0.5L;
        const long double h = x[n].value() - x[n - 1].value();
        un = (3.0L / h) * (ypn - (y[n].value() - y[n - 1].value()) / h);
    }
    y2[n] = (un.value() - qn.value() * U[n - 1].value()) / (qn.value() * y2[n - 1].value() + 1.0L);
    // Must run downwards, because y2[k + 1] has to be final before y2[k] uses it.
    for (int k = n - 1; k >= 1; --k) y2[k] = y2[k].value() * y2[k + 1].value() + U[k].value();
}

// Bisection narrows to one interval: with n = 5 and x between points 2 and 3, k = 3 lowers khi to
// 3, then k = 2 raises klo to 2. An x outside the table uses the first or last interval, so the
// cubic is extrapolated.
inline Real splinevalue(const MessView& xa, const MessView& ya, const MessView& y2a, int n, long double x)
{
    int klo = 1;
    int khi = n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (xa[k].value() > x)
            khi = k;
        else
            klo = k;
    }
    const Real h = xa[khi].value() - xa[klo].value();
    if (h.value() == 0) throw svx::LibError(SVX_ERR_ZERO_DIVISOR, "spline evaluated on a zero interval");
    const Real a = (xa[khi].value() - x) / h.value();
    const Real b = (x - xa[klo].value()) / h.value();
    const long double A = a.value(), B = b.value(), H = h.value();
    return A * ya[klo].value() + B * ya[khi].value() +
           ((A * A * A - A) * y2a[klo].value() + (B * B * B - B) * y2a[khi].value()) * (H * H) / 6.0L;
}

// Rounds w, both logarithms and the running sum to Real at each point, but keeps shift in long
// double, unlike extrapolate_sample.
inline Real func(const Sample& s, long double sigma)
{
    using svx::roundToReal;
    using svx::hmm::objectiveLog;
    const long double D = s.D.value(), K = s.K.value();
    const long double shift = K * sigma * sigma;
    const long double broadening = std::exp(K * K * sigma * sigma / 2.0L);
    const long double va = s.va.value(), ve = s.ve.value();
    // These raw pointers are 0-based, so point i is v[i - 1] here and s.v[i] elsewhere.
    const PMess v = s.v.get(), E = s.E.get();
    long double sum = 0;
    for (int i = 1; i <= s.n; ++i) {
        const long double vi = v[i - 1].value();
        if (vi < va || vi > ve) continue;
        const long double w = roundToReal(vi + shift);
        long double a = roundToReal(objectiveLog(splinevalue(s.v, s.G, s.G2, s.n, w).value()));
        const long double b = roundToReal(objectiveLog(E[i - 1].value() * broadening * std::exp(D - K * w)));
        // Only the spline's logarithm is replaced by 1; b keeps a negative or zero value.
        if (a <= 0) a = 1;
        const long double d = a - b;
        sum = roundToReal(sum + d * d);
    }
    return Real(sum);
}

// Covers all n points, ignoring the fit range, and rounds shift to Real before adding it to the
// volume.
inline void extrapolate_sample(const Sample& s, long double sigma, const MessView& f)
{
    const long double D = s.D.value(), K = s.K.value();
    const Real shift = K * sigma * sigma;
    const long double broadening = std::exp(K * K * sigma * sigma / 2.0L);
    for (int i = 1; i <= s.n; ++i) {
        const Real w = s.v[i].value() + shift.value();
        const long double g = splinevalue(s.v, s.G, s.G2, s.n, w.value()).value();
        f[i] = g / (std::exp(D - K * w.value()) * broadening);
    }
}

}  // namespace hmmref

/*
 * Integrates measured curves, converts calibration fits into molar masses, forms mass averages and
 * picks the points for a light-scattering fit. The functions share only constants; input arrays
 * are 1-based and belong to the caller. A calibration passes through fitCalibrationLine and
 * massesFromLine, and the masses then go to averagesOver together with a distribution. On the
 * light-scattering path peakMaxima has to run first, because lallsFitRange takes both its limits
 * and its half-height thresholds from the maxima.
 */
#include "libs/svxsigna/signa_core.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "libs/svxsigna/signa_deps.h"
#include "types/svxstatus.h"

namespace svx::signa {

namespace {

constexpr long double kLn10 = 2.302585L;  // the decimal 2.302585, not the exact ln 10
constexpr int kMaxPasses = 20;
constexpr long double kTolerance = 0.001L;
constexpr long double kStartEstimate = -1E30L;

std::string numberText(long double v)
{
    std::ostringstream s;
    s.precision(12);
    s << v;
    return s.str();
}

}  // namespace

std::unique_ptr<Mess> newWorkArray() { return std::make_unique<Mess>(); }

long double divide(long double a, long double b, const char* what)
{
    if (b == 0.0L) throw LibError(SVX_ERR_ZERO_DIVISOR, std::string("division by zero: ") + what);
    return a / b;
}

void requireIncreasing(const char* what, PMess x, long n)
{
    MessView xv(x, what);
    // With n below 2 there is nothing to compare and the call succeeds, so a minimum count has to
    // be checked separately.
    for (long i = 2; i <= n; ++i) {
        if (!(xv[i].value() > xv[i - 1].value())) {
            throw LibError(SVX_ERR_ARGUMENT, std::string(what) + " must increase strictly, but point " +
                                                 std::to_string(i) + " (" + numberText(xv[i]) +
                                                 ") does not lie above point " + std::to_string(i - 1) + " (" +
                                                 numberText(xv[i - 1]) + ")");
        }
    }
}

int integrateSpline(PMess x, PMess y, long n, Real a, Real b, Real& result)
{
    requireCount("integration", n, 2);
    requireIncreasing("the abscissae of the integrated curve", x, n);
    auto y2 = newWorkArray();
    naturalSpline(x, y, n, y2->first());
    auto f = [&](Real u) { return splineValue(x, y, y2->first(), n, u).value(); };

    const long double width = b.value() - a.value();
    Real os = kStartEstimate;
    Real ost = kStartEstimate;
    Real st;
    long it = 0;  // point count of the trapezoid refinement, kept through one integration
    for (int pass = 1; pass <= kMaxPasses; ++pass) {
        if (pass == 1) {
            st = 0.5L * width * (f(a) + f(b));
            it = 1;
        } else {
            // A refinement evaluates only the midpoints of the current intervals. On 0..8 with it
            // = 2, del is 4 and u takes 2 and 6; the old st already covers the other points and is
            // averaged in.
            const Real del = width / static_cast<long double>(it);
            Real u = a.value() + 0.5L * del.value();
            Real sum = 0;
            for (long k = 1; k <= it; ++k) {
                sum = sum.value() + f(u);
                u = u.value() + del.value();
            }
            st = 0.5L * (st.value() + width * sum.value() / static_cast<long double>(it));
            it *= 2;
        }
        // If the curve were u*u on 0..2, st would go from 4 to 0.5*(4 + 2*1) = 3, and s = (12 -
        // 4)/3 = 2.667, the exact integral.
        const Real s = (4.0L * st.value() - ost.value()) / 3.0L;
        result = s;
        // The test is relative and strict, so estimates that are all 0 do not count as converged
        // and run through all 20 passes.
        if (std::fabs(s.value() - os.value()) < kTolerance * std::fabs(os.value())) return pass;
        os = s;
        ost = st;
    }
    return kMaxPasses;
}

Averages averagesOver(PMess v, PMess masses, PMess w, long first, long last, Real vA, Real vB)
{
    MessView vv(v, "volumes"), mv(masses, "molar masses"), wv(w, "distribution");
    Real s0 = 0, sm1 = 0, s1 = 0, s2 = 0;
    long inside = 0;
    for (long i = first; i <= last; ++i) {
        const long double vi = vv[i].value();
        if (!(vA.value() <= vi && vi <= vB.value())) continue;
        // Counted apart from s0 so that limits without a point are reported differently from a
        // distribution that sums to 0.
        ++inside;
        const long double wi = wv[i].value();
        const long double mi = mv[i].value();
        // Two points with w = 1 and masses 100 and 200 give the sums 2, 0.015, 300 and 50000,
        // hence mn = 133.3, mw = 150 and mz = 166.7.
        s0 = s0.value() + wi;
        sm1 = sm1.value() + divide(wi, mi, "a distribution value by a molar mass of 0");
        s1 = s1.value() + wi * mi;
        s2 = s2.value() + mi * mi * wi;
    }
    if (inside == 0) {
        throw LibError(SVX_ERR_ARGUMENT, "no point of the curve lies inside the peak limits " + numberText(vA) +
                                             " .. " + numberText(vB) + " ml");
    }
    Averages r;
    r.mn = divide(s0.value(), sm1.value(), "the averages (the sum of w/M is 0)");
    r.mw = divide(s1.value(), s0.value(), "the averages (the sum of the distribution is 0)");
    r.mz = divide(s2.value(), s1.value(), "the averages (the sum of w*M is 0)");
    return r;
}

CalibrationLine fitCalibrationLine(PMess x, PMess y, long used)
{
    const Real slope = lineSlope(x, y, used);
    const Real intercept = lineIntercept(x, y, used, slope);
    CalibrationLine line;
    // The factor turns lg into ln. A slope of -0.2 and an intercept of 9 give K = 0.460517 and D =
    // 20.723265; at volume 20 massesFromLine then returns e^11.512925, about 100000, as lg M = 5
    // demands.
    line.K = std::fabs(slope.value()) * kLn10;
    line.D = std::fabs(intercept.value()) * kLn10;
    return line;
}

void massesFromLine(const CalibrationLine& line, PMess v, long n, PMess masses)
{
    MessView vv(v, "volumes"), mv(masses, "molar masses");
    for (long i = 1; i <= n; ++i) mv[i] = std::exp(line.D.value() - line.K.value() * vv[i].value());
}

PeakMaxima peakMaxima(PMess B, PMess C, PMess D, long last)
{
    MessView bv(B, "volumes"), cv(C, "concentration"), dv(D, "light scattering");
    PeakMaxima p;
    Real dmax = dv[1];
    Real cmax = cv[1];
    // Needs last to be at least 20, where i = 10 is the single candidate; below that both found
    // flags stay false and both indices 0.
    for (long i = 10; i <= last - 10; ++i) {
        if (dv[i].value() >= dmax.value()) {
            dmax = dv[i];
            p.vD = bv[i];
            p.iD = i;
            p.foundD = true;
        }
        if (cv[i].value() >= cmax.value()) {
            cmax = cv[i];
            p.vC = bv[i];
            p.iC = i;
            p.foundC = true;
        }
    }
    p.dMax = dmax;
    p.cMax = cmax;
    return p;
}

FitRange lallsFitRange(PMess B, PMess C, PMess D, long m2, const PeakMaxima& peaks)
{
    MessView bv(B, "volumes"), cv(C, "concentration"), dv(D, "light scattering");
    FitRange r;
    long first = 1;
    while (first <= m2 && bv[first].value() < peaks.vD.value()) ++first;
    // Starts one before first, so an empty selection counts as 0 points.
    long last = first - 1;
    while (last + 1 <= m2 && bv[last + 1].value() <= peaks.vC.value()) ++last;
    const long selected = last - first + 1;
    // An index of 0 means that no maximum was found; widening from it would leave the 1-based
    // grid.
    if (selected < 3 && peaks.iD > 0 && peaks.iC > 0) {
        r.widened = true;
        long lo = std::min(peaks.iD, peaks.iC), hi = std::max(peaks.iD, peaks.iC);
        long a = lo, b = hi;
        // Both ends move in one step: maxima on points 50 and 51 give 49..52. At an edge of the
        // grid only the free side grows.
        while (b - a + 1 < 3 && (a > 1 || b < m2)) {
            if (a > 1) --a;
            if (b < m2) ++b;
        }
        const long double dHalf = peaks.dMax.value() / 2, cHalf = peaks.cMax.value() / 2;
        auto aboveHalf = [&](long i) { return dv[i].value() >= dHalf && cv[i].value() >= cHalf; };
        while (lo > 1 && aboveHalf(lo - 1)) --lo;
        while (hi < m2 && aboveHalf(hi + 1)) ++hi;
        first = std::min(a, lo);
        last = std::max(b, hi);
    }
    r.first = first;
    r.last = last;
    // Without widening the last selected point does not enter the fit.
    const long fitLast = r.widened ? last : last - 1;
    // For maxima on points 40 and 44 the range is 40..44 and points receives 40..43. Point 44
    // still counts in skipped if it has no molar mass.
    for (long i = first; i <= last; ++i) {
        const bool usable = cv[i].value() > 0 && dv[i].value() > 0;
        if (!usable) {
            ++r.skipped;
            continue;
        }
        if (i <= fitLast) r.points.push_back(i);
    }
    return r;
}

}  // namespace svx::signa

#include "signa_core.h"

#include <cmath>
#include <sstream>

#include "signa_deps.h"
#include "svxstatus.h"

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

void requireCount(const char* what, long n, long first)
{
    if (n > MessCapacity) {
        throw LibError(SVX_ERR_CAPACITY, std::string(what) + ": " + std::to_string(n) +
                                             " points exceed the capacity of " +
                                             std::to_string(MessCapacity));
    }
    if (n < first) {
        throw LibError(SVX_ERR_ARGUMENT, std::string(what) + ": " + std::to_string(n) +
                                             " points given, at least " + std::to_string(first) +
                                             " are needed");
    }
}

void requireIncreasing(const char* what, PMess x, long n)
{
    MessView xv(x, what);
    for (long i = 2; i <= n; ++i) {
        if (!(xv[i].value() > xv[i - 1].value())) {
            throw LibError(SVX_ERR_ARGUMENT, std::string(what) + " must increase strictly, but point " +
                                                 std::to_string(i) + " (" + numberText(xv[i]) +
                                                 ") does not lie above point " + std::to_string(i - 1) +
                                                 " (" + numberText(xv[i - 1]) + ")");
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
        const Real s = (4.0L * st.value() - ost.value()) / 3.0L;
        result = s;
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
        ++inside;
        const long double wi = wv[i].value();
        const long double mi = mv[i].value();
        s0 = s0.value() + wi;
        sm1 = sm1.value() + divide(wi, mi, "a distribution value by a molar mass of 0");
        s1 = s1.value() + wi * mi;
        s2 = s2.value() + mi * mi * wi;
    }
    if (inside == 0) {
        throw LibError(SVX_ERR_ARGUMENT, "no point of the curve lies inside the peak limits " +
                                             numberText(vA) + " .. " + numberText(vB) + " ml");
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
    for (long i = 10; i <= last - 10; ++i) {
        if (dv[i].value() >= dmax.value()) {
            dmax = dv[i];
            p.vD = bv[i];
            p.foundD = true;
        }
        if (cv[i].value() >= cmax.value()) {
            cmax = cv[i];
            p.vC = bv[i];
            p.foundC = true;
        }
    }
    return p;
}

}  // namespace svx::signa

#include "libs/svxhmm/desmear.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/recordfile.h"
#include "files/core/textfile.h"
#include "libs/svxstat1/svxstat1.h"
#include "types/scitext.h"
#include "types/svxstatus.h"

namespace svx::hmm {

namespace {

[[noreturn]] void fail(int code, const std::string& text) { throw LibError(code, text); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Turns a failure reported by SVXSTAT1 into a library error.
void checkStat1(const std::string& what)
{
    if (SVXSTAT1_LASTERROR() != 0) fail(SVX_ERR_NUMERIC, what + ": " + std::string(SVXSTAT1_LASTERRORTEXT()));
}

}  // namespace

Real simplexTolerance() { return Real(0.001L); }

long double lg(long double x)
{
    if (x == 0) return kLgOfZero;
    return std::log(std::fabs(x)) * kLgFactor;
}

long double objectiveLog(long double x)
{
    if constexpr (kSecondBuild) {
        if (!(x > 0)) {
            std::ostringstream s;
            s.precision(15);
            s << "the objective takes the natural logarithm of the non-positive value " << x;
            fail(SVX_ERR_ARGUMENT, s.str());
        }
        return std::log(x);
    } else {
        return lg(x);
    }
}

// ---------------------------------------------------------------- files

std::vector<SignalData> readQzz(const std::string& path)
{
    const std::vector<SignalData> data = elvano::files::readRecords<SignalData>(path, std::size_t(kMaxQzzRecords));
    if (data.size() < std::size_t(kMinQzzRecords))
        fail(SVX_ERR_FILE_READ, quoted(path) + ": the combined trace file holds " + std::to_string(data.size()) +
                                    " records; desmearing needs at least " + std::to_string(kMinQzzRecords));
    return data;
}

void checkQzw(const std::string& path)
{
    const std::vector<std::string> lines = elvano::files::readTextLines(path);
    long double a = 0, b = 0;
    if (lines.size() < 3 || !elvano::files::readNumberCharNumber(lines[2], a, b))
        fail(SVX_ERR_FILE_READ, quoted(path) + ": the concentration result file has no third line with two numbers");
}

Calibration ps_standard_calibration(const std::string& kalFile)
{
    const std::vector<elvano::files::CalibrationPoint> points = elvano::files::readCalibrationFile(kalFile);
    if (points.size() < 2)
        fail(SVX_ERR_FILE_READ, quoted(kalFile) + ": the calibration file holds " + std::to_string(points.size()) +
                                    " points; the calibration line needs at least 2");
    auto x = std::make_unique<Mess>();
    auto y = std::make_unique<Mess>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        (*x)[long(i + 1)] = points[i].volume;
        (*y)[long(i + 1)] = points[i].lgMp;
    }
    // Every point takes part in the fit, as in the evaluation library.
    const int m = int(points.size());
    bool distinct = false;
    for (int i = 2; i <= m && !distinct; ++i) distinct = (*x)[i].value() != (*x)[1].value();
    if (!distinct)
        fail(SVX_ERR_ZERO_DIVISOR, quoted(kalFile) +
                                       ": the calibration file has one elution volume for all fitted points; "
                                       "no line can be fitted");
    const Real slope = K_BER(x->first(), y->first(), Integer(m));
    checkStat1("calibration slope");
    const Real intercept = D_BER(x->first(), y->first(), Integer(m), slope);
    checkStat1("calibration intercept");
    Calibration c;
    c.K = std::fabs(slope.value()) * kLn10;
    c.D = std::fabs(intercept.value()) * kLn10;
    return c;
}

// ---------------------------------------------------------------- spline

void spline(const MessView& x, const MessView& y, int n, long double yp1, long double ypn, const MessView& y2)
{
    if (n < 2) fail(SVX_ERR_ARGUMENT, "a spline needs at least 2 points, not " + std::to_string(n));
    checkCount("spline", n);
    for (int i = 1; i < n; ++i)
        if (!(x[i + 1].value() > x[i].value()))
            fail(SVX_ERR_ZERO_DIVISOR, "spline abscissae do not increase at point " + std::to_string(i + 1));
    // The tridiagonal solve on doubles (every Real is one), 1-based: X, Y the
    // data, S2 the second derivatives as y2 holds them at every moment (so
    // that a value beyond the range of Real leaves y2 as far as filled), U
    // the work column; every value kept is rounded to Real.
    const std::size_t m = std::size_t(n) + 1;
    std::vector<double> X(m), Y(m), S2(m), U(m);
    for (int i = 1; i <= n; ++i) {
        X[std::size_t(i)] = x[i].asDouble();
        Y[std::size_t(i)] = y[i].asDouble();
        S2[std::size_t(i)] = y2[i].asDouble();
    }
    const auto at = [](std::vector<double>& v, int i) -> double& { return v[std::size_t(i)]; };
    const auto real = [](long double v) { return roundToRealDouble(v); };
    try {
        if (!(yp1 <= 0.99e30L)) {
            at(S2, 1) = 0;
            at(U, 1) = 0;
        } else {
            at(S2, 1) = -0.5;
            const long double h = static_cast<long double>(at(X, 2)) - at(X, 1);
            at(U, 1) = real((3.0L / h) * ((static_cast<long double>(at(Y, 2)) - at(Y, 1)) / h - yp1));
        }
        for (int i = 2; i <= n - 1; ++i) {
            const long double xm = at(X, i - 1), xi = at(X, i), xp = at(X, i + 1);
            const long double ym = at(Y, i - 1), yi = at(Y, i), yp = at(Y, i + 1);
            const long double sig = real((xi - xm) / (xp - xm));
            const long double p = real(sig * at(S2, i - 1) + 2.0L);
            at(S2, i) = real((sig - 1.0L) / p);
            const long double u = real((yp - yi) / (xp - xi) - (yi - ym) / (xi - xm));
            at(U, i) = real((6.0L * u / (xp - xm) - sig * at(U, i - 1)) / p);
        }
        long double qn = 0, un = 0;
        if (ypn <= 0.99e30L) {
            qn = 0.5L;
            const long double h = static_cast<long double>(at(X, n)) - at(X, n - 1);
            un = real((3.0L / h) * (ypn - (static_cast<long double>(at(Y, n)) - at(Y, n - 1)) / h));
        }
        at(S2, n) = real((un - qn * at(U, n - 1)) / (qn * at(S2, n - 1) + 1.0L));
        for (int k = n - 1; k >= 1; --k)
            at(S2, k) = real(static_cast<long double>(at(S2, k)) * at(S2, k + 1) + at(U, k));
    } catch (const RealRangeError&) {
        for (int i = 1; i <= n; ++i) y2[i] = S2[std::size_t(i)];
        throw;
    }
    for (int i = 1; i <= n; ++i) y2[i] = S2[std::size_t(i)];
}

Real splinevalue(const MessView& xa, const MessView& ya, const MessView& y2a, int n, long double x)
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
    if (h.value() == 0) fail(SVX_ERR_ZERO_DIVISOR, "spline evaluated on a zero interval");
    const Real a = (xa[khi].value() - x) / h.value();
    const Real b = (x - xa[klo].value()) / h.value();
    const long double A = a.value(), B = b.value(), H = h.value();
    return A * ya[klo].value() + B * ya[khi].value() +
           ((A * A * A - A) * y2a[klo].value() + (B * B * B - B) * y2a[khi].value()) * (H * H) / 6.0L;
}

// ---------------------------------------------------------------- column

int startIndex(const MessView& G)
{
    int k0 = 0;
    for (int i = 1; i <= 30; ++i)
        if (G[i].value() >= G[i + 1].value() && G[i].value() > 0) k0 = i;
    return k0;
}

void shiftColumn(const MessView& G, int count, int k0)
{
    checkCount("light-scattering column", count);
    auto hp = std::make_unique<Mess>();
    Mess& H = *hp;
    // Values beyond the records are not data: the places they would fill hold 0.
    for (int j = 1; j <= count; ++j) H[j] = j + k0 <= count ? G[j + k0] : Real(0);
    for (int i = 1; i <= std::min(count + 100, MessCapacity); ++i) G[i] = 0;
    for (int i = 1; i <= count; ++i) G[i] = H[i];
}

// ---------------------------------------------------------------- objective

namespace {

// roundToReal((a - b) / h) for Reals a, b and h held as doubles: by way of
// roundRealQuotient when the difference is exact in double (then the long
// double one is the same), else in long double.
inline double roundedRatio(double a, double b, double h)
{
    const double d = a - b;
    const double bb = d - a;
    const double err = (a - (d - bb)) - (b + bb);
    if (err == 0) return roundRealQuotient(d, h);
    return roundToRealDouble((static_cast<long double>(a) - b) / h);
}

// Binary search of splinevalue() on the prepared volumes (0-based klo).
int bisect(const PreparedSample& p, long double x)
{
    int klo = 1, khi = p.n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (p.x[std::size_t(k - 1)] > x)
            khi = k;
        else
            klo = k;
    }
    return klo - 1;
}

[[gnu::always_inline]] inline double splineAt(const PreparedSample& p, double x, int& klo)
{
    if (p.n < 2) fail(SVX_ERR_ZERO_DIVISOR, "spline evaluated on a zero interval");
    // The interval of the binary search: the last k < n with x[k] <= x, or
    // the first.  Over strictly increasing volumes and rising x a walk from
    // the last interval finds it.
    if (!p.increasing || (klo > 0 && !(p.x[std::size_t(klo)] <= x)) || klo > p.n - 2)
        klo = bisect(p, x);
    else
        while (klo + 1 < p.n - 1 && p.x[std::size_t(klo + 1)] <= x) ++klo;
    const std::size_t lo = std::size_t(klo), hi = lo + 1;
    const double h = p.h[lo];
    if (std::isnan(h)) throwRealRange(static_cast<long double>(p.x[hi]) - p.x[lo]);
    if (h == 0) fail(SVX_ERR_ZERO_DIVISOR, "spline evaluated on a zero interval");
    // The weights times the reciprocal of h first: the difference, the
    // reciprocal and the product round by 2^-53 each, the long double way
    // (difference and quotient) by 2^-64 each.
    const double rh = p.rh[lo];
    double A, B;
    const double qa = (p.x[hi] - x) * rh, qb = (x - p.x[lo]) * rh;
    if (!roundToRealWithin(qa, std::fabs(qa) * 0x1p-51, A)) A = roundedRatio(p.x[hi], x, h);
    if (!roundToRealWithin(qb, std::fabs(qb) * 0x1p-51, B)) B = roundedRatio(x, p.x[lo], h);
    // The cubic in double first: each of its monomials passes at most ten
    // roundings, so the double value and the long double one each lie within
    // 10 * 2^-53 (and 10 * 2^-64) of the sum of the monomials' magnitudes M
    // from the exact value; where everything within 2^-47 M of the double
    // value rounds to one Real, that is the Real of the long double way (M
    // far above the subnormal range, where that bound holds).
    const double yl = p.y[lo], yh = p.y[hi], y2l = p.y2[lo], y2h = p.y2[hi], hh6 = h * h / 6;
    const double A3 = A * A * A, B3 = B * B * B;
    const double cubic = A * yl + B * yh + ((A3 - A) * y2l + (B3 - B) * y2h) * hh6;
    const double M =
        std::fabs(A * yl) + std::fabs(B * yh) +
        ((std::fabs(A3) + std::fabs(A)) * std::fabs(y2l) + (std::fabs(B3) + std::fabs(B)) * std::fabs(y2h)) * hh6;
    double r;
    if (M > 0x1p-900 && roundToRealWithin(cubic, M * 0x1p-47, r)) return r;
    const long double Al = A, Bl = B;
    return roundToRealDouble(Al * yl + Bl * yh +
                             ((Al * Al * Al - Al) * y2l + (Bl * Bl * Bl - Bl) * y2h) * p.hh[lo] / 6.0L);
}

// roundToReal(objectiveLog(g)) for a spline value g (a Real).  glibc's double
// log is within 0.52 ulp (2^-52.9 relative), its logl within a few ulps of
// long double, and 0.43429 and the product in double add 2^-52 more, so the
// double way lies within 2^-51.3 of the value of the long double way: where
// everything within 2^-49 of it rounds to one Real, that is the Real sought.
// Elsewhere, and for g = 0 or a non-positive g in the second build, the long
// double way.
inline double firstLog(double g)
{
    const bool fast = kSecondBuild ? g > 0 : g != 0;
    if (fast) {
        double v = std::log(std::fabs(g));
        if constexpr (!kSecondBuild) v *= static_cast<double>(kLgFactor);
        double r;
        if (roundToRealWithin(v, std::fabs(v) * 0x1p-49, r)) return r;
    }
    return roundToRealDouble(objectiveLog(g));
}
}  // namespace

PreparedSample prepareSample(const Sample& s)
{
    PreparedSample p;
    p.n = s.n;
    const std::size_t n = std::size_t(std::max(s.n, 0));
    p.x.resize(n);
    p.y.resize(n);
    p.y2.resize(n);
    p.e.resize(n);
    p.lnEd.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        p.x[i] = s.v[long(i + 1)].asDouble();
        p.y[i] = s.G[long(i + 1)].asDouble();
        p.y2[i] = s.G2[long(i + 1)].asDouble();
        p.e[i] = s.E[long(i + 1)].asDouble();
        p.lnEd[i] = p.e[i] != 0 ? std::log(std::fabs(p.e[i])) : 0.0;
    }
    const std::size_t intervals = n > 0 ? n - 1 : 0;
    p.h.resize(intervals);
    p.hh.resize(intervals);
    p.rh.resize(intervals);
    for (std::size_t k = 0; k < intervals; ++k) {
        p.increasing = p.increasing && p.x[k + 1] > p.x[k];
        Real h;
        if (Real::tryFrom(static_cast<long double>(p.x[k + 1]) - p.x[k], &h)) {
            p.h[k] = h.asDouble();
            p.hh[k] = h.value() * h.value();
            p.rh[k] = 1 / h.asDouble();
        } else {
            p.h[k] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    p.D = s.D.value();
    p.K = s.K.value();
    p.va = s.va.value();
    p.ve = s.ve.value();
    return p;
}

double splineValue(const PreparedSample& p, double x, int& klo) { return splineAt(p, x, klo); }

Real func(const Sample& s, long double sigma) { return func(prepareSample(s), sigma); }

Real func(const PreparedSample& p, long double sigma)
{
    // Each term's two logarithms are rounded to Real as they are kept; the
    // sum is kept as a Real too.  Every step is taken in double first, with a
    // bound on its distance from the value the long double way rounds, and
    // the long double way where the bound leaves the Real open.
    const long double D = p.D, K = p.K;
    const long double shift = K * sigma * sigma;
    const long double spread = K * K * sigma * sigma / 2.0L;
    const long double broadening = std::exp(spread);
    // shift = shiftHi + shiftLo exactly.
    const double shiftHi = static_cast<double>(shift), shiftLo = static_cast<double>(shift - shiftHi);
    const bool shiftFits = std::fabs(shiftHi) < 1e300;
    // The second logarithm is log(E * e^spread * e^(D - K w)) = ln|E| + spread
    // + (D - K w) (times 0.43429 in the first build), taken without its exp()
    // and log(): the long double way differs from that sum by the errors of
    // expl, logl and of four roundings, a few 2^-64 of M = |ln E| + spread +
    // |D| + 2 |K w|, and the sum in double (ln E by glibc's log, within 0.52
    // ulp, spread, K w, D - K w and two additions rounded, 0.43429 and the
    // product) by at most 2^-51 (M + |value|).  Both exponentials stay in the normal range of long
    // double for spread and |D - K w| up to 5000.
    const bool spreadFits = spread >= 0 && spread <= 5000;
    const double spreadD = static_cast<double>(spread), Dd = static_cast<double>(D), Kd = static_cast<double>(K);
    const double factor = kSecondBuild ? 1.0 : static_cast<double>(kLgFactor);
    int klo = 0;
    double sum = 0;  // a Real
    for (int i = 0; i < p.n; ++i) {
        const double vi = p.x[std::size_t(i)];
        if (vi < p.va || vi > p.ve) continue;
        // w = Real(vi + shift): the double sum lies within 2^-53 of itself
        // and shiftLo of the exact sum, the long double one within 2^-64.
        double w;
        const double ws = vi + shiftHi;
        if (!shiftFits || !roundToRealWithin(ws, std::fabs(ws) * (0x1p-53 + 0x1p-63) + std::fabs(shiftLo), w))
            w = roundToRealDouble(vi + shift);
        double a = firstLog(splineAt(p, w, klo));
        const double e = p.e[std::size_t(i)];
        const double kw = Kd * w, t = Dd - kw, lnE = p.lnEd[std::size_t(i)];
        double b;
        const bool fast = (kSecondBuild ? e > 0 : e != 0) && spreadFits && std::fabs(t) <= 5000;
        const double v = (lnE + spreadD + t) * factor;
        const double M = std::fabs(lnE) + spreadD + std::fabs(Dd) + 2 * std::fabs(kw);
        if (!fast || !roundToRealWithin(v, (M + std::fabs(v)) * 0x1p-51 + M * 0x1p-56 + 0x1p-60, b))
            b = roundToRealDouble(objectiveLog(e * broadening * std::exp(D - K * w)));
        if (a <= 0) a = 1;
        // sum + (a - b)^2: the long double way rounds a - b (2^-64), its
        // square and the sum (2^-64 each); the double one a - b and its square
        // (2^-53 each) and the sum (2^-53).
        const double d = a - b, sq = d * d, next = sum + sq;
        double r;
        if (roundToRealWithin(next, sq * 0x1p-51 + std::fabs(next) * 0x1p-53 + (sq + std::fabs(next)) * 0x1p-62, r))
            sum = r;
        else
            sum = roundToRealDouble(sum + (static_cast<long double>(a) - b) * (static_cast<long double>(a) - b));
    }
    return Real(sum);
}

// ---------------------------------------------------------------- simplex

Ranking rankVertices(const Values& y)
{
    Ranking r;
    r.ilo = 1;
    if (y[1].value() > y[2].value()) {
        r.ihi = 1;
        r.inhi = 2;
    } else {
        r.ihi = 2;
        r.inhi = 1;
    }
    for (int i = 1; i <= kVertices; ++i) {
        if (y[i].value() < y[r.ilo].value()) r.ilo = i;
        if (y[i].value() > y[r.ihi].value()) {
            r.inhi = r.ihi;
            r.ihi = i;
        } else if (y[i].value() > y[r.inhi].value() && i != r.ihi) {
            r.inhi = i;
        }
    }
    return r;
}

long double relativeSpread(long double yhi, long double ylo)
{
    const long double den = std::fabs(yhi) + std::fabs(ylo);
    if (den == 0) return 0;
    return 2.0L * std::fabs(yhi - ylo) / den;
}

Real amotry(Simplex& p, Values& y, Vertex& psum, int ihi, long double factor, const Objective& f, int& evaluations)
{
    Vertex ptry{};
    const Real c1 = (1.0L - factor) / kDims;
    const Real c2 = c1.value() - factor;
    for (int j = 1; j <= kDims; ++j) ptry[j] = psum[j].value() * c1.value() - p[ihi][j].value() * c2.value();
    const Real ytry = f(ptry);
    ++evaluations;
    if (ytry.value() < y[ihi].value()) {
        y[ihi] = ytry;
        for (int j = 1; j <= kDims; ++j) {
            psum[j] = psum[j].value() + ptry[j].value() - p[ihi][j].value();
            p[ihi][j] = ptry[j];
        }
    }
    return ytry;
}

namespace {
void vertexSums(const Simplex& p, Vertex& psum)
{
    for (int j = 1; j <= kDims; ++j) {
        Real sum = 0;
        for (int i = 1; i <= kVertices; ++i) sum = sum.value() + p[i][j].value();
        psum[j] = sum;
    }
}
}  // namespace

int amoeba(Simplex& p, Values& y, long double ftol, const Objective& f)
{
    int evaluations = 0;
    Vertex psum{};
    vertexSums(p, psum);
    for (;;) {
        const Ranking r = rankVertices(y);
        const long double rtol = relativeSpread(y[r.ihi].value(), y[r.ilo].value());
        if (rtol < ftol) break;
        if (evaluations >= kEvaluationLimit) break;
        const Real ytry = amotry(p, y, psum, r.ihi, -1.0L, f, evaluations);
        if (ytry.value() <= y[r.ilo].value()) {
            amotry(p, y, psum, r.ihi, 2.0L, f, evaluations);
        } else if (ytry.value() >= y[r.inhi].value()) {
            const Real ysave = y[r.ihi];
            const Real ycontr = amotry(p, y, psum, r.ihi, 0.5L, f, evaluations);
            if (ycontr.value() >= ysave.value()) {
                for (int i = 1; i <= kVertices; ++i) {
                    if (i == r.ilo) continue;
                    for (int j = 1; j <= kDims; ++j) {
                        p[i][j] = 0.5L * (p[i][j].value() + p[r.ilo][j].value());
                        psum[j] = p[i][j];
                    }
                    y[i] = f(psum);
                    ++evaluations;
                }
                vertexSums(p, psum);
            }
        }
    }
    return evaluations;
}

void start_simplex(Real D, Real K, Simplex& p)
{
    static constexpr long double sigma[kVertices + 1] = {0, 0.1L, 0.2L, 0.3L, 0.4L};
    static constexpr long double delta[kVertices + 1] = {0, -0.5L, 0.5L, -0.2L, 0.2L};
    for (int i = 1; i <= kVertices; ++i) {
        p[i][1] = sigma[i];
        p[i][2] = D.value() + delta[i];
        p[i][3] = K.value() + delta[i];
    }
}

// ---------------------------------------------------------------- results

void extrapolate_sample(const Sample& s, long double sigma, const MessView& f)
{
    extrapolate_sample(prepareSample(s), sigma, f);
}

void extrapolate_sample(const PreparedSample& p, long double sigma, const MessView& f)
{
    const long double D = p.D, K = p.K;
    const Real shift = K * sigma * sigma;
    const long double broadening = std::exp(K * K * sigma * sigma / 2.0L);
    // g / (e^t * broadening) in double first, e^t as e^th (1 + tl) with th + tl
    // = t split exactly: glibc's exp is within 0.52 ulp and the five
    // roundings add 2^-53 each, so the double value lies within 2^-50.3 of
    // the long double one (itself within a few 2^-64 of the exact quotient);
    // where everything within 2^-47 of it rounds to one Real, that is the
    // Real sought.
    const double br = static_cast<double>(broadening);
    const bool brFits = br >= 1 && br < 1e300;
    int klo = 0;
    for (int i = 1; i <= p.n; ++i) {
        const double w = roundRealSum(p.x[std::size_t(i - 1)], shift.asDouble());
        const double g = splineAt(p, w, klo);
        const long double t = D - K * w;
        const double th = static_cast<double>(t), tl = static_cast<double>(t - th);
        double r;
        if (brFits && std::fabs(th) < 600) {
            const double q = g / (std::exp(th) * (1 + tl) * br);
            if (roundToRealWithin(q, std::fabs(q) * 0x1p-47, r)) {
                f[i] = r;
                continue;
            }
        }
        f[i] = g / (std::exp(t) * broadening);
    }
}

std::string pkaLine(Real D, Real K, Real sigma) { return formatSci(D) + " " + formatSci(K) + " " + formatSci(sigma); }

Result desmear_sample(const std::string& inFile, const std::string& kalFile, PMess v1, PMess ev, PMess grev)
{
    if (!v1 || !ev || !grev) fail(SVX_ERR_ARGUMENT, "an array argument is missing");

    // Names of the sibling files.
    const std::string qzzName = elvano::files::existingCompanion(inFile, elvano::files::ext::DesmearTrace);
    const std::string qzwName = elvano::files::existingCompanion(inFile, elvano::files::ext::ConcResults);
    const std::string pkaName = elvano::files::companionPath(inFile, elvano::files::ext::PeakLine);

    // All input is read and checked before the caller's arrays are touched.
    const std::vector<SignalData> data = readQzz(qzzName);
    if constexpr (!kSecondBuild) checkQzw(qzwName);
    const Calibration cal = ps_standard_calibration(kalFile);
    const int used = int(data.size()) - 16;  // records that take part in the fit
    for (int i = 1; i < used; ++i)
        if (!(data[std::size_t(i)].x.value() > data[std::size_t(i - 1)].x.value()))
            fail(SVX_ERR_ZERO_DIVISOR, "the elution volumes of the combined trace file " + quoted(qzzName) +
                                           " do not increase at record " + std::to_string(i + 1));

    Result r;
    r.recordCount = int(data.size());
    const int count = r.recordCount;
    {
        // The start index decides whether any point is left to fit.
        auto g = std::make_unique<Mess>();
        for (int i = 1; i <= 31; ++i) (*g)[i] = data[std::size_t(i - 1)].z;
        if (startIndex(MessView(g->first())) + 1 > count - 16)
            fail(SVX_ERR_ARGUMENT, "the combined trace file " + quoted(qzzName) + " leaves no point in the fit range");
    }
    const MessView v(v1, "v1"), E(ev, "ev"), G(grev, "grev");
    for (int i = 1; i <= count; ++i) {
        v[i] = data[std::size_t(i - 1)].x;
        E[i] = data[std::size_t(i - 1)].y;
        G[i] = data[std::size_t(i - 1)].z;
    }

    r.k0 = startIndex(G);
    shiftColumn(G, count, r.k0);

    // The last 16 points take no further part.
    r.n = count - 16;
    r.va = v[r.k0 + 1];
    r.ve = v[r.n];
    r.D = cal.D;
    r.K = cal.K;

    auto y2p = std::make_unique<Mess>();
    Sample s{v, E, G, MessView(y2p->first(), "y2"), r.n, cal.D, cal.K, r.va, r.ve};
    spline(s.v, s.G, s.n, kNaturalEnd, kNaturalEnd, s.G2);

    const PreparedSample prepared = prepareSample(s);
    // The objective depends on sigma alone, which the simplex now and then
    // visits again: the values found are kept (sigma is a Real, so its
    // double stands for it).
    std::vector<std::pair<double, Real>> known;
    const Objective objective = [&prepared, &known](const Vertex& x) {
        const double sigma = x[1].asDouble();
        for (const auto& [at, value] : known)
            if (at == sigma) return value;
        const Real value = func(prepared, sigma);
        known.emplace_back(sigma, value);
        return value;
    };
    // The simplex of the fit: SVXHMM sets it up with start_simplex(); the
    // second build builds it here, in work arrays of this call.
    auto work = std::make_unique<Simplex>();
    auto values = std::make_unique<Values>();
    Simplex& p = *work;
    Values& y = *values;
    if constexpr (kSecondBuild) {
        const long double sig0[kVertices + 1] = {0, 0.1L, 0.2L, 0.3L, 0.4L};
        const long double off[kVertices + 1] = {0, -0.5L, 0.5L, -0.2L, 0.2L};
        for (int i = 1; i <= kVertices; ++i) {
            p[i][1] = sig0[i];
            p[i][2] = cal.D.value() + off[i];
            p[i][3] = cal.K.value() + off[i];
        }
    } else {
        start_simplex(cal.D, cal.K, p);
    }
    for (int i = 1; i <= kVertices; ++i) y[i] = objective(p[i]);
    r.startValues = y;
    r.evaluations = amoeba(p, y, simplexTolerance().value(), objective);
    // Sigma is the first coordinate of vertex 4 of the final simplex.
    const Real sigma = p[4][1];
    r.sigma = sigma;

    // The correction factors replace the eluogram.
    extrapolate_sample(prepared, sigma.value(), E);

    elvano::files::writeTextLines(pkaName, {pkaLine(cal.D, cal.K, sigma)});
    return r;
}

}  // namespace svx::hmm

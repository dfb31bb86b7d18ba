/*
 * Fits a calibration of lg M against elution volume and turns a sliced eluogram into molar mass
 * averages and a mass distribution. Model::fit checks the points and fills the fields of one form:
 * a straight line, a natural spline or a polynomial. The evaluation methods branch on the stored
 * code and read that form's fields, so a Model must come from fit before it is asked for values.
 * evaluateSlices takes such a Model, gives each slice a mass and a distribution value, and forms
 * the averages and the peak mass from the slices within the volume limits. Bad input ends in a
 * thrown LibError, not in a partial result.
 */
#include "libs/svxcalib/calib_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "libs/svxsigna/signa_core.h"
#include "libs/svxsigna/signa_deps.h"
#include "types/svxstatus.h"

namespace svx::calib {

namespace {

constexpr long double kLn10 = 2.302585L;  // the decimal of the calibration files, not the exact ln 10

std::string num(long double v, int digits = 6)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Lg", digits, v);
    return buf;
}

// Being noreturn, it lets a function such as modelName end in this call without a return value.
[[noreturn]] void fail(int code, const std::string& text) { throw LibError(code, text); }

// Householder QR least squares: min |A c - y| for the m x k matrix A (row
// major).  Returns c; fails when a column is (numerically) dependent on the
// others.
std::vector<long double> householderSolve(std::vector<long double> A, std::vector<long double> y, std::size_t m,
                                          std::size_t k, const std::string& what)
{
    // The solve works in place: R ends up above the diagonal of A and the reflection vectors on
    // and below it, so R's own diagonal needs this separate array. It requires m >= k, which the
    // point count check in Model::fit ensures.
    std::vector<long double> diag(k);
    long double largest = 0;
    for (std::size_t j = 0; j < k; ++j) {
        long double norm = 0;
        for (std::size_t i = j; i < m; ++i) norm = std::hypot(norm, A[i * k + j]);
        // The sign is opposite to the diagonal element, so the subtraction below adds magnitudes
        // and loses no digits. For a column (3, 4) the norm is 5, alpha is -5 and the reflection
        // vector becomes (8, 4).
        const long double alpha = A[j * k + j] > 0 ? -norm : norm;
        diag[j] = alpha;
        largest = std::max(largest, std::fabs(alpha));
        // A column that depends on earlier ones leaves almost nothing below row j, and back
        // substitution would divide by that remainder. The limit is relative to the largest
        // diagonal so far. Four points at three distinct volumes pass the count check for poly3
        // and are caught here.
        if (norm == 0 || std::fabs(alpha) <= 1e-13L * largest) {
            fail(SVX_ERR_NUMERIC, what + ": the volumes of the points do not determine it (too few distinct volumes)");
        }
        // v = a_j - alpha e_j, stored in place of column j below the diagonal.
        A[j * k + j] -= alpha;
        long double vv = 0;
        for (std::size_t i = j; i < m; ++i) vv += A[i * k + j] * A[i * k + j];
        // Applies the reflection to one vector, from row j down. The dot product must be complete
        // before the first set, because set overwrites what get reads.
        auto reflect = [&](auto get, auto set) {
            long double dot = 0;
            for (std::size_t i = j; i < m; ++i) dot += A[i * k + j] * get(i);
            const long double f = 2 * dot / vv;
            for (std::size_t i = j; i < m; ++i) set(i, get(i) - f * A[i * k + j]);
        };
        for (std::size_t c = j + 1; c < k; ++c)
            reflect([&](std::size_t i) { return A[i * k + c]; },
                    [&](std::size_t i, long double x) { A[i * k + c] = x; });
        // The right-hand side takes the same reflections as the columns; its first k entries then
        // belong to the triangular system solved below.
        reflect([&](std::size_t i) { return y[i]; }, [&](std::size_t i, long double x) { y[i] = x; });
    }
    // Back substitution with R (diagonal in diag, above it in A).
    std::vector<long double> c(k);
    // Runs from the last coefficient to the first, since row jj needs every c of higher index.
    for (std::size_t jj = k; jj-- > 0;) {
        long double s = y[jj];
        for (std::size_t l = jj + 1; l < k; ++l) s -= A[jj * k + l] * c[l];
        c[jj] = s / diag[jj];
    }
    return c;
}

}  // namespace

std::optional<int> modelFromName(std::string_view name)
{
    if (name == "linear") return ModelLinear;
    if (name == "spline") return ModelSpline;
    // The digit serves as both code and degree, so "poly3" gives 3. "poly1" is refused, the
    // straight line being reachable only as "linear".
    if (name.size() == 5 && name.substr(0, 4) == "poly" && name[4] >= '2' && name[4] <= '7') return name[4] - '0';
    return std::nullopt;
}

std::string modelName(int code)
{
    if (code == ModelLinear) return "linear";
    if (code == ModelSpline) return "spline";
    if (code >= ModelPolyMin && code <= ModelPolyMax) return "poly" + std::to_string(code);
    fail(SVX_ERR_ARGUMENT,
         "the calibration model " + std::to_string(code) + " is unknown (1 linear, 2..7 polynomial degree, 8 spline)");
}

Model Model::fit(std::span<const long double> volumes, std::span<const long double> lgMp, int code)
{
    // Comes first because it throws on an unknown code; the code further down can then treat
    // whatever is neither linear nor spline as a degree from 2 to 7.
    const std::string name = modelName(code);
    if (volumes.size() != lgMp.size()) fail(SVX_ERR_ARGUMENT, "the volumes and lg Mp differ in count");
    const std::size_t m = volumes.size();
    if (m > static_cast<std::size_t>(MessCapacity))
        fail(SVX_ERR_CAPACITY,
             std::to_string(m) + " calibration points exceed the capacity of " + std::to_string(MessCapacity));
    for (std::size_t i = 0; i < m; ++i)
        if (!std::isfinite(volumes[i]) || !std::isfinite(lgMp[i]))
            fail(SVX_ERR_ARGUMENT, "calibration point " + std::to_string(i + 1) + " is not a finite number");
    // A polynomial of degree d has d + 1 coefficients, so poly3 needs 4 points. Repeated volumes
    // still count here; each form tests for distinct volumes on its own.
    const std::size_t needed = code == ModelLinear ? 2 : code == ModelSpline ? 3 : std::size_t(code) + 1;
    if (m < needed)
        fail(SVX_ERR_ARGUMENT, "the " + name + " calibration needs at least " + std::to_string(needed) + " points; " +
                                   std::to_string(m) + " given");

    Model md;
    md.code_ = code;
    // The points stay in the caller's order, also for the spline, so that residuals() lines up
    // with the input.
    md.v_.assign(volumes.begin(), volumes.end());
    md.y_.assign(lgMp.begin(), lgMp.end());

    if (code == ModelLinear) {
        auto x = signa::newWorkArray();
        auto y = signa::newWorkArray();
        for (std::size_t i = 0; i < m; ++i) {
            (*x)[long(i + 1)] = volumes[i];
            (*y)[long(i + 1)] = lgMp[i];
        }
        bool distinct = false;
        // Compares the values as stored in the work array, not the long double input, because the
        // line is fitted to the stored ones.
        for (std::size_t i = 1; i < m && !distinct; ++i) distinct = (*x)[long(i + 1)].value() != (*x)[1].value();
        if (!distinct)
            fail(SVX_ERR_ZERO_DIVISOR, "all calibration points have one elution volume; no line can be fitted");
        const signa::CalibrationLine line = signa::fitCalibrationLine(x->first(), y->first(), long(m));
        md.D_ = line.D;
        md.K_ = line.K;
        return md;
    }

    if (code == ModelSpline) {
        // Sorts indices instead of the points, which keeps each lg Mp with its volume and leaves
        // the input untouched.
        std::vector<std::size_t> order(m);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return volumes[a] < volumes[b]; });
        auto x = signa::newWorkArray();
        auto y = signa::newWorkArray();
        auto y2 = signa::newWorkArray();
        for (std::size_t i = 0; i < m; ++i) {
            (*x)[long(i + 1)] = volumes[order[i]];
            (*y)[long(i + 1)] = lgMp[order[i]];
            // Tested after storing, since volumes that differ in long double may coincide in the
            // work array. Equal neighbours would give an interval of width 0, by which lgM and
            // slope divide.
            if (i > 0 && !((*x)[long(i + 1)].value() > (*x)[long(i)].value()))
                fail(SVX_ERR_ARGUMENT, "the spline needs distinct volumes, but two points lie at " +
                                           num((*x)[long(i + 1)].value()) + " ml");
        }
        signa::naturalSpline(x->first(), y->first(), long(m), y2->first());
        for (std::size_t i = 1; i <= m; ++i) {
            md.sx_.push_back((*x)[long(i)].value());
            md.sy_.push_back((*y)[long(i)].value());
            md.sy2_.push_back((*y2)[long(i)].value());
        }
        return md;
    }

    // Polynomial of degree d on the centred and scaled volume.
    const std::size_t k = std::size_t(code) + 1;
    // Centring and scaling bring the volumes into -1..1, which keeps the powers comparable in size
    // and the columns well apart. Volumes 10, 12, 15 and 19 have mean 14 and scale 5, giving t =
    // -0.8, -0.4, 0.2 and 1.
    long double mean = 0;
    for (long double v : volumes) mean += v;
    mean /= static_cast<long double>(m);
    long double scale = 0;
    for (long double v : volumes) scale = std::max(scale, std::fabs(v - mean));
    if (scale == 0)
        fail(SVX_ERR_ARGUMENT, "all calibration points have one elution volume; no " + name + " can be fitted");
    md.centre_ = mean;
    md.scale_ = scale;
    std::vector<long double> A(m * k);
    for (std::size_t i = 0; i < m; ++i) {
        const long double t = (volumes[i] - mean) / scale;
        long double p = 1;
        for (std::size_t j = 0; j < k; ++j, p *= t) A[i * k + j] = p;
    }
    md.coef_ = householderSolve(std::move(A), md.y_, m, k, "the " + name + " calibration");
    return md;
}

long double Model::lgM(long double v) const
{
    if (code_ == ModelLinear) return lnM(v) / kLn10;
    if (code_ == ModelSpline) {
        // A volume on an inner node belongs to the interval on its right: with nodes 10, 12, 15,
        // 19 and v = 12 the search ends at 12..15, where a = 1 and b = 0 return the node's own
        // value. Outside the nodes the first or last cubic is continued.
        const std::size_t n = sx_.size();
        std::size_t lo = 0, hi = n - 1;  // the bisection of the interpolation library
        while (hi - lo > 1) {
            const std::size_t mid = (hi + lo) / 2;
            if (sx_[mid] > v)
                hi = mid;
            else
                lo = mid;
        }
        const long double h = sx_[hi] - sx_[lo];
        const long double a = (sx_[hi] - v) / h, b = (v - sx_[lo]) / h;
        return a * sy_[lo] + b * sy_[hi] + ((a * a * a - a) * sy2_[lo] + (b * b * b - b) * sy2_[hi]) * h * h / 6;
    }
    const long double t = (v - centre_) / scale_;
    long double s = 0;
    for (std::size_t j = coef_.size(); j-- > 0;) s = s * t + coef_[j];
    return s;
}

long double Model::slope(long double v) const
{
    if (code_ == ModelLinear) return -K_.value() / kLn10;
    if (code_ == ModelSpline) {
        const std::size_t n = sx_.size();
        std::size_t lo = 0, hi = n - 1;
        // The interval must be chosen exactly as in lgM, so that the slope belongs to the same
        // cubic as the value.
        while (hi - lo > 1) {
            const std::size_t mid = (hi + lo) / 2;
            if (sx_[mid] > v)
                hi = mid;
            else
                lo = mid;
        }
        const long double h = sx_[hi] - sx_[lo];
        const long double a = (sx_[hi] - v) / h, b = (v - sx_[lo]) / h;
        return (sy_[hi] - sy_[lo]) / h - (3 * a * a - 1) / 6 * h * sy2_[lo] + (3 * b * b - 1) / 6 * h * sy2_[hi];
    }
    const long double t = (v - centre_) / scale_;
    long double s = 0;
    // Horner's scheme for the derivative in t: the constant term drops out and coefficient j is
    // multiplied by j. The division by scale_ afterwards converts from t to ml.
    for (std::size_t j = coef_.size(); j-- > 1;) s = s * t + static_cast<long double>(j) * coef_[j];
    return s / scale_;
}

long double Model::lnM(long double v) const
{
    // The line is held in ln M and the other forms in lg M. lgM calls this method for the line and
    // this method calls lgM for the rest, so the two do not call each other endlessly.
    if (code_ == ModelLinear) return D_.value() - K_.value() * v;
    return kLn10 * lgM(v);
}

long double Model::dlnMdv(long double v) const { return kLn10 * slope(v); }

// Measured minus calculated, in units of lg M.
std::vector<long double> Model::residuals() const
{
    std::vector<long double> r;
    for (std::size_t i = 0; i < v_.size(); ++i) r.push_back(y_[i] - lgM(v_[i]));
    return r;
}

long double Model::rSquared() const
{
    long double mean = 0;
    for (long double y : y_) mean += y;
    mean /= static_cast<long double>(y_.size());
    long double tot = 0, res = 0;
    for (std::size_t i = 0; i < y_.size(); ++i) {
        tot += (y_[i] - mean) * (y_[i] - mean);
        const long double d = y_[i] - lgM(v_[i]);
        res += d * d;
    }
    // With all lg Mp equal there is no scatter to explain and the ratio is undefined; callers must
    // expect a NaN.
    if (tot == 0) return std::numeric_limits<long double>::quiet_NaN();
    return 1 - res / tot;
}

void Model::requireFalling(long double from, long double to) const
{
    if (from > to) std::swap(from, to);
    const std::string name = modelName(code_);
    const std::string range = num(from) + " .. " + num(to) + " ml";
    // The slope is sampled densely (and at the spline's nodes); a sign change
    // between two samples is located by bisection.
    constexpr int kSamples = 4000;
    std::vector<long double> xs;
    // Both ends are included, giving 4001 samples; a range of 8 ml is sampled every 0.002 ml.
    for (int i = 0; i <= kSamples; ++i) xs.push_back(from + (to - from) * i / kSamples);
    for (long double x : sx_)
        if (x > from && x < to) xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    // The sign at the start is the reference for all later samples. A slope of exactly 0 counts as
    // not falling.
    const bool startFalling = slope(xs.front()) < 0;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        if ((slope(xs[i]) < 0) == startFalling) continue;
        long double lo = xs[i - 1], hi = xs[i];
        // Throughout the bisection lo keeps the sign of the start and hi the other one, so the
        // change stays enclosed.
        for (int it = 0; it < 80; ++it) {
            const long double mid = 0.5L * (lo + hi);
            if ((slope(mid) < 0) == startFalling)
                lo = mid;
            else
                hi = mid;
        }
        const long double at = 0.5L * (lo + hi);
        fail(SVX_ERR_ARGUMENT, "the " + name + " calibration does not fall over the sample's range " + range +
                                   ": its slope changes sign at " + num(at) + " ml (lg M = " + num(lgM(at)) +
                                   "); a calibration must be monotonic there");
    }
    // Reached only when all samples share one sign, so the start speaks for the whole range.
    if (!startFalling)
        fail(SVX_ERR_ARGUMENT, "the " + name + " calibration does not fall anywhere in the sample's range " + range +
                                   ": lg M must decrease with the elution volume");
}

SliceResult evaluateSlices(const Model& model, PMess v, PMess h, long n, Real vA, Real vB,
                           std::optional<long double> markHouwinkA)
{
    svx::requireCount("the sliced eluogram", n, 2);
    signa::requireIncreasing("the volumes of the sliced eluogram", v, n);
    // Written as a negated range so that a NaN is refused too. The exponent is later used as 1 /
    // a, which rules out 0.
    if (markHouwinkA && !(*markHouwinkA > 0 && *markHouwinkA <= 2))
        fail(SVX_ERR_ARGUMENT, "the Mark-Houwink exponent a must lie in 0 < a <= 2, not " + num(*markHouwinkA));
    MessView vv(v, "volumes"), hv(h, "eluogram");
    auto M = signa::newWorkArray();
    auto W = signa::newWorkArray();
    auto Q = signa::newWorkArray();  // the weight of each point in the averages
    SliceResult r;
    if (model.code() == ModelLinear) {
        const signa::CalibrationLine line{model.lineD(), model.lineK()};
        signa::massesFromLine(line, v, n, M->first());
        // The spacing of the first two points serves for all slices, so the distribution values
        // rest on evenly spaced volumes.
        const long double dv = vv[2].value() - vv[1].value();
        for (long i = 2; i <= n; ++i) {
            const long double diff = std::fabs((*M)[i].value() - (*M)[i - 1].value());
            if (diff == 0)
                fail(SVX_ERR_ZERO_DIVISOR, "the molar masses of points " + std::to_string(i - 1) + " and " +
                                               std::to_string(i) + " are equal (division by zero)");
            // dv / |dM| converts height per volume into height per mass, and the factor M turns
            // that into height per ln M. The result is close to h / K, the counterpart of the
            // division by the slope in the other branch.
            const Real z = dv / diff;
            (*W)[i] = hv[i].value() * (*M)[i].value() * z.value();
        }
        const signa::Averages avg = signa::averagesOver(v, M->first(), W->first(), 2, n, vA, vB);
        r.mn = avg.mn;
        r.mw = avg.mw;
        r.mz = avg.mz;
        for (long i = 2; i <= n; ++i) (*Q)[i] = (*W)[i];
    } else {
        // Covers the whole trace, not just the peak limits, because every point from the second on
        // is divided by the slope below.
        model.requireFalling(vv[1].value(), vv[n].value());
        for (long i = 1; i <= n; ++i) {
            (*M)[i] = std::exp(model.lnM(vv[i].value()));
            if (i >= 2) (*W)[i] = hv[i].value() / std::fabs(model.dlnMdv(vv[i].value()));
        }
        // The heights themselves are the weights here. Two slices of height 1 with masses 100 and
        // 300 give Mn = 2 / (1/100 + 1/300) = 150, Mw = 400 / 2 = 200 and Mz = 100000 / 400 = 250.
        long double s0 = 0, sm1 = 0, s1 = 0, s2 = 0;
        long inside = 0;
        for (long i = 2; i <= n; ++i) {
            const long double x = vv[i].value();
            if (!(vA.value() <= x && x <= vB.value())) continue;
            ++inside;
            const long double q = hv[i].value(), mi = (*M)[i].value();
            s0 += q;
            sm1 += q / mi;
            s1 += q * mi;
            s2 += q * mi * mi;
        }
        if (inside == 0)
            fail(SVX_ERR_ARGUMENT, "no point of the curve lies inside the peak limits " + num(vA.value()) + " .. " +
                                       num(vB.value()) + " ml");
        r.mn = signa::divide(s0, sm1, "the averages (the sum of h/M is 0)");
        r.mw = signa::divide(s1, s0, "the averages (the sum of h is 0)");
        r.mz = signa::divide(s2, s1, "the averages (the sum of h*M is 0)");
        // The viscosity average must use the weights of the other averages: the plain heights
        // here, the distribution values for the line.
        for (long i = 2; i <= n; ++i) (*Q)[i] = hv[i];
    }

    // Mp: the vertex of the parabola through the highest distribution value
    // inside the limits and its neighbours, in ln M.
    long imax = 0;
    for (long i = 2; i <= n; ++i) {
        const long double x = vv[i].value();
        if (!(vA.value() <= x && x <= vB.value())) continue;
        // The strict comparison keeps the first of several equal maxima, the one at the smallest
        // volume.
        if (imax == 0 || (*W)[i].value() > (*W)[imax].value()) imax = i;
    }
    long double lnMp = std::log((*M)[imax].value());
    // Both neighbours need a distribution value, and the loops above start at point 2, so a
    // maximum there keeps its own mass.
    if (imax > 2 && imax < n) {
        const long double x0 = std::log((*M)[imax - 1].value()), x1 = lnMp, x2 = std::log((*M)[imax + 1].value());
        const long double y0 = (*W)[imax - 1].value(), y1 = (*W)[imax].value(), y2 = (*W)[imax + 1].value();
        const long double d01 = (y1 - y0) / (x1 - x0), d12 = (y2 - y1) / (x2 - x1);
        const long double curv = (d12 - d01) / (x2 - x0);  // leading coefficient
        // Only a parabola that opens downwards has a maximum. For x = 3, 2, 1 and y = 1, 4, 3 the
        // slopes are -3 and 1, the leading coefficient is -2 and the vertex lies at 2.5 - 0.75 =
        // 1.75.
        if (curv < 0) {
            const long double vertex = 0.5L * (x0 + x1) - d01 / (2 * curv);
            if (std::isfinite(vertex)) lnMp = vertex;
        }
    }
    r.mp = std::exp(lnMp);

    // Mv = (sum Q M^a / sum Q)^(1/a). Equal weights at masses 100 and 300 with a = 0.5 give
    // 13.66^2, about 187; a = 1 gives the weighted mean, 200.
    if (markHouwinkA) {
        const long double a = *markHouwinkA;
        long double sq = 0, sqa = 0;
        for (long i = 2; i <= n; ++i) {
            const long double x = vv[i].value();
            if (!(vA.value() <= x && x <= vB.value())) continue;
            sq += (*Q)[i].value();
            sqa += (*Q)[i].value() * std::pow((*M)[i].value(), a);
        }
        r.mv = Real(std::pow(signa::divide(sqa, sq, "the viscosity average (the sum of the weights is 0)"), 1 / a));
    }
    r.masses.assign(M->first(), M->first() + n);
    r.distribution.assign(W->first(), W->first() + n);
    // The first point has no slice before it and gets no distribution value in the loops. The
    // entry stays as 0 so that masses and distribution keep the same length and index.
    r.distribution[0] = Real(0);
    return r;
}

}  // namespace svx::calib

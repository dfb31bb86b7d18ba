/*
 * Fits curve models to the points on either side of a peak and computes a baseline value for each
 * signal point. Segments are checked by problemOf and copied into the one-based arrays of the
 * regression libraries, whose last-error functions are read right after the calls. surveyModels
 * notes a model that cannot be fitted and goes on with the next, while fitModel throws.
 * buildBaseline evaluates the two fits over their ranges and then lays a spline through those
 * values to cover the gap.
 */
#include "baseline.h"

#include <cmath>
#include <memory>
#include <set>

#include "svxmath3.h"
#include "svxstat1.h"
#include "svxstat2.h"

namespace svx::eval {

namespace {

// The two constants differ on purpose of use: the divisor has seven digits, Ln10 the full
// precision. The logarithm of 10 taken with the divisor is about 1.00000004, so exchanging them
// shifts the results of models 2 and 3.
constexpr long double Lg10Divisor = 2.302585L;
const long double Ln10 = std::log(10.0L);

std::string modelName(int model) { return std::string("\"") + modelFormula(model) + "\""; }

// The segment copied into Mess arrays for the regression libraries.
struct Arrays {
    std::unique_ptr<Mess> x = std::make_unique<Mess>();
    std::unique_ptr<Mess> y = std::make_unique<Mess>();
    std::unique_ptr<Mess> residuals = std::make_unique<Mess>();
    Integer n = 0;
    explicit Arrays(const Segment& s)
    {
        // The arrays have a fixed size, so the check must come before the copying. In surveyModels
        // this exception ends the whole survey and is not noted under a single model.
        if (s.size() > MessCapacity) throw svx::CapacityError("a baseline segment holds more than 5000 points");
        n = static_cast<Integer>(s.size());
        // Segments count from 0 and the library arrays from 1.
        for (long i = 0; i < s.size(); ++i) {
            (*x)[i + 1] = s.x[i];
            (*y)[i + 1] = s.y[i];
        }
    }
};

// Points at the same volume add nothing to the shape of a curve, so they count once: volumes 10,
// 10 and 12 give 2, enough for a straight line but not for the parabola of model 4.
long distinctAbscissae(const Segment& s)
{
    std::set<long double> xs;
    for (const Real& v : s.x) xs.insert(v.value());
    return static_cast<long>(xs.size());
}

// Why a model cannot be fitted to the segment, or an empty text.
std::string problemOf(const Segment& s, int model)
{
    if (s.size() == 0) return "the segment holds no points";
    const long needed = model == 4 ? 3 : 2;
    if (distinctAbscissae(s) < needed)
        return "the segment holds fewer than " + std::to_string(needed) + " distinct volumes";
    // Models 1 and 3 take the logarithm of the signal, models 2 and 3 that of the volume, and
    // neither exists at 0 or below. The first point that breaks a rule decides the text.
    for (long i = 0; i < s.size(); ++i) {
        if ((model == 1 || model == 3) && s.y[i].value() <= 0) return "the segment holds signal values of 0 or below";
        if ((model == 2 || model == 3) && s.x[i].value() <= 0) return "the segment holds volumes of 0 or below";
    }
    return {};
}

}  // namespace

const char* modelFormula(int model)
{
    switch (model) {
    case 1: return "lg y = a + bx";
    case 2: return "y = a + b lgx";
    case 3: return "lg y = a + b lgx";
    // The two escaped bytes are the raised 2 in UTF-8.
    case 4: return "y = a + bx + cx \xC2\xB2";
    case 5: return "y = ax + b";
    default: return "?";
    }
}

const char* sideName(Side side) { return side == Side::Left ? "left" : "right"; }

ModelSurvey surveyModels(const Segment& segment, int classes)
{
    ModelSurvey out;
    for (int m = 1; m <= 5; ++m) {
        out.problem[m - 1] = problemOf(segment, m);
        out.available[m - 1] = out.problem[m - 1].empty();
    }
    // By now each model is already marked as unavailable with its reason, so an empty segment
    // needs no arrays.
    if (segment.size() == 0) return out;
    Arrays a(segment);
    PMess px = a.x->first(), py = a.y->first(), pr = a.residuals->first();
    for (int m = 1; m <= 4; ++m) {
        if (!out.available[m - 1]) continue;
        Real ca, cb, cc, res, sigma;
        intervall counts{};
        zahlarray centres{};
        NON_LINEAR_REGRESSION(px, py, &pr, a.n, &ca, &cb, &cc, &res, static_cast<int16_t>(m), &sigma,
                              static_cast<int16_t>(classes), counts.first(), centres.first());
        // A failure in the library is noted for this model alone, and the others are still tried.
        if (SVXSTAT2_LASTERROR() != 0) {
            out.available[m - 1] = false;
            out.problem[m - 1] = SVXSTAT2_LASTERRORTEXT();
            continue;
        }
        out.chi[m - 1] = res;
    }
    if (out.available[4]) {
        Real sigma, max, min, k, d, r;
        intervall counts{};
        zahlarray centres{};
        LINEAR_REGRESSION(px, py, a.n, 1, &pr, &sigma, centres.first(), &max, &min, counts.first(), &k, &d, &r,
                          static_cast<int16_t>(classes));
        if (SVXSTAT1_LASTERROR() != 0) {
            out.available[4] = false;
            out.problem[4] = SVXSTAT1_LASTERRORTEXT();
        } else {
            // The sum is formed here from the fitted slope k and intercept d, to be comparable
            // with the res of the other models. At x = 1, y = 3 with k = 2 and d = 0.5 the
            // deviation is 0.5 and adds 0.25.
            Real chi = 0;
            for (long i = 1; i <= a.n; ++i) {
                const long double dev = (*a.y)[i].value() - (k.value() * (*a.x)[i].value() + d.value());
                chi = Real(chi.value() + dev * dev);
            }
            out.chi[4] = chi;
        }
    }
    return out;
}

std::vector<Real> ModelFit::coefficients() const
{
    switch (model) {
    case 5: return {k, d};
    case 4: return {a, b, c, sigma, res};
    default: return {a, b, sigma, res};
    }
}

long double ModelFit::value(long double x) const
{
    long double v = 0;
    switch (model) {
    // With a = 1, b = 0.5 and x = 2 the exponent is 2 and the value about 100.
    case 1: v = std::exp((a.value() + b.value() * x) * Ln10); break;
    case 2:
        if (x <= 0) throw BaselineError("the model " + modelName(2) + " has no value at a volume of 0 or below");
        v = a.value() + b.value() * (std::log(x) / Lg10Divisor);
        break;
    case 3:
        if (x <= 0) throw BaselineError("the model " + modelName(3) + " has no value at a volume of 0 or below");
        v = std::exp((a.value() + b.value() * (std::log(x) / Lg10Divisor)) * Ln10);
        break;
    case 4: v = a.value() + b.value() * x + c.value() * x * x; break;
    default: v = k.value() * x + d.value(); break;
    }
    // The exponentials can overflow, so the result is checked once here for all models.
    if (!std::isfinite(v)) throw BaselineError("the baseline model " + modelName(model) + " has no finite value");
    return v;
}

ModelFit fitModel(const Segment& segment, int model, Side side)
{
    // The number is checked first, since the default branch below takes whatever is not 4 or 5 as
    // one of the models 1 to 3.
    if (model < 1 || model > 5) throw BaselineError("there is no baseline model " + std::to_string(model));
    const std::string problem = problemOf(segment, model);
    const std::string what =
        std::string("The ") + sideName(side) + " baseline segment cannot be fitted with the model " + modelName(model);
    if (!problem.empty()) throw BaselineError(what + ": " + problem + ".");
    Arrays a(segment);
    PMess px = a.x->first(), py = a.y->first(), pr = a.residuals->first();
    ModelFit fit;
    fit.model = model;
    int status = 0;
    std::string text;
    switch (model) {
    case 5:
        fit.k = K_BER(px, py, a.n);
        status = SVXSTAT1_LASTERROR();
        // The intercept is computed from the slope, so it is asked for only when the slope
        // succeeded. Otherwise the second status would also replace the first error.
        if (status == 0) {
            fit.d = D_BER(px, py, a.n, fit.k);
            status = SVXSTAT1_LASTERROR();
        }
        if (status != 0) text = SVXSTAT1_LASTERRORTEXT();
        break;
    case 4:
        SQUARE_REGRESSION_1(px, py, &pr, a.n, &fit.a, &fit.b, &fit.c, &fit.res, &fit.sigma);
        status = SVXSTAT2_LASTERROR();
        if (status != 0) text = SVXSTAT2_LASTERRORTEXT();
        break;
    default: {
        // The three logarithmic regressions take the same arguments, so one call serves them all.
        auto fn = model == 1 ? LOG_REGRESSION_1 : model == 2 ? LOG_REGRESSION_2 : LOG_REGRESSION_3;
        fn(px, py, &pr, a.n, &fit.a, &fit.b, &fit.res, &fit.sigma);
        status = SVXSTAT2_LASTERROR();
        if (status != 0) text = SVXSTAT2_LASTERRORTEXT();
        break;
    }
    }
    if (status != 0) throw BaselineError(what + ": " + text);
    return fit;
}

void buildBaseline(const ModelFit& left, const ModelFit& right, const Limits& g, const Real* x, long n, Real* b)
{
    auto inLeft = [&](long double v) { return g.gr1 <= v && v <= g.gr2; };
    auto inRight = [&](long double v) { return g.gr3 <= v && v <= g.gr4; };
    auto bx = std::make_unique<Mess>();
    auto by = std::make_unique<Mess>();
    auto y2 = std::make_unique<Mess>();
    // Counts the points that lie in either range. They are collected from element 1 on, in signal
    // order, as the knots of the spline.
    long m = 0;
    for (long i = 0; i < n; ++i) {
        const long double v = x[i].value();
        if (inLeft(v))
            b[i] = Real(left.value(v));
        else if (inRight(v))
            b[i] = Real(right.value(v));
        else {
            // For a point between the ranges this 0 is provisional and the bridge replaces it.
            // Outside gr1 to gr4 it is final.
            b[i] = Real(0);
            continue;
        }
        ++m;
        (*bx)[m] = x[i];
        (*by)[m] = b[i];
    }
    // Without a point strictly between gr2 and gr3 no spline is built, and then fewer than two
    // baseline points are no error.
    bool bridge = false;
    for (long i = 0; i < n; ++i)
        if (g.gr2 < x[i].value() && x[i].value() < g.gr3) bridge = true;
    if (!bridge) return;
    if (m < 2) throw BaselineError("The baseline bridge under the peak needs at least two baseline points.");
    PMess px = bx->first(), py = by->first(), p2 = y2->first();
    SPLINE(&px, &py, static_cast<int16_t>(m), Real(1e30L), Real(1e30L), &p2);
    if (SVXMATH3_LASTERROR() != 0)
        throw BaselineError(std::string("The baseline bridge under the peak cannot be built: ") +
                            SVXMATH3_LASTERRORTEXT());
    for (long i = 0; i < n; ++i) {
        const long double v = x[i].value();
        // With ranges 10 to 12 and 16 to 18, a point at 14 gets the spline value, while those at
        // 11 and 17 keep their model values. A failure here throws with b partly filled.
        if (g.gr2 < v && v < g.gr3) {
            b[i] = SPLINEVALUE(&px, &py, &p2, static_cast<int16_t>(m), x[i]);
            if (SVXMATH3_LASTERROR() != 0)
                throw BaselineError(std::string("The baseline bridge under the peak cannot be evaluated: ") +
                                    SVXMATH3_LASTERRORTEXT());
        }
    }
}

}  // namespace svx::eval

// Calibration models of a column set: lg M as a function of the elution
// volume v, fitted to the points of narrow standards, and the evaluation of
// a sliced eluogram through such a model.
//
// Models:
//   linear   the calibration line of the evaluation library (the points'
//            least-squares line, ln M = D - K v with K = |slope|*2.302585 and
//            D = |intercept|*2.302585), reproduced bit for bit;
//   poly2..7 the least-squares polynomial of that degree in v, solved by
//            Householder QR on the centred and scaled volume
//            t = (v - mean) / max|v - mean|, so the basis 1, t, .., t^d stays
//            well conditioned (the normal equations square its condition);
//   spline   the natural cubic spline through the points.
// The decimal logarithm of the files is ln(M) / 2.302585; the models turn it
// back with the same constant, so ln M = 2.302585 * lg M.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace svx::calib {

constexpr int ModelLinear = 1;  // polynomials carry their degree 2..7
constexpr int ModelPolyMin = 2;
constexpr int ModelPolyMax = 7;
constexpr int ModelSpline = 8;

// "linear", "poly2".."poly7", "spline"; nullopt for anything else.
std::optional<int> modelFromName(std::string_view name);
// The name of a model code; throws LibError(SVX_ERR_ARGUMENT) for a bad code.
std::string modelName(int code);

class Model {
public:
    // Fits the model to the points (any order).  Throws LibError:
    // SVX_ERR_ARGUMENT for a bad code, too few points for the model, equal
    // volumes where the model needs distinct ones, a value that is not
    // finite; SVX_ERR_NUMERIC for a rank-deficient polynomial system.
    static Model fit(std::span<const long double> volumes, std::span<const long double> lgMp, int code);

    int code() const { return code_; }
    long double lgM(long double v) const;
    long double slope(long double v) const;  // d lg M / dv
    long double lnM(long double v) const;    // linear: D - K v exactly as the evaluation library
    long double dlnMdv(long double v) const;

    // The fitted points in input order and their residuals lg Mp - lg M(v).
    const std::vector<long double>& volumes() const { return v_; }
    const std::vector<long double>& lgMp() const { return y_; }
    std::vector<long double> residuals() const;
    // 1 - SSres / SStot; NaN when all lg Mp are equal.
    long double rSquared() const;

    // The line of the linear model (D, K of ln M = D - K v).
    Real lineD() const { return D_; }
    Real lineK() const { return K_; }

    // Throws LibError(SVX_ERR_ARGUMENT) unless lg M falls strictly over
    // [from, to]; the message names the volume where the slope changes sign.
    void requireFalling(long double from, long double to) const;

private:
    int code_ = ModelLinear;
    std::vector<long double> v_, y_;
    Real D_, K_;                              // linear
    long double centre_ = 0, scale_ = 1;      // polynomial basis
    std::vector<long double> coef_;           // in t, lowest power first
    std::vector<long double> sx_, sy_, sy2_;  // spline nodes (increasing) and second derivatives
};

// The evaluation of an eluogram sliced on an equidistant volume grid through
// a model: v[1..n] increasing, h[1..n] the eluogram (normalised or not).
struct SliceResult {
    std::vector<Real> masses;        // M(v[i]), index 0 = point 1
    std::vector<Real> distribution;  // per unit ln M, index 0 = point 1 (0: not defined)
    Real mn, mw, mz, mp;
    std::optional<Real> mv;
};

// Linear model: masses e^(D - K v), the distribution h M dv / |M[i] - M[i-1]|
// (backward difference) and the plain sums over the points 2..n inside
// [vA, vB]: exactly the evaluation library's arithmetic.  Other models: the
// model must fall over v[1]..v[n]; the distribution is h / |d ln M / dv| (the
// exact Jacobian) and each point enters the averages with its share h of the
// eluogram's area, Mn = sum h / sum h/M, Mw = sum h M / sum h,
// Mz = sum h M^2 / sum h M, over the same points.  Mp: the parabola in ln M
// through the highest distribution value inside the limits and its two
// neighbours; Mv = (sum q M^a / sum q)^(1/a) with the weights q of the
// averages, when a Mark-Houwink exponent a is given (0 < a <= 2).
SliceResult evaluateSlices(const Model& model, PMess v, PMess h, long n, Real vA, Real vB,
                           std::optional<long double> markHouwinkA);

}  // namespace svx::calib

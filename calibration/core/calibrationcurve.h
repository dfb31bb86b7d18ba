// The calibration curve of the calibration window and what the window does
// with it, free of any window: reading and writing a ".kal" file in the
// window's orientation, the chart scaling, the three fits on the 0.2 ml
// grid with their quality, the universal calibration and the smoothing.
//
// Orientation: a calibration file lists its points with decreasing volume
// (increasing molar mass).  The curve holds them reversed, so that X
// increases with the index, and is written back in the file's order.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/core/calibrationfile.h"
#include "types/svxtypes.h"

namespace elvano::calibration {

// X[i] elution volume in ml, Y[i] = lg Mp, i = 1..n.
struct CalibrationCurve {
    Mess X{};
    Mess Y{};
    Integer n = 0;
};

// The points of a file (in file order) as a curve: the order reversed.
// Throws svx::CapacityError above 5000 points.
CalibrationCurve curveFromFilePoints(const std::vector<files::CalibrationPoint>& points);
// The points in file order: i = n down to 1.
std::vector<files::CalibrationPoint> filePointsOfCurve(const CalibrationCurve& curve);

// Reads every point of the file (throws files::FileError).
CalibrationCurve readCalibrationCurve(const std::string& path);
// Replaces the file with the points in file order, the two fields of a line
// side by side.  progress(k) is called for the k-th line (k = 1..n) as it is
// laid out; the file is written whole afterwards, so a failed write leaves
// the old file (throws files::FileError).
void writeCalibrationCurve(const std::string& path, const CalibrationCurve& curve,
                           const std::function<void(int)>& progress = {});

// The origins and ranges the window places its chart with.
struct CalibrationScaling {
    long xOrigin = 0;  // Trunc(X[1])
    long xRange = 0;   // Trunc(X[n] - x origin)
    long yOrigin = 0;  // Trunc(Ymin)
    long ySpan = 0;    // Round(Int(Ymax) - y origin)
    long yTo = 0;      // Round(Ymax - Ymin)
};
// Needs n >= 1.
CalibrationScaling scalingOf(const CalibrationCurve& curve);

// ---- fits ------------------------------------------------------------------

// Linear, Polynomial and Spline are the window's three fits; LeastSquares is
// the least-squares polynomial of a chosen degree 2..7 (SVXCALIB).
enum class FitKind { Linear, Polynomial, Spline, LeastSquares };

constexpr int MinFitDegree = 2;
constexpr int MaxFitDegree = 7;

// Why a fit was refused; the curve is then left as it was.
class FitRefused : public std::runtime_error {
public:
    enum Reason {
        NoPoints,      // the curve is empty
        WrongOrder,    // X[1] > X[n]: the file lists the volumes increasing
        TooFewPoints,  // a fit needs two points (a polynomial of degree d: d + 1)
        EqualVolumes,  // the volumes do not spread (or two neighbours are equal)
        NotMonotonic,  // the volumes change direction (the spline needs them sorted)
        GridCapacity,  // the grid would hold more than 5000 points
        OutOfRange,    // a fitted value is beyond the range of a Real
    };
    FitRefused(Reason reason, const std::string& detail);
    Reason reason() const noexcept { return reason_; }

private:
    Reason reason_;
};

// The deviation of one point (a standard) from the fitted function, in lg M
// and as a share of the molar mass the fit gives there:
// percent = 100 (M / M_fit - 1) = 100 (e^(2.302585 lg) - 1).
struct PointResidual {
    long double volume = 0;
    long double lgResidual = 0;  // Y[i] - fit(X[i])
    long double percent = 0;
};

// How well a fit describes the points it was made on: the coefficient of
// determination R^2 = 1 - SSres / SStot, the largest deviation of a point
// from the fitted function and the residual of every point (in X order).
struct FitQuality {
    std::optional<long double> r2;  // none when all ordinates are equal (SStot = 0)
    long double maxDeviation = 0;   // |Y[i] - fit(X[i])|, largest
    long double atVolume = 0;       // X of that point
    long double maxPercent = 0;     // that deviation as % of M (signed)
    std::vector<PointResidual> residuals;
};

struct FitResult {
    CalibrationCurve curve;  // the grid points and the fitted values
    FitQuality quality;
    // The calibration model whose curve the grid points lie on, as the
    // evaluation names it ("linear" for the line fits, "spline", "poly2".."poly7").
    std::string model;
};

// The grid step of the fits in ml.
constexpr long double GridStep = 0.2L;

// The abscissae of the fit grid: X'[i] = x1 + (i - 1) * 0.2, each rounded
// to Real, while the previous one was not beyond xn; so every grid point
// up to xn and the first one beyond it.  Empty when x1 > xn.  Throws
// FitRefused(GridCapacity) above 5000 points.
std::vector<Real> fitGrid(Real x1, Real xn);

// Fits the curve and samples the fit on the grid from X[1] to the first
// grid point beyond X[n]:
//   Linear      k = K_BER, d = D_BER; fit(x) = k x + d
//   Polynomial  POLINT through the first two points (a straight line)
//   Spline      natural spline (SPLINE with 1E30 at both ends, SPLINEVALUE)
//   LeastSquares the least-squares polynomial of the given degree (2..7)
// Throws FitRefused.
FitResult fitCurve(const CalibrationCurve& curve, FitKind kind, int degree = 3);

// ---- universal calibration -------------------------------------------------

// Staudinger-Mark-Houwink constants of the standard and of the sample.
struct MarkHouwink {
    long double kStandard = 0;
    long double aStandard = 0;
    long double kSample = 0;
    long double aSample = 0;
};

// What is wrong with the constants, or nothing.  Both K must be greater
// than 0 (their ratio is taken the logarithm of) and both 1 + a must be
// greater than 0 (the hydrodynamic volume K M^(1+a) must grow with M; at
// 1 + a = 0 the formula divides by zero).
enum class ConstantsProblem { KStandard, KSample, AStandard, ASample };
std::optional<ConstantsProblem> checkConstants(const MarkHouwink& c);

// lg M of the sample at equal elution volume, from K_std M_std^(1+a_std) =
// K_x M_x^(1+a_x):  lg(K_std / K_x) / (1 + a_x) + (1 + a_std) / (1 + a_x) * y.
// Throws std::domain_error for constants checkConstants refuses and
// svx::RealRangeError for a result beyond a Real.
std::vector<Real> transformedOrdinates(const CalibrationCurve& curve, const MarkHouwink& c);

// ---- smoothing -------------------------------------------------------------

// SMOOFT(Y, n, grade): replaces Y[1..n] by the smoothed values.  Throws
// std::runtime_error with the library's reason when it refuses (fewer than
// two points); Y is then unchanged.
void smoothOrdinates(CalibrationCurve& curve, int grade);

}  // namespace elvano::calibration

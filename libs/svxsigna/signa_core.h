// The numerical steps of the evaluation library, shared by its exports and
// tested on their own.  Every stored value and running sum is rounded to Real
// at the moment it is stored; intermediate expressions run in long double.
// Failures are thrown as svx::LibError (or svx::RealRangeError for a value
// that has no Real representation); the exports turn them into the library
// status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "types/svxargs.h"
#include "types/svxtypes.h"

namespace svx::signa {

// A zeroed work array (one Mess, allocated on the heap).
std::unique_ptr<Mess> newWorkArray();

// a / b, or a LibError(SVX_ERR_ZERO_DIVISOR) naming what was divided.
long double divide(long double a, long double b, const char* what);

// Throws LibError(SVX_ERR_ARGUMENT) unless x[1..n] increases strictly.
void requireIncreasing(const char* what, PMess x, long n);

// The integral from a to b of the natural cubic spline through
// (x[i], y[i]), i = 1..n, by Simpson's rule built from successive trapezoid
// refinements: at most 20 passes, stopping when two successive estimates
// differ by less than 0.001 of the earlier one.  result holds the latest
// estimate after every pass.  Returns the number of passes run (1..20).
// n must be at least 2 and x must increase strictly.
int integrateSpline(PMess x, PMess y, long n, Real a, Real b, Real& result);

// The averages of a distribution w over molar masses M on the volume grid v.
struct Averages {
    Real mn;
    Real mw;
    Real mz;
};

// Plain sums over i = first..last with vA <= v[i] <= vB of w, w/M, w*M and
// M*M*w (each running sum rounded to Real after every addition), then
// Mn = S0/S-1, Mw = S1/S0, Mz = S2/S1.  Fails when no point lies inside the
// limits or a sum is 0.
Averages averagesOver(PMess v, PMess masses, PMess w, long first, long last, Real vA, Real vB);

// The calibration line ln M = D - K*v.
struct CalibrationLine {
    Real D;
    Real K;
};

// Fits lg M = slope*v + intercept through the first `used` of the points
// (x[i], y[i]) and returns K = |slope|*2.302585, D = |intercept|*2.302585.
// used must be at least 2.
CalibrationLine fitCalibrationLine(PMess x, PMess y, long used);

// masses[i] := e^(D - K*v[i]) for i = 1..n.
void massesFromLine(const CalibrationLine& line, PMess v, long n, PMess masses);

// Peak maxima of the light-scattering curve D and the concentration curve C,
// both on the volume grid B: the largest value from point 10 to point
// last - 10 (last = the shorter file's count), starting from the value at
// point 1; ties go to the later point.  found* is false when no point from
// point 10 on reaches the value at point 1.
struct PeakMaxima {
    bool foundD = false;
    bool foundC = false;
    Real vD;
    Real vC;
    long iD = 0;  // indices of the maxima
    long iC = 0;
    Real dMax;  // the maximum values
    Real cMax;
};
PeakMaxima peakMaxima(PMess B, PMess C, PMess D, long last);

// The points over which ln M(v) is fitted in the light-scattering
// distribution.  The points from the light-scattering maximum to the
// concentration maximum are selected; the last of them does not enter the
// fit.  When fewer than three points lie there (a narrow sample puts both
// maxima on one point or on neighbours), the range is widened symmetrically
// around the maxima until it holds three points, or to the points around
// them where both curves are at least half their maxima, whichever is wider;
// then every point of the range enters the fit.  Only points with C > 0 and
// D > 0 have a molar mass; the others are skipped.
struct FitRange {
    long first = 0, last = 0;  // the selected range of the grid, first > last when empty
    bool widened = false;
    long skipped = 0;          // points of the range without a molar mass
    std::vector<long> points;  // the grid indices that enter the fit, in order
};
FitRange lallsFitRange(PMess B, PMess C, PMess D, long m2, const PeakMaxima& peaks);

}  // namespace svx::signa
